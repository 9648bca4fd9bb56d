/*
 * Wraps a TextField in a tinted bar. The constructor styles the field, gives it a magnifying-glass
 * left view and installs a private FieldDelegate, which turns each field callback into the
 * matching SearchBarDelegate call on the bar. Text changes reach the bar's delegate through the
 * field's EditingChanged action, not through the field delegate. Text, placeholder, keyboard type
 * and responder status pass straight through to the field. layoutSubviews centres the field
 * vertically between fixed side margins, and drawRect paints the tint with a half-point line along
 * the bottom.
 */
#include "platform/ui/text/SearchBar.h"

#include "platform/ui/core/Font.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/text/TextField.h"

#include <QPainter>
#include <QPainterPath>

// Hands the field's events to the search bar's delegate in the bar's own terms.
class SearchBar::FieldDelegate : public TextFieldDelegate
{
public:
    explicit FieldDelegate(SearchBar *bar) : m_bar(bar) {}
    bool textFieldShouldBeginEditing(TextField *) override
    {
        SearchBarDelegate *d = m_bar->delegate();
        // With no bar delegate set, editing may begin; otherwise the bar's delegate decides.
        return !d || d->searchBarShouldBeginEditing(m_bar);
    }
    void textFieldDidBeginEditing(TextField *) override
    {
        if (SearchBarDelegate *d = m_bar->delegate())
            d->searchBarTextDidBeginEditing(m_bar);
    }
    bool textFieldShouldEndEditing(TextField *) override
    {
        SearchBarDelegate *d = m_bar->delegate();
        return !d || d->searchBarShouldEndEditing(m_bar);
    }
    void textFieldDidEndEditing(TextField *) override
    {
        if (SearchBarDelegate *d = m_bar->delegate())
            d->searchBarTextDidEndEditing(m_bar);
    }
    bool textFieldShouldReturn(TextField *) override
    {
        if (SearchBarDelegate *d = m_bar->delegate())
            d->searchBarSearchButtonClicked(m_bar);
        // Returning false after reporting the search means the field's handleReturn sends no
        // EditingDidEndOnExit. Nothing here resigns the keyboard, so editing goes on until an
        // explicit resign.
        return false;
    }

private:
    SearchBar *m_bar;
};

namespace {
// A magnifying glass drawn left of the text.
class GlassView : public View
{
public:
    // The glass is 26 points wide and as tall as the search field, and it takes no touches itself.
    GlassView() : View(QRectF(0, 0, 26, Style::standard().searchBar.fieldHeight)) { setUserInteractionEnabled(false); }

protected:
    void drawRect(QPainter &p, const QRectF &rect) override
    {
        p.setPen(QPen(Style::standard().searchBar.glassColor, 1.5));
        p.setBrush(Qt::NoBrush);
        // The centre is moved 1 right and 1 up so the circle and its handle, which runs down-right
        // to 7 points off the centre, sit balanced in the cell.
        const QPointF c(rect.center().x() + 1, rect.center().y() - 1);
        p.drawEllipse(c, 5, 5);
        p.drawLine(c + QPointF(3.6, 3.6), c + QPointF(7, 7));
    }
};
} // namespace

SearchBar::SearchBar(const QRectF &frame)
    : View(frame),
      m_field(new TextField()),
      m_barTint(Style::standard().searchBar.background),
      m_fieldDelegate(std::make_unique<FieldDelegate>(this))
{
    m_field->setProperty("verolt_private", true);
    const SearchBarStyle &st = Style::standard().searchBar;
    m_field->setBackgroundColor(st.fieldBackground);
    m_field->layer()->setCornerRadius(st.fieldCornerRadius);
    m_field->setFont(Font::systemFontOfSize(st.fieldFontSize));
    m_field->setLeftView(new GlassView());
    m_field->setLeftViewMode(TextFieldViewMode::Always);
    m_field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    m_field->setReturnKeyType(ReturnKeyType::Search);
    // The field keeps a plain pointer to m_fieldDelegate, which the bar owns through unique_ptr;
    // the destructor clears that pointer first.
    m_field->setDelegate(m_fieldDelegate.get());
    // The field sends EditingChanged on typed edits and on the clear button, not on setText, so
    // only those changes reach searchBar_textDidChange.
    m_field->addAction(ControlEvent::EditingChanged, [this] {
        if (SearchBarDelegate *d = delegate())
            d->searchBar_textDidChange(this, m_field->text());
    });
    addSubview(m_field);
    layoutSubviews();
}

SearchBar::~SearchBar()
{
    // m_fieldDelegate is destroyed right after this body and the field may outlive it, so the
    // field must stop pointing at it first.
    m_field->setDelegate(nullptr);
}

QString SearchBar::text() const
{
    return m_field->text();
}
void SearchBar::setText(const QString &text)
{
    m_field->setText(text);
}
QString SearchBar::placeholder() const
{
    return m_field->placeholder();
}
void SearchBar::setPlaceholder(const QString &p)
{
    m_field->setPlaceholder(p);
}
void SearchBar::setBarTintColor(const QColor &c)
{
    m_barTint = c;
    update();
}
KeyboardType SearchBar::keyboardType() const
{
    return m_field->keyboardType();
}
void SearchBar::setKeyboardType(KeyboardType t)
{
    m_field->setKeyboardType(t);
}
bool SearchBar::isFirstResponder() const
{
    return m_field->isFirstResponder();
}
// Responder status belongs to the field; the bar itself never holds the keyboard.
bool SearchBar::becomeFirstResponder()
{
    return m_field->becomeFirstResponder();
}
bool SearchBar::resignFirstResponder()
{
    return m_field->resignFirstResponder();
}

void SearchBar::layoutSubviews()
{
    const SearchBarStyle &st = Style::standard().searchBar;
    const QRectF b = bounds();
    // For example, with a margin of 8, a field height of 28 and a 320 x 44 bar, the field sits at
    // (8, 8) with size 304 x 28. qMax keeps the width at zero for a bar narrower than two margins.
    m_field->setFrame(QRectF(st.fieldMargin, (b.height() - st.fieldHeight) / 2,
                             qMax(0.0, b.width() - 2 * st.fieldMargin), st.fieldHeight));
}

void SearchBar::drawRect(QPainter &p, const QRectF &rect)
{
    p.fillRect(rect, m_barTint);
    // The half-point line lies inside the rect, along its bottom edge.
    p.fillRect(QRectF(rect.left(), rect.bottom() - 0.5, rect.width(), 0.5),
               Style::standard().searchBar.bottomLineColor);
}

/*
 * Builds and lays out one table row. The cell owns a content view holding an image view and one or
 * two labels, created by ensureLabels according to the style. Accessory, background,
 * selected-background and delete-button views sit directly on the cell. layoutSubviews runs
 * layoutParts, which sizes the content view around the accessory and the delete width, then
 * layoutContent, which places the labels inside it per style. Selection and highlight only toggle
 * the selected background or the grey fill that drawRect paints; drawRect also strokes built-in
 * accessories and the separator from fields the table sets per row.
 */
#include "platform/ui/lists/TableViewCell.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/core/ViewInternals.h"

#include <QPainter>
#include <QPainterPath>

namespace {
QFont cellFont(double size, bool bold)
{
    return bold ? Font::boldSystemFontOfSize(size) : Font::systemFontOfSize(size);
}

// Default, and any value the switch does not list, falls through to defaultText after the switch.
const CellTextStyle &textStyleFor(TableViewCellStyle style)
{
    const TableCellStyle &st = Style::standard().cell;
    switch (style) {
    case TableViewCellStyle::Value1: return st.value1;
    case TableViewCellStyle::Value2: return st.value2;
    case TableViewCellStyle::Subtitle: return st.subtitle;
    case TableViewCellStyle::Default: break;
    }
    return st.defaultText;
}
// The content view tells its cell when a label in it asks for layout (its text changed),
// since where the built-in labels go depends on their texts.
class CellContentView : public View
{
public:
    // Starts at the cell's own initial frame; layoutParts resizes it on every layout.
    explicit CellContentView(TableViewCell *cell) : View(QRectF(0, 0, 320, 44)), m_cell(cell) {}
    // Set by TableViewCell::layoutSubviews around layoutParts, so the cell placing its own labels
    // does not mark the cell as needing layout again.
    bool cellIsLayingOut = false;

protected:
    void layoutSubviews() override
    {
        if (!cellIsLayingOut)
            m_cell->setNeedsLayout();
    }

private:
    TableViewCell *m_cell;
};
} // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, const QString &reuseIdentifier)
    : View(QRectF(0, 0, 320, 44)),
      m_style(style),
      m_reuseIdentifier(reuseIdentifier),
      m_contentView(new CellContentView(this))
{
    setBackgroundColor(Style::standard().cell.background);
    m_contentView->setProperty("verolt_private", true);
    addSubview(m_contentView);
    // Labels exist from construction, so layoutContent uses m_textLabel, and for every style but
    // Default m_detailTextLabel, without null checks.
    ensureLabels();
    // A cell made at the size it is shown at gets no resize, yet its parts need placing.
    setNeedsLayout();
}

TableViewCell::~TableViewCell() = default;

// Creates the parts once; the m_textLabel check makes later calls return at once. It is const so
// the const getters can call it, which is why the part pointers are mutable.
void TableViewCell::ensureLabels() const
{
    if (m_textLabel)
        return;
    const CellTextStyle &st = textStyleFor(m_style);
    auto *self = const_cast<TableViewCell *>(this);
    m_imageView = new ImageView();
    m_imageView->setContentMode(ContentMode::Center);
    m_textLabel = new Label();
    m_textLabel->setFont(cellFont(st.textFontSize, st.textBold));
    m_textLabel->setTextColor(st.textColor);
    self->m_contentView->addSubview(m_imageView);
    self->m_contentView->addSubview(m_textLabel);
    // Default gets no detail label, so detailTextLabel() returns nullptr for it.
    if (m_style == TableViewCellStyle::Default)
        return;
    m_detailTextLabel = new Label();
    m_detailTextLabel->setFont(cellFont(st.detailFontSize, st.detailBold));
    m_detailTextLabel->setTextColor(st.detailColor);
    self->m_contentView->addSubview(m_detailTextLabel);
    // Value1 right-aligns the detail at the cell's right side; Value2 right-aligns the title in
    // its fixed-width column and keeps the detail to one line.
    if (m_style == TableViewCellStyle::Value1) {
        m_detailTextLabel->setTextAlignment(TextAlignment::Right);
    } else if (m_style == TableViewCellStyle::Value2) {
        m_textLabel->setTextAlignment(TextAlignment::Right);
        m_detailTextLabel->setNumberOfLines(1);
    }
}

Label *TableViewCell::textLabel() const
{
    ensureLabels();
    return m_textLabel;
}
Label *TableViewCell::detailTextLabel() const
{
    ensureLabels();
    return m_detailTextLabel;
}
ImageView *TableViewCell::imageView() const
{
    ensureLabels();
    return m_imageView;
}

// Lays out at once because a built-in accessory narrows the content view, and repaints because
// drawRect paints that accessory.
void TableViewCell::setAccessoryType(TableViewCellAccessoryType t)
{
    m_accessoryType = t;
    layoutSubviews();
    update();
}

void TableViewCell::setAccessoryView(View *v)
{
    // A false result ends the call without adding the view or laying out.
    if (!ViewInternals::replacePartView(m_accessoryView, v))
        return;
    if (v)
        addSubview(v);
    layoutSubviews();
}

void TableViewCell::setBackgroundView(View *v)
{
    if (!ViewInternals::replacePartView(m_backgroundView, v))
        return;
    if (v) {
        // Index 0 plus lower() keeps the background under the content view and every other part;
        // it covers the whole bounds.
        insertSubview_atIndex(v, 0);
        v->lower();
        v->setFrame(bounds());
    }
    update();
}

void TableViewCell::setSelectedBackgroundView(View *v)
{
    // Setting the view it already has must not delete it.
    if (!ViewInternals::replacePartView(m_selectedBackgroundView, v))
        return;
    if (v) {
        // Lowering this view, then the plain background, leaves the order background, selected
        // background, then the rest.
        addSubview(v);
        v->lower();
        if (m_backgroundView)
            m_backgroundView->lower();
        v->setFrame(bounds());
        // Visible only while selected or highlighted; the two state setters below reapply the same
        // rule.
        v->setHidden(!(m_selected || m_highlighted));
    }
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle s)
{
    m_selectionStyle = s;
    update();
}

// The animated flag is ignored. With no selected background view, drawRect's grey fill shows the
// state, hence update().
void TableViewCell::setSelected_animated(bool selected, bool)
{
    m_selected = selected;
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setHidden(!(m_selected || m_highlighted));
    update();
}

void TableViewCell::setHighlighted_animated(bool highlighted, bool)
{
    m_highlighted = highlighted;
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setHidden(!(m_selected || m_highlighted));
    update();
}

// Clears selection, highlight and any delete button so a reused cell starts unmarked; texts, image
// and accessory are left for the data source to set.
void TableViewCell::prepareForReuse()
{
    setSelected_animated(false, false);
    setHighlighted_animated(false, false);
    setShowingDeleteConfirmation(false, QString());
}

// The button is made on first show and afterwards only hidden or shown; raise() keeps it above the
// content view, and the relayout slides the content left by deleteWidth while on.
void TableViewCell::setShowingDeleteConfirmation(bool on, const QString &title)
{
    m_showingDelete = on;
    if (on && !m_deleteButton) {
        auto *b = new Button(ButtonType::Custom);
        b->setProperty("verolt_private", true);
        b->setBackgroundColor(Style::standard().cell.deleteButtonColor);
        b->titleLabel()->setFont(Font::systemFontOfSize(Style::standard().cell.deleteFontSize));
        m_deleteButton = b;
        addSubview(b);
    }
    if (m_deleteButton) {
        static_cast<Button *>(m_deleteButton)->setTitle_forState(title, ControlState::Normal);
        m_deleteButton->setHidden(!on);
        m_deleteButton->raise();
    }
    layoutSubviews();
}

// Also called directly by the setters, not only by the view system.
void TableViewCell::layoutSubviews()
{
    auto *content = static_cast<CellContentView *>(m_contentView);
    content->cellIsLayingOut = true;
    layoutParts();
    content->cellIsLayingOut = false;
}

// Example with margin 15, width 320, a 20-wide accessory view and no delete: the view goes at x
// 320-15-20 = 285, accessory is 35, and the content view is 285 wide.
void TableViewCell::layoutParts()
{
    const TableCellStyle &st = Style::standard().cell;
    const double margin = st.margin, deleteWidth = st.deleteWidth;
    const QRectF b = bounds();
    const double shift = m_showingDelete ? deleteWidth : 0;
    double accessory = 0;
    if (m_accessoryView) {
        QRectF f = m_accessoryView->frame();
        f.moveTopLeft(QPointF(b.width() - margin - f.width() - shift, (b.height() - f.height()) / 2));
        m_accessoryView->setFrame(f);
        accessory = f.width() + margin;
    } else if (m_accessoryType != TableViewCellAccessoryType::None) {
        accessory = st.accessoryWidth;
    }
    // Negative x slides the content left under the delete button at the right edge; its width does
    // not shrink by shift.
    m_contentView->setFrame(QRectF(-shift, 0, b.width() - accessory, b.height()));
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setFrame(b);
    if (m_deleteButton)
        m_deleteButton->setFrame(QRectF(b.width() - deleteWidth, 0, deleteWidth, b.height()));
    // Passing besideAccessory drops layoutContent's right margin, since the content view already
    // ends where the accessory space begins.
    layoutContent(accessory > 0);
}

// The four styles, laid out in the content view as iOS 7 draws them.
void TableViewCell::layoutContent(bool besideAccessory)
{
    const TableCellStyle &st = Style::standard().cell;
    const double margin = st.margin, titleWidth = st.value2TitleWidth;
    const QRectF c = m_contentView->bounds();
    double x = margin;
    if (m_imageView) {
        const QSizeF is = m_imageView->image().size();
        // An empty image collapses the image view and leaves text at the margin; otherwise the
        // image is centred, its height clipped to the content height, and text starts one margin
        // past it, e.g. 15 + 29 + 15 = 59 for a 29-wide image.
        if (!is.isEmpty()) {
            const double h = qMin(is.height(), c.height());
            m_imageView->setFrame(QRectF(margin, (c.height() - h) / 2, is.width(), h));
            x = margin + is.width() + margin;
        } else {
            m_imageView->setFrame(QRectF());
        }
    }
    const double right = c.width() - (besideAccessory ? 0 : margin);
    // Clamped to 0 so a narrow cell gives no negative label width.
    const double w = qMax(0.0, right - x);
    switch (m_style) {
    case TableViewCellStyle::Default: m_textLabel->setFrame(QRectF(x, 0, w, c.height())); break;
    case TableViewCellStyle::Value1: {
        // The title takes its natural width capped at w, and the detail starts 8 after it: with x
        // 15, right 305 and a 100-wide title, the detail is at 123 and 305-15-100-8 = 182 wide.
        const double tw = qMin(m_textLabel->sizeThatFits(QSizeF()).width(), w);
        m_textLabel->setFrame(QRectF(x, 0, tw, c.height()));
        m_detailTextLabel->setFrame(QRectF(x + tw + 8, 0, qMax(0.0, right - x - tw - 8), c.height()));
        break;
    }
    case TableViewCellStyle::Value2:
        // Value2 starts its fixed title column at the margin, whatever the image.
        m_textLabel->setFrame(QRectF(margin, 0, titleWidth, c.height()));
        m_detailTextLabel->setFrame(
            QRectF(margin + titleWidth + 6, 0, qMax(0.0, right - margin - titleWidth - 6), c.height()));
        break;
    case TableViewCellStyle::Subtitle: {
        const double th = m_textLabel->sizeThatFits(QSizeF()).height();
        // An empty detail takes no height, so the title centres alone; with height 44, th 20 and
        // dh 15, top is 4.5 and the detail starts at 24.5.
        const double dh = m_detailTextLabel->text().isEmpty() ? 0 : m_detailTextLabel->sizeThatFits(QSizeF()).height();
        const double top = (c.height() - th - dh) / 2;
        m_textLabel->setFrame(QRectF(x, top, w, th));
        m_detailTextLabel->setFrame(QRectF(x, top + th, w, dh));
        break;
    }
    }
}

void TableViewCell::drawRect(QPainter &p, const QRectF &rect)
{
    const TableCellStyle &st = Style::standard().cell;
    // Grey only when selected or highlighted, the style is not None, and no selected background
    // view shows the state instead.
    if ((m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None
        && !m_selectedBackgroundView)
        p.fillRect(rect, st.selectionGray);
    if (m_accessoryType != TableViewCellAccessoryType::None && !m_accessoryView) {
        const double shift = m_showingDelete ? st.deleteWidth : 0;
        // Anchor 4 in from the right margin, moved left with the delete button like the content
        // view and centred vertically; both shapes are drawn relative to it.
        const QPointF c(rect.right() - st.margin - 4 - shift, rect.center().y());
        if (m_accessoryType == TableViewCellAccessoryType::Checkmark) {
            p.setPen(QPen(st.checkmarkColor, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath path;
            path.moveTo(c + QPointF(-9, 0));
            path.lineTo(c + QPointF(-4, 5));
            path.lineTo(c + QPointF(5, -6));
            p.drawPath(path);
        } else {
            p.setPen(QPen(st.accessoryColor, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath path;
            path.moveTo(c + QPointF(-4, -6.5));
            path.lineTo(c + QPointF(2, 0));
            path.lineTo(c + QPointF(-4, 6.5));
            p.drawPath(path);
            if (m_accessoryType == TableViewCellAccessoryType::DetailDisclosureButton) {
                p.setPen(QPen(st.checkmarkColor, 1.2));
                // A radius-10 circle 22 left of the anchor, added beside the chevron.
                p.drawEllipse(c + QPointF(-22, 0), 10, 10);
            }
        }
    }
    // markCellPlace sets these fields for each row; nothing is drawn for an invalid or fully
    // transparent colour.
    if (m_drawSeparator && m_separatorColor.isValid() && m_separatorColor.alpha() > 0) {
        // The last row of a grouped section gets a full-width line; a first grouped row also gets
        // a line along its top.
        const double inset = m_groupedLast ? 0 : m_separatorInset;
        p.fillRect(QRectF(rect.left() + inset, rect.bottom() - 0.5, rect.width() - inset, 0.5), m_separatorColor);
        if (m_grouped && m_groupedFirst)
            p.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 0.5), m_separatorColor);
    }
}

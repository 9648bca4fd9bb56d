/*
 * Draws a navigation bar from a top navigation item and the item below it. Each time the items,
 * colours or the top item change, rebuild() drops the views it showed, makes or borrows views for
 * the left and right bar button items and the title, decides whether the back button shows, and
 * lays them out. Views the bar creates carry the verolt_bar_owned property and are deleted on the
 * next rebuild. Custom views and title views stay their owners' and are only taken out of the bar.
 * Colours come from the bar's own values, then the appearance's, then style defaults picked by how
 * dark the bar tint is.
 */
#include "platform/ui/navigation/NavigationBar.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Appearance.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The iOS 7 back button: a thin chevron and the previous screen's title.
class BackButton : public Button
{
public:
    BackButton() : Button(ButtonType::System)
    {
        const NavigationBarStyle &st = Style::standard().navigationBar;
        // The left inset leaves room for the chevron that drawRect draws between x 5 and x 15.
        setContentEdgeInsets(EdgeInsets::make(0, st.backTitleInset, 0, 0));
        titleLabel()->setFont(Font::systemFontOfSize(st.itemFontSize));
    }

protected:
    void drawRect(QPainter &p, const QRectF &rect) override
    {
        Button::drawRect(p, rect);
        QColor c = currentTitleColor();
        // Dims the chevron by the same alpha as a highlighted system button, so chevron and title
        // fade together.
        if (isHighlighted())
            c.setAlphaF(Style::standard().button.systemHighlightedAlpha);
        p.setPen(QPen(c, Style::standard().navigationBar.backChevronWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double cy = rect.center().y();
        QPainterPath chevron;
        // A left-pointing chevron 10 points wide and 21 points tall, centred vertically at any bar
        // height.
        chevron.moveTo(15, cy - 10.5);
        chevron.lineTo(5, cy);
        chevron.lineTo(15, cy + 10.5);
        p.drawPath(chevron);
    }
    void layoutSubviews() override
    {
        Button::layoutSubviews();
        QRectF r = titleLabel()->frame();
        // Pins the title just after the chevron inset instead of where Button placed it.
        r.moveLeft(contentEdgeInsets().left);
        titleLabel()->setFrame(r);
        // Without room for its whole title the button shows the chevron alone.
        const bool fits = titleLabel()->sizeThatFits(QSizeF()).width() <= bounds().width() - contentEdgeInsets().left;
        titleLabel()->setHidden(currentTitle().isEmpty() || !fits);
    }
};
} // namespace

NavigationBar::NavigationBar(const QRectF &frame) : View(frame) {}
NavigationBar::~NavigationBar() = default;

QColor NavigationBar::barTintColor() const
{
    return Appearance::resolve(m_barTint, Appearance::navigationBar().barTintColor,
                               Style::standard().navigationBar.background);
}

void NavigationBar::setBarTintColor(const QColor &c)
{
    m_barTint = c;
    // Rebuilds because the default tint and title colours depend on whether this colour is dark,
    // and item views take their colours only when they are made.
    rebuild();
    update();
}

QColor NavigationBar::tintColor() const
{
    return Appearance::resolve(m_tint, Appearance::navigationBar().tintColor,
                               Style::isDark(barTintColor()) ? Style::standard().navigationBar.onDarkColor
                                                             : Style::standard().navigationBar.tintColor);
}

void NavigationBar::setTintColor(const QColor &c)
{
    m_tint = c;
    rebuild();
}

QColor NavigationBar::titleColor() const
{
    return Appearance::resolve(m_titleColor, Appearance::navigationBar().titleColor,
                               Style::isDark(barTintColor()) ? Style::standard().navigationBar.onDarkColor
                                                             : Style::standard().navigationBar.titleColor);
}

void NavigationBar::setTitleColor(const QColor &c)
{
    m_titleColor = c;
    rebuild();
}

void NavigationBar::setItems(NavigationItem *top, NavigationItem *back, const QString &backTitle)
{
    // Drops the old top item's connection first, so changes to an item no longer on top stop
    // rebuilding the bar.
    if (m_topConn)
        disconnect(m_topConn);
    m_top = top;
    m_back = back;
    m_backTitle = backTitle;
    if (top)
        m_topConn = connect(top, &NavigationItem::changed, this, [this] { rebuild(); });
    rebuild();
}

Button *NavigationBar::backButton() const
{
    // A hidden back button counts as absent, so callers get nullptr while a left item or
    // hidesBackButton replaces it.
    return m_backButton && !m_backButton->isHidden() ? m_backButton : nullptr;
}
View *NavigationBar::leftItemView() const
{
    return m_leftView;
}
View *NavigationBar::rightItemView() const
{
    return m_rightView;
}
void NavigationBar::setBackAction(std::function<void()> action)
{
    m_backAction = std::move(action);
}

// Views of items are lent to the bar: hand back whatever it showed before, and drop
// the ones the bar made itself.
void NavigationBar::releaseItemViews()
{
    for (View **v : {&m_leftView, &m_rightView, &m_titleHolder}) {
        if (!*v)
            continue;
        // deleteLater keeps a bar-made view alive while a tap handler of its own may still be
        // running, for instance when its action changes the top item and so rebuilds the bar. A
        // borrowed view is removed only while it is still in this bar, so one that another view
        // has taken is left alone.
        if ((*v)->property("verolt_bar_owned").toBool()) {
            (*v)->setHidden(true);
            (*v)->deleteLater();
        } else if ((*v)->superview() == this) {
            (*v)->removeFromSuperview();
        }
        *v = nullptr;
    }
}

View *NavigationBar::makeItemView(BarButtonItem *item)
{
    if (!item)
        return nullptr;
    // A custom view is shown as it is, with its own size and controls; trigger() is never wired to
    // it.
    if (item->customView())
        return item->customView();
    auto *b = new Button(ButtonType::System);
    b->setProperty("verolt_bar_owned", true);
    b->setTitle_forState(item->title(), ControlState::Normal);
    b->setTitleColor_forState(item->tintColor().isValid() ? item->tintColor() : tintColor(), ControlState::Normal);
    b->titleLabel()->setFont(item->style() == BarButtonItemStyle::Done
                                 ? Font::boldSystemFontOfSize(Style::standard().navigationBar.itemFontSize)
                                 : Font::systemFontOfSize(Style::standard().navigationBar.itemFontSize));
    b->setEnabled(item->isEnabled());
    // The guard makes a tap do nothing once the item is destroyed, since the button stays until
    // the next rebuild.
    QPointer<BarButtonItem> guard(item);
    b->addAction(ControlEvent::TouchUpInside, [guard] {
        if (guard)
            guard->trigger();
    });
    const QSizeF s = b->sizeThatFits(QSizeF());
    // The width is the title plus 8 points, but at least 44: a 20-point title gives 44, a 50-point
    // title gives 58. The height is always 44.
    b->setFrame(QRectF(0, 0, qMax(44.0, s.width() + 8), 44));
    return b;
}

void NavigationBar::showBackButton()
{
    // A back item's title takes precedence over the previous screen's title. An empty title, or
    // one longer than 6 characters (a 7-character screen title, say), falls back to the fixed
    // short title.
    QString title = m_back->backBarButtonItem() ? m_back->backBarButtonItem()->title() : m_backTitle;
    if (title.isEmpty() || title.size() > 6)
        title = QStringLiteral("返回");
    m_backButton->setTitle_forState(title, ControlState::Normal);
    m_backButton->setTitleColor_forState(tintColor(), ControlState::Normal);
    m_backButton->setHidden(false);
    // Raised above the left and right views, which are added after it on every rebuild.
    m_backButton->raise();
}

void NavigationBar::placeTitle()
{
    // A title view replaces the label and is borrowed, not marked as owned, so releaseItemViews
    // only takes it out of the bar.
    if (View *tv = m_top->titleView()) {
        m_titleHolder = tv;
        addSubview(tv);
        return;
    }
    auto *l = new Label();
    l->setProperty("verolt_bar_owned", true);
    l->setFont(Font::boldSystemFontOfSize(Style::standard().navigationBar.titleFontSize));
    l->setTextColor(titleColor());
    l->setTextAlignment(TextAlignment::Center);
    l->setText(m_top->title());
    m_titleHolder = l;
    addSubview(l);
}

void NavigationBar::rebuild()
{
    // Everything the last build showed goes first, so views are never added twice.
    releaseItemViews();
    // The back button is made once and kept for the bar's lifetime. Its tap runs whatever action
    // is set at tap time, so setBackAction may come later.
    if (!m_backButton) {
        m_backButton = new BackButton();
        m_backButton->addAction(ControlEvent::TouchUpInside, [this] {
            if (m_backAction)
                m_backAction();
        });
        addSubview(m_backButton);
    }
    // Hidden by default; only showBackButton reveals it.
    m_backButton->setHidden(true);
    if (!m_top) {
        update();
        return;
    }
    m_leftView = makeItemView(m_top->leftBarButtonItem());
    m_rightView = makeItemView(m_top->rightBarButtonItem());
    if (m_leftView)
        addSubview(m_leftView);
    if (m_rightView)
        addSubview(m_rightView);
    // The back button shows only when there is no left item, there is an item below, and the top
    // item does not hide it.
    if (!m_leftView && m_back && !m_top->hidesBackButton())
        showBackButton();
    placeTitle();
    // Lays out right away, so the new views have frames before the repaint.
    layoutSubviews();
    update();
}

void NavigationBar::layoutSubviews()
{
    const NavigationBarStyle &st = Style::standard().navigationBar;
    const QRectF b = bounds();
    const double margin = st.margin;
    // The edges start at the margins and move inward as items are placed; the title fills the
    // space left between them.
    double leftEdge = margin, rightEdge = b.width() - margin;
    if (m_backButton && !m_backButton->isHidden()) {
        const QSizeF s = m_backButton->sizeThatFits(QSizeF());
        // The width is clamped between the style's minimum and maximum. The button starts at x 0,
        // so the left edge becomes its width, with no margin.
        const double w = qMin(qMax(s.width() + 4, st.backMinimumWidth), st.backMaximumWidth);
        m_backButton->setFrame(QRectF(0, 0, w, b.height()));
        leftEdge = w;
    }
    if (m_leftView) {
        QRectF f = m_leftView->frame();
        f.moveTopLeft(QPointF(margin, (b.height() - f.height()) / 2));
        m_leftView->setFrame(f);
        // A 4-point gap separates the side items from the title.
        leftEdge = f.right() + 4;
    }
    if (m_rightView) {
        QRectF f = m_rightView->frame();
        f.moveTopLeft(QPointF(b.width() - margin - f.width(), (b.height() - f.height()) / 2));
        m_rightView->setFrame(f);
        rightEdge = f.left() - 4;
    }
    if (m_titleHolder && m_backButton && !m_backButton->isHidden()
        && !m_titleHolder->property("verolt_bar_owned").toBool()) {
        // A title view keeps its place; the back button gives way to it.
        const double titleLeft = (b.width() - m_titleHolder->frame().width()) / 2;
        QRectF bf = m_backButton->frame();
        // Example: on a 320-wide bar with a 200-wide title view, titleLeft is 60, so the back
        // button gets at most 58 points, but never less than 30.
        bf.setWidth(qMax(30.0, qMin(bf.width(), titleLeft - 2)));
        m_backButton->setFrame(bf);
    }
    if (m_titleHolder) {
        if (qobject_cast<Label *>(m_titleHolder) && m_titleHolder->property("verolt_bar_owned").toBool()) {
            // Centred on the bar when it fits, else between the items.
            const double side = qMax(leftEdge, b.width() - rightEdge);
            m_titleHolder->setFrame(QRectF(side, 0, qMax(0.0, b.width() - 2 * side), b.height()));
        } else {
            QRectF f = m_titleHolder->frame();
            // A borrowed title view keeps its own size and is centred on the bar, whatever the
            // items are.
            f.moveTopLeft(QPointF((b.width() - f.width()) / 2, (b.height() - f.height()) / 2));
            m_titleHolder->setFrame(f);
        }
    }
}

void NavigationBar::drawRect(QPainter &p, const QRectF &rect)
{
    p.fillRect(rect, barTintColor());
    p.fillRect(QRectF(rect.left(), rect.bottom() - 0.5, rect.width(), 0.5),
               Style::standard().navigationBar.hairlineColor);
}

/*
 * Draws the tab bar and turns taps into index callbacks. setItems keeps guarded item pointers and
 * repaints on each item's changed signal. drawRect splits the bounds into equal slots and paints
 * each item's image, title and badge, caching tinted picture copies per picture and colour. A
 * press and release over the same slot ends in tapItemAtIndex, which calls the handler only for an
 * enabled item. Colours come from the explicit value, else the appearance, else the standard
 * style.
 */
#include "platform/ui/navigation/TabBar.h"

#include "platform/ui/core/Appearance.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/navigation/TabBarItem.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The picture in one colour, keeping its shape (template rendering of tab images).
QImage tinted(const QImage &src, const QColor &color)
{
    // Converting first gives the image an alpha channel. SourceIn then keeps each pixel's alpha
    // and replaces its colour, so the shape stays and transparent areas stay clear.
    QImage img = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), color);
    return img;
}
} // namespace

TabBar::TabBar(const QRectF &frame) : View(frame) {}
TabBar::~TabBar() = default;

QColor TabBar::barTintColor() const
{
    return Appearance::resolve(m_barTint, Appearance::tabBar().barTintColor, Style::standard().tabBar.background);
}

void TabBar::setBarTintColor(const QColor &c)
{
    m_barTint = c;
    update();
}

QColor TabBar::tintColor() const
{
    return Appearance::resolve(m_tint, Appearance::tabBar().tintColor, Style::standard().tabBar.selectedColor);
}

void TabBar::setTintColor(const QColor &c)
{
    m_tint = c;
    update();
}

void TabBar::setItems(const QList<TabBarItem *> &items)
{
    // Old items are disconnected first so a dropped item's changed signal stops repainting this
    // bar.
    for (const auto &i : std::as_const(m_items))
        if (i)
            disconnect(i, nullptr, this, nullptr);
    m_items.clear();
    for (TabBarItem *i : items) {
        m_items.append(i);
        if (i)
            connect(i, &TabBarItem::changed, this, [this] { update(); });
    }
    // Keeps the selection inside the new list. With 3 items and index 5 selected it falls back to
    // 0, and with no items it becomes -1. A smaller valid index is kept as it is.
    if (m_selected >= m_items.size())
        m_selected = m_items.isEmpty() ? -1 : 0;
    update();
}

QList<TabBarItem *> TabBar::items() const
{
    QList<TabBarItem *> out;
    for (const auto &i : m_items)
        out.append(i.data());
    return out;
}

void TabBar::setSelectedIndex(int index)
{
    m_selected = index;
    update();
}

TabBarItem *TabBar::selectedItem() const
{
    return m_selected >= 0 && m_selected < m_items.size() ? m_items.at(m_selected).data() : nullptr;
}

QRectF TabBar::rectForItemAtIndex(int index) const
{
    if (m_items.isEmpty())
        return QRectF();
    // Slots share the width equally: a 320-wide bar with 4 items gives slots 80 wide, and item 2
    // starts at x 160.
    const double w = bounds().width() / m_items.size();
    return QRectF(index * w, 0, w, bounds().height());
}

int TabBar::itemAt(const QPointF &p) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (rectForItemAtIndex(i).contains(p))
            return i;
    return -1;
}

void TabBar::mousePressEvent(QMouseEvent *e)
{
    // The pressed slot is remembered so that only a release over that same slot counts as a tap.
    // Releasing elsewhere, or outside every slot (index -1), does nothing.
    m_pressed = itemAt(e->position());
    e->accept();
}

void TabBar::mouseReleaseEvent(QMouseEvent *e)
{
    const int i = itemAt(e->position());
    const int pressed = m_pressed;
    m_pressed = -1;
    e->accept();
    if (i >= 0 && i == pressed)
        tapItemAtIndex(i);
}

void TabBar::tapItemAtIndex(int index)
{
    if (index >= 0 && index < m_items.size() && m_items.at(index) && m_items.at(index)->isEnabled() && m_onTap)
        m_onTap(index);
}

const QImage &TabBar::tintedImage(const Image &image, const QColor &color)
{
    // The key is the source picture's cache key together with the colour's RGBA value. The same
    // picture in the selected and unselected colours therefore takes two entries.
    const QPair<qint64, QRgb> key(image.toQImage().cacheKey(), color.rgba());
    auto it = m_tinted.constFind(key);
    if (it == m_tinted.constEnd()) {
        // Items and colours change rarely; a stale set is simply made again.
        if (m_tinted.size() >= 32)
            m_tinted.clear();
        it = m_tinted.insert(key, tinted(image.toQImage(), color));
    }
    return *it;
}

void TabBar::drawRect(QPainter &p, const QRectF &rect)
{
    const TabBarStyle &st = Style::standard().tabBar;
    const QColor bar = barTintColor();
    p.fillRect(rect, bar);
    p.fillRect(QRectF(rect.left(), 0, rect.width(), 0.5), st.hairlineColor);
    const QColor selected = tintColor();
    // The unselected colour has no per-bar setting. The appearance's value wins, else a grey
    // chosen by whether the bar colour is dark.
    const QColor unselected = Appearance::resolve(QColor(), Appearance::tabBar().unselectedColor,
                                                  Style::isDark(bar) ? st.unselectedOnDarkColor : st.unselectedColor);
    const QFont titleFont = Font::systemFontOfSize(st.titleFontSize);
    const QFontMetricsF fm(titleFont);
    for (int i = 0; i < m_items.size(); ++i) {
        TabBarItem *item = m_items.at(i);
        if (!item)
            continue;
        const QRectF r = rectForItemAtIndex(i);
        const bool sel = i == m_selected;
        const QColor color = sel ? selected : unselected;
        const double side = st.imageSize;
        // The image box is imageSize square, centred horizontally and 4 points below the slot top.
        // The picture is then centred in it at its own size.
        const QRectF imageRect(r.center().x() - side / 2, r.top() + 4, side, side);
        Image img = sel && !item->selectedImage().isNull() ? item->selectedImage() : item->image();
        if (!img.isNull()) {
            const QSizeF s = img.size();
            const QRectF ir(imageRect.center().x() - s.width() / 2, imageRect.center().y() - s.height() / 2, s.width(),
                            s.height());
            // Unselected pictures show in the bar's grey; the selected one in the tint.
            if (sel && !item->selectedImage().isNull())
                img.drawInRect(p, ir);
            else
                Image(tintedImage(img, color), img.scale()).drawInRect(p, ir);
        }
        p.setFont(titleFont);
        p.setPen(color);
        // Titles are cut with an ellipsis to the slot width less 4 points and sit 3 points above
        // the slot bottom.
        const QString title = fm.elidedText(item->title(), Qt::ElideRight, r.width() - 4);
        p.drawText(QRectF(r.left(), r.bottom() - 3 - fm.height(), r.width(), fm.height()), Qt::AlignCenter, title);
        if (!item->badgeValue().isEmpty()) {
            const QFont bf = Font::systemFontOfSize(st.badgeFontSize);
            const QFontMetricsF bm(bf);
            const double h = st.badgeHeight;
            // A badge is never narrower than it is tall, so short text gives a circle; otherwise
            // it is the text advance plus 10 points. It starts 6 points left of the image box's
            // right edge.
            const double w = qMax(h, bm.horizontalAdvance(item->badgeValue()) + 10);
            const QRectF br(imageRect.right() - 6, r.top() + 1, w, h);
            p.setPen(Qt::NoPen);
            p.setBrush(st.badgeColor);
            p.drawRoundedRect(br, h / 2, h / 2);
            p.setFont(bf);
            p.setPen(st.badgeTextColor);
            p.drawText(br, Qt::AlignCenter, item->badgeValue());
            p.setBrush(Qt::NoBrush);
        }
    }
}

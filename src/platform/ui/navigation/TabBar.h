// The 49-point tab bar: flat, filled with its bar tint (or the appearance's), the
// items side by side with image over title, the selected one in the tint colour, and
// badges as red rounded marks at the image's top right. A tap reports the index.
#pragma once

#include "platform/ui/core/View.h"

#include <QHash>
#include <QImage>
#include <QPair>
#include <QPointer>
#include <functional>

class Image;
class TabBarItem;

class TabBar : public View
{
    Q_OBJECT
public:
    explicit TabBar(const QRectF &frame = QRectF());
    ~TabBar() override;

    QColor barTintColor() const;
    void setBarTintColor(const QColor &c);
    QColor tintColor() const; // the selected item's colour
    void setTintColor(const QColor &c);

    void setItems(const QList<TabBarItem *> &items);
    QList<TabBarItem *> items() const;
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    TabBarItem *selectedItem() const;

    QRectF rectForItemAtIndex(int index) const;
    // Called for every tap on an item, the selected one included.
    void setTapHandler(std::function<void(int index)> handler) { m_onTap = std::move(handler); }
    // What a tap on item index does (nothing for a disabled item).
    void tapItemAtIndex(int index);

protected:
    bool allowsOverflow() const override { return false; }
    void drawRect(QPainter &p, const QRectF &rect) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    int itemAt(const QPointF &p) const;
    // Paints repeat whenever anything under or beside the bar repaints: the tinted
    // pictures are made once per picture and colour.
    const QImage &tintedImage(const Image &image, const QColor &color);
    QList<QPointer<TabBarItem>> m_items;
    int m_selected = -1;
    int m_pressed = -1;
    QColor m_barTint, m_tint;
    std::function<void(int)> m_onTap;
    QHash<QPair<qint64, QRgb>, QImage> m_tinted;
};

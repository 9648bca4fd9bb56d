// Segments side by side, one selected, drawn in the iOS 7 outline style with the tint
// colour. A tap on another segment selects it and sends ValueChanged; setting the
// selected index in code sends nothing, as on the phone.
#pragma once

#include "platform/ui/controls/Control.h"

#include <QStringList>

class SegmentedControl : public Control
{
    Q_OBJECT
public:
    static constexpr int NoSegment = -1;

    explicit SegmentedControl(const QStringList &items, const QRectF &frame = QRectF());

    int numberOfSegments() const { return m_items.size(); }
    QString titleForSegmentAtIndex(int index) const;
    void setTitle_forSegmentAtIndex(const QString &title, int index);
    void insertSegmentWithTitle_atIndex_animated(const QString &title, int index, bool animated);
    void removeAllSegments();

    int selectedSegmentIndex() const { return m_selected; }
    void setSelectedSegmentIndex(int index); // no action
    QColor tintColor() const;
    void setTintColor(const QColor &c);
    bool isMomentary() const { return m_momentary; }
    void setMomentary(bool on);

    QRectF rectForSegmentAtIndex(int index) const;
    // What a tap on segment index does.
    void tapSegmentAtIndex(int index);

protected:
    void drawRect(QPainter &p, const QRectF &rect) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    int segmentAt(const QPointF &p) const;
    QStringList m_items;
    int m_selected = NoSegment;
    int m_pressed = NoSegment;
    QColor m_tint;
    bool m_momentary = false;
};

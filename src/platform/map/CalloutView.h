// The bubble over a selected annotation view: its title (and subtitle) on white, with
// a tail pointing at the view. Made and placed by the map.
#pragma once

#include "platform/ui/core/View.h"

class CalloutView : public View
{
    Q_OBJECT
public:
    CalloutView(const QString &title, const QString &subtitle, double maxWidth);
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    // Where the tail's tip lies, in the callout's own coordinates.
    QPointF tailTip() const { return QPointF(bounds().width() / 2, bounds().height()); }
    static constexpr double TailHeight = 8;

protected:
    void drawRect(QPainter &p, const QRectF &rect) override;

private:
    QString m_title, m_subtitle;
    QString m_shownTitle, m_shownSubtitle; // elided once, not on every paint
};

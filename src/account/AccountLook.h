// The look the account screens share, named once: their forms are rows and buttons 10
// points in from the left, 300 wide and 40 high, the buttons with a white title and
// rounded by 5 where they are rounded at all.
#pragma once

#include <QColor>
#include <QRectF>

namespace AccountLook {

constexpr double kFormLeft = 10;
constexpr double kFormWidth = 300;
constexpr double kFormRowHeight = 40;
constexpr double kButtonCornerRadius = 5;
inline const QColor kButtonTitleColor = Qt::white;

// A full-width row of a form whose top edge is `top`.
inline QRectF formRow(double top)
{
    return QRectF(kFormLeft, top, kFormWidth, kFormRowHeight);
}

} // namespace AccountLook

// The look the two order lists share: a card on a transparent table for every row,
// blue captions beside black values, and "暂无订单" where there is no order.
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class Label;
class TableView;
class TableViewCell;

class OrdersLook
{
public:
    static constexpr double rowHeight = 70;
    static constexpr double gap = 5; // around sections
    static constexpr QRectF rowCardFrame{0, 0, 310, rowHeight};
    static constexpr QRectF photoFrame{2, 7, 56, 56};
    static constexpr double buttonSide = 30;
    static constexpr double textSize = 12;
    static constexpr double headlineSize = 15;
    static constexpr Qt::GlobalColor captionColour = Qt::blue;
    static constexpr Qt::GlobalColor valueColour = Qt::black;
    static constexpr Qt::GlobalColor statusColour = Qt::red;

    // A list's table: inset 5 points at the sides, down to the tab bar.
    static TableView *makeTable();
    // The card behind a row, made once per cell.
    static void showCard(TableViewCell *cell);
    static void showText(Label *label, const QRectF &frame, const QString &text, const QColor &colour,
                         double size = textSize);
    static void showEmpty(Label *label);
    static QRectF buttonAt(double x, double y) { return QRectF(x, y, buttonSide, buttonSide); }
};

// The phone's screen: 320 x 568 points at one pixel per point, with the bar heights
// every screen lays out against. Tests may pretend to a shorter phone (320 x 480).
#pragma once

#include <QRectF>

class Screen
{
public:
    static constexpr double Width = 320;
    static constexpr double Height = 568;
    static constexpr double StatusBarHeight = 20;
    static constexpr double NavigationBarHeight = 44;
    static constexpr double TabBarHeight = 49;

    static Screen &mainScreen();
    QRectF bounds() const { return m_bounds; }
    QRectF applicationFrame() const; // bounds less the status bar
    double scale() const { return 1.0; }

    // Tests: a phone of another height (windows made afterwards take it).
    static void setBoundsForTesting(const QRectF &bounds);

private:
    Screen() = default;
    QRectF m_bounds = QRectF(0, 0, Width, Height);
};

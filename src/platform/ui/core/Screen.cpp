/*
 * Hands out the one shared screen, made on first use, whose bounds tests may replace.
 */
#include "platform/ui/core/Screen.h"

Screen &Screen::mainScreen()
{
    static Screen screen;
    return screen;
}

QRectF Screen::applicationFrame() const
{
    return m_bounds.adjusted(0, StatusBarHeight, 0, 0);
}

void Screen::setBoundsForTesting(const QRectF &bounds)
{
    mainScreen().m_bounds = bounds;
}

/*
 * Keeps one set of colours for all navigation bars and one for all tab bars, for the life of the
 * process. Each setter stores a colour and asks every widget to repaint, so bars that resolve
 * their colours against these pick up the change at once.
 */
#include "platform/ui/core/Appearance.h"

#include <QApplication>
#include <QWidget>

namespace {
// Bars already on screen take a new appearance at once.
void repaintAll()
{
    // Without an application object there are no widgets to repaint.
    if (!qApp)
        return;
    for (QWidget *w : QApplication::allWidgets())
        w->update();
}
} // namespace

void Appearance::NavigationBarAppearance::setBarTintColor(const QColor &c)
{
    barTintColor = c;
    repaintAll();
}
void Appearance::NavigationBarAppearance::setTintColor(const QColor &c)
{
    tintColor = c;
    repaintAll();
}
void Appearance::NavigationBarAppearance::setTitleColor(const QColor &c)
{
    titleColor = c;
    repaintAll();
}
void Appearance::TabBarAppearance::setBarTintColor(const QColor &c)
{
    barTintColor = c;
    repaintAll();
}
void Appearance::TabBarAppearance::setTintColor(const QColor &c)
{
    tintColor = c;
    repaintAll();
}
void Appearance::TabBarAppearance::setUnselectedColor(const QColor &c)
{
    unselectedColor = c;
    repaintAll();
}

Appearance::NavigationBarAppearance &Appearance::navigationBar()
{
    static NavigationBarAppearance a;
    return a;
}

Appearance::TabBarAppearance &Appearance::tabBar()
{
    static TabBarAppearance a;
    return a;
}

void Appearance::resetForTesting()
{
    // Default-constructed appearances have invalid colours, so resolve falls through to each bar's
    // fallback; nothing is repainted here.
    navigationBar() = NavigationBarAppearance();
    tabBar() = TabBarAppearance();
}

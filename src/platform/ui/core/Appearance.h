// Bar looks for every navigation bar and tab bar (the phone's appearance proxies):
// a bar without a colour of its own takes these, also one made before they were set.
#pragma once

#include <QColor>

class Appearance
{
public:
    struct NavigationBarAppearance
    {
        QColor barTintColor; // invalid: the style's light grey
        QColor tintColor;    // items and back button
        QColor titleColor;
        void setBarTintColor(const QColor &c);
        void setTintColor(const QColor &c);
        void setTitleColor(const QColor &c);
    };
    struct TabBarAppearance
    {
        QColor barTintColor;
        QColor tintColor; // the selected item
        QColor unselectedColor;
        void setBarTintColor(const QColor &c);
        void setTintColor(const QColor &c);
        void setUnselectedColor(const QColor &c);
    };

    // A bar's colour: its own when set, else the appearance's, else the fallback.
    static QColor resolve(const QColor &own, const QColor &appearance, const QColor &fallback)
    {
        return own.isValid() ? own : appearance.isValid() ? appearance : fallback;
    }

    static NavigationBarAppearance &navigationBar();
    static TabBarAppearance &tabBar();
    // Tests: back to the style's colours.
    static void resetForTesting();
};

// What a tab root shows until its screen has content of its own: the palette's
// background and the tab's name in gray across the middle. Temporary by nature: each
// root stops calling it when its real content arrives.
#pragma once

#include <QString>

class View;

class TabPlaceholder
{
public:
    static void fill(View *view, const QString &text);
};

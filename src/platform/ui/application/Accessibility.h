// What assistive technology learns of the views, through Qt's accessibility: each view's
// role, its text and state, its children as they show, and a press action for what a
// tap can press. Views whose tappable things have no widget of their own (an alert's
// buttons, tab-bar items, segments) get a child for each. The texts are read from the
// views when asked, so they never fall out of step; a name set with setAccessibleName
// comes first.
//
// install() puts the interface factory in place once, after the QApplication exists
// (Application::didCreateQApplication does).
#pragma once

class Accessibility
{
public:
    static void install();
};

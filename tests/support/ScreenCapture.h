// Pictures of what a person would see: the whole window (status bar, bars, alerts and
// HUD included), one screen, or one view, as a QImage and as a PNG file under the test
// output folder ($VEROLT_TEST_OUTPUT, else <build dir>/test-output).
#pragma once

#include <QImage>
#include <QString>

class View;
class ViewController;
class Window;

class ScreenCapture
{
public:
    static QImage grab(Window *window);
    // The window that shows the controller, or its view alone when it is in none.
    static QImage grab(ViewController *controller);
    static QImage grab(View *view);

    // Writes image to <outputDirectory>/<name>.png; returns the path ("" on failure).
    static QString save(const QImage &image, const QString &name);
    static QString capture(ViewController *controller, const QString &name) { return save(grab(controller), name); }
    static QString capture(View *view, const QString &name) { return save(grab(view), name); }
    static QString outputDirectory();

    // The colour at a point in points (tests check what shows where).
    static QColor colorAt(const QImage &image, const QPointF &point);

    // What the window shows: its backing store as the incremental repaints left it, after
    // the updates already asked for have been painted. Null when the window has none.
    static QImage shown(Window *window);
    // Whether what the window shows is what a full render of it draws now. Empty when it
    // is (or when the window is not on screen); else what differs and where, with both
    // pictures written as <name>-shown.png and <name>-render.png.
    static QString shownDiffersFromRender(Window *window, const QString &name);

private:
    static QString differenceFromRender(Window *window, const QString &name);
};

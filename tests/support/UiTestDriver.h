// Driving screens in tests as a person would: taps at the centre of what is seen, text
// typed key by key, alert and sheet buttons tapped by index, and lookups of what shows.
// All points are window coordinates in points (one pixel each).
#pragma once

#include "platform/ui/lists/IndexPath.h"

#include <QApplication>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTest>

class ActionSheet;
class AlertView;
class BarButtonItem;
class Button;
class Label;
class NavigationController;
class ScrollView;
class SearchBar;
class TabBarController;
class TableView;
class TableViewCell;
class TextField;
class TextView;
class View;
class ViewController;
class Window;

class UiTestDriver
{
public:
    // The window under test: made (and shown) on first use when none is key.
    static Window *window();
    // Puts controller as the key window's root and shows the window (appearance runs).
    static Window *showRoot(ViewController *controller);

    // Taps (press and release) at the centre of the view as it is on screen, or at a
    // point in the view's own coordinates. Returns false when the view is not visible.
    static bool tap(View *view);
    static bool tap(View *view, const QPointF &pointInView);
    static bool tapAt(const QPointF &windowPoint);
    static void pressAt(const QPointF &windowPoint);
    static void releaseAt(const QPointF &windowPoint);
    // A press held for seconds (virtual clock advanced when it is on; else real waiting).
    static bool longPress(View *view, double seconds = 0.6);
    // A finger drag in steps, from one window point to another.
    static void drag(const QPointF &from, const QPointF &to, int steps = 8);

    static bool tapBarButtonItem(BarButtonItem *item);
    // The navigation bar's back button of the stack (false when it is not shown).
    static bool tapBack(NavigationController *nav);
    static bool tapTab(TabBarController *tabs, int index);
    static bool tapRow(TableView *table, const IndexPath &path);
    // Drags the row leftwards and taps the delete button it shows.
    static bool swipeToDelete(TableView *table, const IndexPath &path);

    // Taps the field (editing begins), then types each character as a key press.
    static void typeText(TextField *field, const QString &text);
    static void typeText(TextView *view, const QString &text);
    static void typeText(SearchBar *bar, const QString &text);
    static void pressReturn(TextField *field);
    static void pressReturn(SearchBar *bar);

    // The newest alert or sheet on screen, or nullptr.
    static AlertView *topAlert();
    static ActionSheet *topActionSheet();
    static bool tapAlertButton(AlertView *alert, int index);
    static bool tapActionSheetButton(ActionSheet *sheet, int index);

    // Lookups in a view tree (the key window when root is nullptr) of what is visible.
    static Label *findLabel(const QString &text, View *root = nullptr);
    static Button *findButton(const QString &title, View *root = nullptr);
    static QStringList visibleTexts(View *root = nullptr); // labels, titles, fields, in tree order
    static bool isShowing(const QString &text, View *root = nullptr);

    // Runs the event loop until work posted with MainQueue::async (and posted events)
    // has run; a few rounds, no sleeping.
    static void waitForMainQueue();
    // Lets transitions and animations finish: advances the virtual clock by seconds
    // when it is on, otherwise waits that long in real time. Then what the key window
    // shows must be what a full render of it draws (failIfShownDiffersFromRender).
    static void settle(double seconds = 1.0);
    // Fails the running test when the key window's incremental repaints left it showing
    // other than a full render of it (a ghost left behind, a part not redrawn); the two
    // pictures go to the test output. True when they agree or there is nothing to check.
    static bool failIfShownDiffersFromRender();

    // Used by VEROLT_UI_TEST_MAIN.
    static void prepareProcess();
    static void didCreateApplication();
};

// A test main that prepares the process for the widgets (shared GL contexts for the
// web view, the app font) before and after making the QApplication.
#define VEROLT_UI_TEST_MAIN(TestObject)                                                                                \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        UiTestDriver::prepareProcess();                                                                                \
        QApplication app(argc, argv);                                                                                  \
        UiTestDriver::didCreateApplication();                                                                          \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

/*
 * Acts as a user on the key window. Taps, presses and drags become QTest mouse events on the
 * window handle, at points converted from view to window coordinates. Typing goes through key
 * clicks for ASCII and input-method commits for the rest. Lookups walk the view tree and skip any
 * subtree not visible on screen. Most actions end in waitForMainQueue(), so work they post runs
 * before the test looks. settle() lets time pass, then fails the test when the window's
 * incremental repaints differ from a full render.
 */
#include "UiTestDriver.h"

#include "ScreenCapture.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/dialogs/ActionSheet.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TabBar.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/TabBarItem.h"
#include "platform/ui/navigation/Window.h"
#include "platform/ui/text/SearchBar.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {
QPointF windowPointOf(View *view, const QPointF &local)
{
    // A nullptr target converts into the window's coordinates.
    return view->convertPoint_toView(local, nullptr);
}

void collectTexts(QObject *node, QStringList &out)
{
    auto *v = qobject_cast<View *>(node);
    // An invisible view prunes its whole subtree.
    if (v && !v->isVisibleOnScreen())
        return;
    if (auto *l = qobject_cast<Label *>(node)) {
        if (!l->text().isEmpty())
            out.append(l->text());
    } else if (auto *f = qobject_cast<TextField *>(node)) {
        // An empty field contributes its placeholder, since that is what shows.
        out.append(f->text().isEmpty() ? f->placeholder() : f->text());
    } else if (auto *tv = qobject_cast<TextView *>(node)) {
        if (!tv->text().isEmpty())
            out.append(tv->text());
    } else if (auto *s = qobject_cast<SegmentedControl *>(node)) {
        for (int i = 0; i < s->numberOfSegments(); ++i)
            out.append(s->titleForSegmentAtIndex(i));
    } else if (auto *tb = qobject_cast<TabBar *>(node)) {
        for (TabBarItem *item : tb->items())
            if (item) {
                out.append(item->title());
                if (!item->badgeValue().isEmpty())
                    out.append(item->badgeValue());
            }
    } else if (auto *a = qobject_cast<AlertView *>(node)) {
        if (!a->title().isEmpty())
            out.append(a->title());
        if (!a->message().isEmpty())
            out.append(a->message());
        for (int i = 0; i < a->numberOfButtons(); ++i)
            out.append(a->buttonTitleAtIndex(i));
    } else if (auto *s = qobject_cast<ActionSheet *>(node)) {
        if (!s->title().isEmpty())
            out.append(s->title());
        for (int i = 0; i < s->numberOfButtons(); ++i)
            out.append(s->buttonTitleAtIndex(i));
    }
    // The walk stops at text fields and text views; their own child views are not searched.
    if (qobject_cast<TextField *>(node) || qobject_cast<TextView *>(node))
        return;
    // Only View children are followed; other child objects are skipped.
    for (QObject *c : node->children())
        if (qobject_cast<View *>(c))
            collectTexts(c, out);
}

template <typename T, typename Pred>
T *findVisible(QObject *root, Pred pred)
{
    // Visibility is checked before the match, so an invisible match is never returned.
    if (auto *v = qobject_cast<View *>(root); v && !v->isVisibleOnScreen())
        return nullptr;
    if (auto *t = qobject_cast<T *>(root); t && pred(t))
        return t;
    // Newest (topmost) children first, so that what is on top is found.
    const QObjectList kids = root->children();
    for (int i = kids.size() - 1; i >= 0; --i)
        if (qobject_cast<View *>(kids.at(i)))
            if (T *found = findVisible<T>(kids.at(i), pred))
                return found;
    return nullptr;
}
} // namespace

Window *UiTestDriver::window()
{
    Window *w = Window::keyWindow();
    // A window made here stays key until something deletes it, as TestWorld's destructor does.
    if (!w) {
        w = new Window();
        w->makeKeyAndVisible();
    }
    return w;
}

Window *UiTestDriver::showRoot(ViewController *controller)
{
    Window *w = Window::keyWindow();
    // Both branches set the root and show the window; only a missing window is created first.
    if (!w) {
        w = new Window();
        w->setRootViewController(controller);
        w->makeKeyAndVisible();
    } else {
        w->setRootViewController(controller);
        w->makeKeyAndVisible();
    }
    // Made the active window, so keyboard events reach it.
    QApplication::setActiveWindow(w);
    waitForMainQueue();
    return w;
}

bool UiTestDriver::tap(View *view)
{
    if (!view)
        return false;
    return tap(view, view->bounds().center());
}

bool UiTestDriver::tap(View *view, const QPointF &pointInView)
{
    // Only the view's own visibility is checked; the press goes to whatever the window has at that
    // point.
    if (!view || !view->isVisibleOnScreen())
        return false;
    return tapAt(windowPointOf(view, pointInView));
}

bool UiTestDriver::tapAt(const QPointF &windowPoint)
{
    Window *w = Window::keyWindow();
    // Returns false only when there is no key window; whether anything reacted is not reported.
    if (!w)
        return false;
    pressAt(windowPoint);
    releaseAt(windowPoint);
    return true;
}

void UiTestDriver::pressAt(const QPointF &windowPoint)
{
    // With no key window the event is skipped, but the queue is still drained.
    if (Window *w = Window::keyWindow())
        QTest::mousePress(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, windowPoint.toPoint());
    waitForMainQueue();
}

void UiTestDriver::releaseAt(const QPointF &windowPoint)
{
    if (Window *w = Window::keyWindow())
        QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, windowPoint.toPoint());
    waitForMainQueue();
}

bool UiTestDriver::longPress(View *view, double seconds)
{
    if (!view || !view->isVisibleOnScreen())
        return false;
    const QPointF p = windowPointOf(view, view->bounds().center());
    pressAt(p);
    // The clock runs for the given seconds between press and release, and settle() also runs its
    // repaint check here.
    settle(seconds);
    releaseAt(p);
    return true;
}

void UiTestDriver::drag(const QPointF &from, const QPointF &to, int steps)
{
    Window *w = Window::keyWindow();
    if (!w)
        return;
    QTest::mousePress(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
    // Moves in equal fractions ending exactly at to: a 160-point drag in 8 steps moves 20 points
    // each time. A steps value of 0 skips the moves and goes straight to release.
    for (int i = 1; i <= steps; ++i) {
        const QPointF p = from + (to - from) * (double(i) / steps);
        QTest::mouseMove(w->windowHandle(), p.toPoint());
    }
    QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, to.toPoint());
    // A single drain at the end, so the moves arrive with no event processing between them.
    waitForMainQueue();
}

bool UiTestDriver::tapBarButtonItem(BarButtonItem *item)
{
    if (!item)
        return false;
    // Every visible navigation bar of the key window is searched. Only its top item's left or
    // right button can match, and the tap goes to the bar's view for that side.
    for (NavigationBar *bar : window()->findChildren<NavigationBar *>()) {
        if (!bar->isVisibleOnScreen())
            continue;
        for (View *v : {bar->leftItemView(), bar->rightItemView()}) {
            if (!v)
                continue;
            NavigationItem *top = bar->topItem();
            if (!top)
                continue;
            if ((top->leftBarButtonItem() == item && v == bar->leftItemView())
                || (top->rightBarButtonItem() == item && v == bar->rightItemView()))
                return tap(v);
        }
    }
    return false;
}

bool UiTestDriver::tapBack(NavigationController *nav)
{
    if (!nav || !nav->isViewLoaded())
        return false;
    Button *b = nav->navigationBar()->backButton();
    // False when the bar has no back button; tap() also returns false when it is hidden.
    return b && tap(b);
}

bool UiTestDriver::tapTab(TabBarController *tabs, int index)
{
    if (!tabs)
        return false;
    TabBar *bar = tabs->tabBar();
    // The point is the item's rect centre in the bar's coordinates.
    return tap(bar, bar->rectForItemAtIndex(index).center());
}

bool UiTestDriver::tapRow(TableView *table, const IndexPath &path)
{
    if (!table)
        return false;
    // Scrolled without animation first, so the row is on screen when its rect is read.
    table->scrollToRowAtIndexPath_atScrollPosition_animated(path, TableViewScrollPosition::None, false);
    const QRectF r = table->rectForRowAtIndexPath(path);
    if (r.isNull())
        return false;
    // A point of the row's left part, where cells rarely put buttons.
    const QPointF inTable(qMin(40.0, r.width() / 4), r.center().y() - table->contentOffset().y());
    // The row's rect is in content coordinates, so the content offset is subtracted. A row centred
    // at 300 in a table scrolled to 200 is tapped at y 100. x is 40, or a quarter of the row's
    // width when that is less.
    return tap(table, inTable);
}

bool UiTestDriver::swipeToDelete(TableView *table, const IndexPath &path)
{
    if (!table)
        return false;
    const QRectF r = table->rectForRowAtIndexPath(path);
    if (r.isNull())
        return false;
    // Same offset adjustment as in tapRow, but without scrolling first. The drag runs 120 points
    // leftwards from 40 points inside the right edge: from 280 to 160 on a 320-wide row.
    const double y = r.center().y() - table->contentOffset().y();
    const QPointF from = windowPointOf(table, QPointF(r.width() - 40, y));
    const QPointF to = windowPointOf(table, QPointF(r.width() - 160, y));
    drag(from, to);
    // Read after the drag; false when the cell is not loaded or the delete confirmation is not
    // showing.
    TableViewCell *cell = table->cellForRowAtIndexPath(path);
    if (!cell || !cell->showingDeleteConfirmation())
        return false;
    // The delete button is tapped 37 points in from the cell's right edge, at mid-height.
    return tap(cell, QPointF(cell->bounds().width() - 37, cell->bounds().height() / 2));
}

namespace {

// Keys for what a keyboard types directly; anything else (Chinese) arrives as an input
// method's committed text, the way a pinyin keyboard delivers it.
void typeInto(QWidget *edit, const QString &text)
{
    // Non-ASCII characters are gathered and sent as one commit, and any ASCII character flushes
    // them first, so order is kept. For "a中文b" the order is: a key click, one commit of "中文", then
    // a key click.
    QString composed;
    const auto commit = [&] {
        if (composed.isEmpty())
            return;
        QInputMethodEvent event;
        event.setCommitString(composed);
        QCoreApplication::sendEvent(edit, &event);
        composed.clear();
    };
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            commit();
            QTest::keyClicks(edit, QString(ch));
        } else {
            composed += ch;
        }
    }
    // Flushes what follows the last ASCII character.
    commit();
}

} // namespace

void UiTestDriver::typeText(TextField *field, const QString &text)
{
    if (!field)
        return;
    if (!field->isFirstResponder())
        tap(field, QPointF(qMin(20.0, field->bounds().width() / 2), field->bounds().height() / 2));
    // Keys go to the QLineEdit inside the field; if none is found nothing is typed, but the queue
    // still drains.
    if (auto *edit = field->findChild<QLineEdit *>())
        typeInto(edit, text);
    waitForMainQueue();
}

void UiTestDriver::typeText(TextView *view, const QString &text)
{
    if (!view)
        return;
    if (!view->isFirstResponder())
        tap(view);
    if (auto *edit = view->findChild<QPlainTextEdit *>())
        typeInto(edit, text);
    waitForMainQueue();
}

void UiTestDriver::typeText(SearchBar *bar, const QString &text)
{
    if (bar)
        typeText(bar->searchField(), text);
}

void UiTestDriver::pressReturn(TextField *field)
{
    if (!field)
        return;
    if (auto *edit = field->findChild<QLineEdit *>())
        QTest::keyClick(edit, Qt::Key_Return);
    waitForMainQueue();
}

void UiTestDriver::pressReturn(SearchBar *bar)
{
    if (bar)
        pressReturn(bar->searchField());
}

AlertView *UiTestDriver::topAlert()
{
    const auto list = AlertView::visibleAlerts();
    // The last visible alert is taken as the topmost.
    return list.isEmpty() ? nullptr : list.last();
}

ActionSheet *UiTestDriver::topActionSheet()
{
    const auto list = ActionSheet::visibleActionSheets();
    return list.isEmpty() ? nullptr : list.last();
}

bool UiTestDriver::tapAlertButton(AlertView *alert, int index)
{
    // An out-of-range index returns false without tapping.
    if (!alert || index < 0 || index >= alert->numberOfButtons())
        return false;
    return tap(alert, alert->rectForButtonAtIndex(index).center());
}

bool UiTestDriver::tapActionSheetButton(ActionSheet *sheet, int index)
{
    if (!sheet || index < 0 || index >= sheet->numberOfButtons())
        return false;
    return tap(sheet, sheet->rectForButtonAtIndex(index).center());
}

Label *UiTestDriver::findLabel(const QString &text, View *root)
{
    // Without a root, window() is used, which may create an empty window.
    QObject *r = root ? static_cast<QObject *>(root) : static_cast<QObject *>(window());
    return findVisible<Label>(r, [&](Label *l) { return l->text() == text; });
}

Button *UiTestDriver::findButton(const QString &title, View *root)
{
    QObject *r = root ? static_cast<QObject *>(root) : static_cast<QObject *>(window());
    return findVisible<Button>(r, [&](Button *b) { return b->currentTitle() == title; });
}

QStringList UiTestDriver::visibleTexts(View *root)
{
    QStringList out;
    collectTexts(root ? static_cast<QObject *>(root) : static_cast<QObject *>(window()), out);
    return out;
}

bool UiTestDriver::isShowing(const QString &text, View *root)
{
    return visibleTexts(root).contains(text);
}

void UiTestDriver::waitForMainQueue()
{
    // Five rounds, so work posted while handling earlier posted events also runs; anything posted
    // later than that stays queued.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void UiTestDriver::settle(double seconds)
{
    if (Clock::isVirtual()) {
        // In frame-sized steps, so that work posted by one timer runs before the next.
        qint64 left = qint64(seconds * 1000);
        while (left > 0) {
            // One second becomes 62 steps of 16 ms and a last one of 8. Posted events are sent
            // after each step, while the full event processing runs once at the end.
            const qint64 step = qMin<qint64>(left, 16);
            Clock::advance(step);
            QCoreApplication::sendPostedEvents();
            left -= step;
        }
        waitForMainQueue();
    } else {
        // qWait processes events while it waits.
        QTest::qWait(int(seconds * 1000));
    }
    // Every settle ends in this check, so a repaint fault fails the test that called settle().
    failIfShownDiffersFromRender();
}

bool UiTestDriver::failIfShownDiffersFromRender()
{
    const char *function = QTest::currentTestFunction();
    Window *w = Window::keyWindow();
    // Nothing is checked outside a test function, without a key window, or once the test has
    // already failed.
    if (!function || !w || QTest::currentTestFailed())
        return true;
    const QString fault =
        ScreenCapture::shownDiffersFromRender(w, QStringLiteral("repaint-%1").arg(QLatin1String(function)));
    if (fault.isEmpty())
        return true;
    // Records the failure here; this function still returns normally, so the caller goes on unless
    // it checks the result.
    QTest::qFail(qPrintable(fault), __FILE__, __LINE__);
    return false;
}

void UiTestDriver::prepareProcess()
{
    Application::prepareProcess();
}

void UiTestDriver::didCreateApplication()
{
    Application::didCreateQApplication();
}

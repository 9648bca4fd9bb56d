// The keyboard and assistive technology on the widgets: Tab and Shift+Tab move a focus
// through what a tap could reach on the screen on top, Return and Space press it,
// Escape goes back or cancels the dialog on top, Ctrl+Q closes the window; the focus
// ring shows only after keys; every view tells its role and text through QAccessible.
#include "ScreenCapture.h"
#include "UiTestDriver.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/application/KeyboardNavigation.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/dialogs/ActionSheet.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/TabBar.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/TabBarItem.h"
#include "platform/ui/navigation/Window.h"
#include "platform/ui/text/TextField.h"

#include <QAccessible>
#include <QtTest>

namespace {

// Every effect the tests check is appended here in order: button titles from presses or taps,
// "begin" and "end" from the field, "row N" from a selected row, and "alert N" or "sheet N" from
// dialog buttons. The button lambdas and Listener reach it with no pointer to a test object. init
// clears it once before the screens are built and again after the first settle, so only what the
// keys or taps cause is compared.
QStringList heard;

// A screen with a field, two buttons side by side, a hidden and a disabled button below
// them, and a table of three rows.
class FormScreen : public ViewController, public TextFieldDelegate, public TableViewDataSource, public TableViewDelegate
{
public:
    // This title is what the back button shows once a screen is pushed over the form, and
    // focusStaysOnTheScreenOnTop expects the focus to name it "表单".
    FormScreen() { setTitle(QStringLiteral("表单")); }
    // Guarded pointers: viewsTellRoleAndText reads the field and table through them, and they turn
    // null once their views are deleted with the window in cleanup.
    QPointer<TextField> field;
    QPointer<TableView> table;

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        view()->setBackgroundColor(Qt::white);
        // Views are added top to bottom and left to right: the field first, then the button rows,
        // then the table. This matches the reading order that the keysMoveAndPress rows expect.
        field = new TextField(QRectF(10, 80, 300, 40));
        field->setPlaceholder(QStringLiteral("请输入手机号"));
        field->setDelegate(this);
        view()->addSubview(field);
        button(QStringLiteral("甲"), QRectF(10, 130, 140, 40));
        button(QStringLiteral("乙"), QRectF(170, 130, 140, 40));
        // Neither this hidden button nor the disabled one below may take the focus. In the
        // expected sequence the focus goes from 乙 straight to the first row.
        button(QStringLiteral("隐"), QRectF(10, 180, 140, 40))->setHidden(true);
        button(QStringLiteral("停"), QRectF(170, 180, 140, 40))->setEnabled(false);
        // No section count is supplied, so the table shows the three rows from
        // tableView_numberOfRowsInSection, and keyboard focus reaches them after 乙.
        table = new TableView(QRectF(0, 230, 320, 150));
        table->setDataSource(this);
        table->setDelegate(this);
        view()->addSubview(table);
    }
    // Returns the button after it is in the view, so a caller can still hide or disable it. Each
    // button logs its own title on TouchUpInside, so heard shows which button a key, a tap or an
    // accessibility action pressed.
    Button *button(const QString &title, const QRectF &frame)
    {
        auto *b = new Button(ButtonType::System, frame);
        b->setTitle_forState(title, ControlState::Normal);
        // The title is captured by value because the reference parameter does not outlive this
        // call.
        b->addAction(ControlEvent::TouchUpInside, [title] { heard << title; });
        view()->addSubview(b);
        return b;
    }
    // Focus arriving on the field logs "begin" and focus leaving it logs "end". The rows "tab to
    // the field begins editing" and "tab on ends it" depend on this pair.
    void textFieldDidBeginEditing(TextField *) override { heard << QStringLiteral("begin"); }
    void textFieldDidEndEditing(TextField *) override { heard << QStringLiteral("end"); }
    int tableView_numberOfRowsInSection(TableView *, int) override { return 3; }
    // A new cell is made on each call, with no reuse. The text "行N" and the detail "详情" together
    // become the accessible name "行N, 详情" that focusName and viewsTellRoleAndText compare.
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *, const IndexPath &p) override
    {
        auto *cell = new TableViewCell(TableViewCellStyle::Value1, QStringLiteral("row"));
        cell->textLabel()->setText(QStringLiteral("行%1").arg(p.row()));
        cell->detailTextLabel()->setText(QStringLiteral("详情"));
        return cell;
    }
    void tableView_didSelectRowAtIndexPath(TableView *, const IndexPath &p) override
    {
        heard << QStringLiteral("row %1").arg(p.row());
    }
};

// Logs the button index each dialog reports. With cancel "取消" and one other button, an alert
// reports 0 for cancel and 1 for "好". The action sheet in focusStaysOnTheScreenOnTop reports 1
// when Escape cancels it.
class Listener : public AlertViewDelegate, public ActionSheetDelegate
{
public:
    void alertView_clickedButtonAtIndex(AlertView *, int i) override { heard << QStringLiteral("alert %1").arg(i); }
    void actionSheet_clickedButtonAtIndex(ActionSheet *, int i) override { heard << QStringLiteral("sheet %1").arg(i); }
};

QAccessibleInterface *accessible(QObject *o)
{
    return QAccessible::queryAccessibleInterface(o);
}

// What the focus is on, as assistive technology names it.
QString focusName()
{
    // A stop is a view plus a part. A part of 0 or more picks a child of the view's accessible
    // interface, such as one item of the tab bar. A part below 0 names the view itself.
    const KeyboardNavigation::Stop f = KeyboardNavigation::instance()->focus();
    // While the ring is hidden, this reports "(none)" even when a stop exists. That is why
    // "nothing before a key" and "return without focus does nothing" both expect "(none)".
    if (!f.view || !KeyboardNavigation::instance()->isRingShown())
        return QStringLiteral("(none)");
    QAccessibleInterface *iface = accessible(f.view);
    if (f.part >= 0)
        iface = iface->child(f.part);
    return iface->text(QAccessible::Name);
}

void press(const QString &keys)
{
    // Maps each key name to the key and modifiers Qt delivers. Shift+Tab arrives as Key_Backtab
    // with Shift, and the keypad's Enter arrives as Key_Enter with KeypadModifier.
    static const QHash<QString, QPair<Qt::Key, Qt::KeyboardModifiers>> names{
        {QStringLiteral("Tab"), {Qt::Key_Tab, Qt::NoModifier}},
        {QStringLiteral("Backtab"), {Qt::Key_Backtab, Qt::ShiftModifier}},
        {QStringLiteral("Return"), {Qt::Key_Return, Qt::NoModifier}},
        {QStringLiteral("Enter"), {Qt::Key_Enter, Qt::KeypadModifier}},
        {QStringLiteral("Space"), {Qt::Key_Space, Qt::NoModifier}},
        {QStringLiteral("Escape"), {Qt::Key_Escape, Qt::NoModifier}},
    };
    // Empty parts are skipped, so an empty string presses nothing. The row "nothing before a key"
    // relies on that.
    for (const QString &k : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // An unknown key name fails the check and reports the name as the message.
        QVERIFY2(names.contains(k), qPrintable(k));
        // Keys go where Qt sends them: the editor that holds the keyboard, else the window.
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : UiTestDriver::window();
        QTest::keyClick(to, names[k].first, names[k].second);
        // The UI settles after every key, so each key acts on what the previous one left: an
        // editor opened, a screen pushed or popped, an alert shown or gone.
        UiTestDriver::settle(0.5);
    }
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT
    QPointer<TabBarController> m_tabs;
    QPointer<NavigationController> m_nav;
    QPointer<FormScreen> m_form;

private slots:
    // Builds the same tree for every test. The form sits inside a navigation controller as tab 0
    // ("一", no image), and a bare controller is tab 1 ("二", with the tab_map image). The tabs and
    // the nav are kept to check selection and the stack depth.
    void init()
    {
        // Virtual time is set here and undone in cleanup, so every test starts and ends on the
        // same clock.
        Clock::useVirtualTime();
        heard.clear();
        m_form = new FormScreen;
        m_nav = new NavigationController(m_form);
        m_nav->setTabBarItem(new TabBarItem(QStringLiteral("一"), Image(), 0));
        auto *second = new ViewController;
        second->setTabBarItem(
            new TabBarItem(QStringLiteral("二"), Image::imageNamed(QStringLiteral("tab_map.png")), 1));
        m_tabs = new TabBarController;
        m_tabs->setViewControllers({m_nav, second});
        UiTestDriver::showRoot(m_tabs);
        UiTestDriver::settle();
        // Cleared again after the first settle, so nothing logged while the window is shown counts
        // against a test.
        heard.clear();
    }
    void cleanup()
    {
        // Alerts still showing, such as the one viewsTellRoleAndText leaves open, are dismissed
        // without animation before the window that holds them is deleted.
        for (AlertView *a : AlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex_animated(-1, false);
        delete Window::keyWindow();
        // Delivers pending deleteLater calls now, so objects from this test are gone before the
        // next init builds new ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Clock::useRealTime();
    }

    // Each row gives the keys, the name focusName should report afterwards, everything heard in
    // order, and the selected tab index. For example, "rows follow" moves five Tabs through field,
    // 甲, 乙, 行0 and 行1. Its Return then selects row 1 and logs "row 1", after the field's "begin"
    // and "end".
    void keysMoveAndPress_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("effects");
        QTest::addColumn<int>("tab");
        // Reading order: field, 甲, 乙 (隐 hidden, 停 disabled), the rows, the tab items.
        QTest::newRow("nothing before a key") << ""
                                              << "(none)" << QStringList{} << 0;
        // Tab onto the field both focuses it and begins editing. The Tab that leaves it logs "end"
        // before the focus reaches 甲.
        QTest::newRow("tab to the field begins editing") << "Tab"
                                                         << "请输入手机号" << QStringList{"begin"} << 0;
        QTest::newRow("tab on ends it") << "Tab Tab"
                                        << "甲" << QStringList{"begin", "end"} << 0;
        QTest::newRow("return presses") << "Tab Tab Return"
                                        << "甲" << QStringList{"begin", "end", "甲"} << 0;
        QTest::newRow("space presses") << "Tab Tab Tab Space"
                                       << "乙" << QStringList{"begin", "end", "乙"} << 0;
        QTest::newRow("keypad enter presses") << "Tab Tab Tab Enter"
                                              << "乙" << QStringList{"begin", "end", "乙"} << 0;
        QTest::newRow("rows follow") << "Tab Tab Tab Tab Tab Return"
                                     << "行1, 详情" << QStringList{"begin", "end", "row 1"} << 0;
        // With nothing focused, Shift+Tab starts from the last stop, which is the second tab item,
        // "二".
        QTest::newRow("shift-tab starts at the end") << "Backtab"
                                                     << "二" << QStringList{} << 0;
        // Return on a tab item selects that tab, so the selected index becomes 1. No effect is
        // heard.
        QTest::newRow("return on a tab item") << "Backtab Return"
                                              << "二" << QStringList{} << 1;
        QTest::newRow("shift-tab goes back") << "Tab Tab Tab Backtab"
                                             << "甲" << QStringList{"begin", "end"} << 0;
        // "二" is the last stop, so the following Tab wraps to the first stop, the field. Only
        // "begin" is heard because the field is still being edited.
        QTest::newRow("tab wraps round") << "Backtab Tab"
                                         << "请输入手机号" << QStringList{"begin"} << 0;
        QTest::newRow("return without focus does nothing") << "Return Space"
                                                           << "(none)" << QStringList{} << 0;
        // The form is the only screen in the navigation stack, so Escape has nothing to go back
        // to. The focus stays on 甲.
        QTest::newRow("escape on a root does nothing") << "Tab Tab Escape"
                                                       << "甲" << QStringList{"begin", "end"} << 0;
    }
    void keysMoveAndPress()
    {
        QFETCH(QString, keys);
        QFETCH(QString, focus);
        QFETCH(QStringList, effects);
        QFETCH(int, tab);
        press(keys);
        QCOMPARE(focusName(), focus);
        QCOMPARE(heard, effects);
        // Tab index and stack depth are checked for every row. This shows that no key other than
        // Return on a tab item changed the selection, and no key pushed or popped a screen.
        QCOMPARE(m_tabs->selectedIndex(), tab);
        QCOMPARE(m_nav->viewControllers().size(), 1);
    }

    // A screen pushed over another, then an alert over that: Tab reaches only the top.
    void focusStaysOnTheScreenOnTop()
    {
        auto *top = new ViewController;
        top->setTitle(QStringLiteral("上"));
        // Pushed without animation. The button is then added to the pushed screen's view, and the
        // settle lets the push finish before any key.
        m_nav->pushViewController_animated(top, false);
        auto *own = new Button(ButtonType::System, QRectF(10, 100, 100, 40));
        own->setTitle_forState(QStringLiteral("丙"), ControlState::Normal);
        top->view()->addSubview(own);
        UiTestDriver::settle();
        QStringList seen;
        // Eight Tabs cover the four stops twice. removeDuplicates keeps the first time each name
        // was seen, so the comparison checks both the order and that the form's field, buttons and
        // rows are never reached.
        for (int i = 0; i < 8; ++i) {
            press("Tab");
            seen << focusName();
        }
        seen.removeDuplicates();
        QCOMPARE(seen, (QStringList{"表单", "丙", "一", "二"})); // back button, own, tab items

        Listener listener;
        // Cancel is "取消" and the one other button is "好". The four Tabs below alternate between
        // just these two, wrapping inside the alert.
        auto *alert = new AlertView("标题", "内容", &listener, "取消", {"好"});
        alert->show();
        seen.clear();
        for (int i = 0; i < 4; ++i) {
            press("Tab");
            seen << focusName();
        }
        QCOMPARE(seen, (QStringList{"取消", "好", "取消", "好"}));
        // The Escape goes to the alert's cancel button, index 0. The alert is gone and the pushed
        // screen is still on top.
        press("Escape"); // the alert's cancel button, not the screen's back
        QCOMPARE(heard, QStringList{"alert 0"});
        QVERIFY(AlertView::visibleAlerts().isEmpty());
        QCOMPARE(m_nav->topViewController(), top);

        // This alert has no cancel title. Escape leaves it showing, and Tab then Return presses
        // "好". With no cancel button, "好" is index 0, so a second "alert 0" is heard.
        auto *demanding = new AlertView("标题", "内容", &listener, QString(), {"好"});
        demanding->show();
        press("Escape"); // no cancel button: a choice is asked for
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        press("Tab Return");
        QCOMPARE(heard, (QStringList{"alert 0", "alert 0"}));

        auto *sheet = new ActionSheet("选", &listener, "取消", QString(), {"拍照"});
        sheet->showInView(top->view());
        // Escape cancels the sheet, which reports index 1 for its cancel button after "拍照".
        press("Escape");
        QCOMPARE(heard.last(), QStringLiteral("sheet 1"));

        // With no dialog left, Escape pops the pushed screen and the form is on top again.
        press("Escape"); // back one screen
        QCOMPARE(m_nav->topViewController(), m_form.data());
    }

    // Someone who only taps sees nothing of the focus, and a tap puts a shown ring away.
    void ringShowsOnlyAfterKeys()
    {
        Window *w = UiTestDriver::window();
        // A capture before any key. A tap must leave the screen pixel-for-pixel the same, with no
        // ring and no trace of the press after it ends.
        const QImage before = ScreenCapture::grab(w);
        Button *first = UiTestDriver::findButton(QStringLiteral("甲"));
        QVERIFY(UiTestDriver::tap(first));
        QCOMPARE(heard, QStringList{"甲"});
        QVERIFY(!KeyboardNavigation::instance()->isRingShown());
        QCOMPARE(ScreenCapture::grab(w), before);

        // Two Tabs pass over the field and land on 甲, the button tapped above.
        press("Tab Tab");
        const QImage ringed = ScreenCapture::grab(w);
        ScreenCapture::save(ringed, QStringLiteral("keyboard-focus-ring"));
        // One point in from the button's left edge, halfway down, mapped into window coordinates.
        // The ring's colour is expected at that spot.
        const QPoint corner = first->mapTo(w, QPoint(1, int(first->bounds().height() / 2)));
        QCOMPARE(QColor(ringed.pixel(corner)), Style::standard().focusRing.color);

        // x 160 falls in the 20-point gap between the button columns (10 to 150 and 170 to 310),
        // above the table at 230, so the tap hits no control.
        QVERIFY(UiTestDriver::tapAt(QPointF(160, 220))); // an empty place
        QVERIFY(!KeyboardNavigation::instance()->isRingShown());
        // After the tap the screen matches the first capture, so the ring and the field's editing
        // from the first Tab both leave no mark.
        QCOMPARE(ScreenCapture::grab(w), before);
    }

    // A button on the last page of a paged guide: the focus turns the pages to it.
    void focusScrollsToWhatIsOutOfSight()
    {
        auto *guide = new ViewController;
        // Content 960 wide in a 320-wide frame makes three pages. The button at x 700 lies on the
        // third page, which starts at 640.
        auto *pages = new ScrollView(QRectF(0, 0, 320, 568));
        pages->setPagingEnabled(true);
        pages->setContentSize(QSizeF(960, 568));
        guide->view()->addSubview(pages);
        auto *go = new Button(ButtonType::System, QRectF(700, 400, 80, 40));
        go->setTitle_forState(QStringLiteral("进入"), ControlState::Normal);
        go->addAction(ControlEvent::TouchUpInside, [] { heard << QStringLiteral("进入"); });
        pages->addSubview(go);
        // Presented over the form, so the guide is the screen on top, and its button is the first
        // stop a Tab reaches.
        m_form->presentViewController_animated_completion(guide, false, nullptr);
        UiTestDriver::settle();
        press("Tab");
        QCOMPARE(focusName(), QStringLiteral("进入"));
        // Paging is on, so the focus scrolls by whole pages to offset 640, not just far enough to
        // show the button.
        QCOMPARE(pages->contentOffset(), QPointF(640, 0));
        press("Return");
        QCOMPARE(heard, QStringList{"进入"});
    }

    void ctrlQClosesTheWindow()
    {
        // Closing the only window must not quit the application that runs the remaining tests.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        Window *w = UiTestDriver::window();
        QVERIFY(w->isVisible());
        // The key goes straight to the window, not to a focused editor, and Ctrl+Q hides that
        // window.
        QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!w->isVisible());
    }

    // What a screen reader hears of labels, buttons, fields, rows, tabs and an alert.
    void viewsTellRoleAndText()
    {
        QAccessibleInterface *field = accessible(m_form->field);
        QCOMPARE(field->role(), QAccessible::EditableText);
        // The field has no text yet, so its accessible name comes from the placeholder.
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("请输入手机号"));
        UiTestDriver::typeText(m_form->field.data(), QStringLiteral("138"));
        QCOMPARE(field->text(QAccessible::Value), QStringLiteral("138"));
        // Typing put the field into editing, so its interface reports focused and editable.
        QVERIFY(field->state().focused && field->state().editable);
        QCOMPARE(field->childCount(), 0); // its editor is not read again
        m_form->field->setSecureTextEntry(true);
        // With secure entry, the value shows one U+2022 character per character typed, three for
        // "138", instead of the digits.
        QCOMPARE(field->text(QAccessible::Value), QString(3, QChar(0x2022)));

        QAccessibleInterface *button = accessible(UiTestDriver::findButton(QStringLiteral("甲")));
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("甲"));
        QCOMPARE(button->childCount(), 0);
        // The accessibility press action runs the button's TouchUpInside handler, the same one a
        // tap or Return runs.
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(heard.last(), QStringLiteral("甲"));

        auto *picture = new Button(ButtonType::Custom, QRectF(0, 0, 30, 30));
        picture->setImage_forState(Image::imageNamed(QStringLiteral("tab_map.png")), ControlState::Normal);
        m_form->view()->addSubview(picture);
        // A button with only an image, and no title, is named from the image's file name without
        // its extension. An ImageView is named the same way.
        QCOMPARE(accessible(picture)->text(QAccessible::Name), QStringLiteral("tab_map"));
        auto *image = new ImageView(Image::imageNamed(QStringLiteral("tab_map.png")));
        m_form->view()->addSubview(image);
        QCOMPARE(accessible(image)->role(), QAccessible::Graphic);
        QCOMPARE(accessible(image)->text(QAccessible::Name), QStringLiteral("tab_map"));

        QAccessibleInterface *table = accessible(m_form->table);
        QCOMPARE(table->role(), QAccessible::List);
        QAccessibleInterface *row =
            accessible(m_form->table->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(2, 0)));
        QCOMPARE(row->role(), QAccessible::ListItem);
        // A row's name joins its text and its detail with ", ".
        QCOMPARE(row->text(QAccessible::Name), QStringLiteral("行2, 详情"));
        // The row's interface is found among the table's children, so a screen reader can walk
        // from the list to its items.
        QVERIFY(table->indexOfChild(row) >= 0);

        QAccessibleInterface *tabs = accessible(m_tabs->tabBar());
        QCOMPARE(tabs->role(), QAccessible::PageTabList);
        QCOMPARE(tabs->child(0)->role(), QAccessible::PageTab);
        QCOMPARE(tabs->child(0)->text(QAccessible::Name), QStringLiteral("一"));
        // Tab 0 was selected in init, so its item reports the selected state.
        QVERIFY(tabs->child(0)->state().selected);
        QCOMPARE(tabs->child(1)->text(QAccessible::Name), QStringLiteral("二"));
        // Child and parent links agree both ways: the second item is child 1 of the tab bar, and
        // its parent is the tab bar.
        QCOMPARE(tabs->indexOfChild(tabs->child(1)), 1);
        QCOMPARE(tabs->child(1)->parent(), tabs);

        Listener listener;
        auto *alert = new AlertView("标题", "内容", &listener, "取消", {"好"});
        alert->show();
        QAccessibleInterface *a = accessible(alert);
        // The title is the alert's name and the message is its description. Its buttons follow as
        // children, cancel first.
        QCOMPARE(a->role(), QAccessible::AlertMessage);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("标题"));
        QCOMPARE(a->text(QAccessible::Description), QStringLiteral("内容"));
        QCOMPARE(a->child(0)->role(), QAccessible::Button);
        QCOMPARE(a->child(0)->text(QAccessible::Name), QStringLiteral("取消"));
        QCOMPARE(a->child(1)->text(QAccessible::Name), QStringLiteral("好"));
        // The button's rectangle overlaps the alert's, so the reported geometry places it on the
        // alert.
        QVERIFY(a->child(1)->rect().intersects(a->rect()));
        // Pressing child 1, "好", reports index 1 to the listener.
        a->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(heard.last(), QStringLiteral("alert 1"));

        // The window's tree reaches the form's views through the tab and stack.
        QAccessibleInterface *window = accessible(UiTestDriver::window());
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Verolt"));
    }
};

VEROLT_UI_TEST_MAIN(TestKeyboard)
#include "tst_Keyboard.moc"

// The people picker as the customer meets it: the contacts of the address book with
// their numbers, a tap on a person handed to the host, cancel, and an empty book.
#include "ScreenCapture.h"
#include "UiTestDriver.h"
#include "platform/foundation/Clock.h"
#include "platform/services/PeoplePickerNavigationController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/navigation/Window.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A host screen that is also the picker's delegate. It logs each callback in heard and dismisses
// the picker itself on both pick and cancel.
class Host : public ViewController, public PeoplePickerNavigationControllerDelegate
{
public:
    QStringList heard;
    QList<Person> chosen;
    // Keeps the person for later checks, dismisses the picker, and returns false so picking ends
    // with this person.
    bool peoplePickerNavigationController_shouldContinueAfterSelectingPerson(PeoplePickerNavigationController *picker,
                                                                             const Person &person) override
    {
        heard << QStringLiteral("person");
        chosen << person;
        picker->dismissViewControllerAnimated_completion(true);
        return false;
    }
    void peoplePickerNavigationControllerDidCancel(PeoplePickerNavigationController *picker) override
    {
        heard << QStringLiteral("cancel");
        picker->dismissViewControllerAnimated_completion(true);
    }
};

// On failure, QVERIFY inside this void helper returns only from the helper; the calling test goes
// on.
void write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

class TestPeoplePicker : public QObject
{
    Q_OBJECT

    QTemporaryDir book;
    // Set by each call to present; it points at the host of the latest presentation.
    Host *host = nullptr;

    // Shows a fresh Host as the window root and presents a picker reading dir with that host as
    // delegate. It settles before returning so the presentation is complete when the test looks.
    PeoplePickerNavigationController *present(const QString &dir)
    {
        host = new Host();
        UiTestDriver::showRoot(host);
        auto *picker = new PeoplePickerNavigationController(dir);
        picker->setPeoplePickerDelegate(host);
        host->presentViewController_animated_completion(picker, true);
        UiTestDriver::settle();
        return picker;
    }

private slots:
    // The book holds one file with two cards, one with two numbers and one with none, and a broken
    // file that must not spoil the good one.
    void initTestCase()
    {
        write(book.filePath("a.vcf"), "BEGIN:VCARD\nVERSION:3.0\nFN:张伟\nTEL;TYPE=WORK:0571-8765-4321\n"
                                      "TEL;TYPE=CELL:138-0013-8000\nEND:VCARD\n"
                                      "BEGIN:VCARD\nVERSION:3.0\nFN:李娜\nEND:VCARD\n");
        write(book.filePath("broken.vcf"), "BEGIN:VCARD\nFN:坏");
    }
    // Each test runs on virtual time; cleanup switches back to real time.
    void init() { Clock::useVirtualTime(); }
    void cleanup()
    {
        // Deleting the key window removes the screen built by present, so the next test gets a new
        // window and host.
        delete Window::keyWindow();
        Clock::useRealTime();
    }

    void listsThePeopleAndHandsTheChosenOneToTheHost()
    {
        QPointer<PeoplePickerNavigationController> picker = present(book.path());
        // The title may be set on the navigation controller or on its top screen; either way it
        // must read as the book's title.
        QCOMPARE(picker->title().isEmpty() ? picker->topViewController()->title() : picker->title(), "通讯录");
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("张伟")));
        // Both numbers of one person share one line, in file order, separated by two blanks.
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("0571-8765-4321  138-0013-8000")));
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("李娜")));
        ScreenCapture::capture(picker.data(), QStringLiteral("people-picker"));

        // The order of the picker's rows is not assumed; the row of the wanted person is looked up
        // in people().
        const int row = picker->people().at(0).name == QStringLiteral("张伟") ? 0 : 1;
        QVERIFY(UiTestDriver::tapRow(picker->peopleTable(), IndexPath::indexPathForRow_inSection(row, 0)));
        UiTestDriver::settle();
        QCOMPARE(host->heard, QStringList{"person"});
        QCOMPARE(host->chosen.first().phones.size(), 2);
        QCOMPARE(host->chosen.first().phones.last().value, QStringLiteral("138-0013-8000"));
        // Dismissing from the delegate must leave nothing presented on the host.
        QVERIFY(!host->presentedViewController());
    }

    void cancelTellsTheHost()
    {
        PeoplePickerNavigationController *picker = present(book.path());
        // Cancel is the right bar button of the picker's top screen.
        BarButtonItem *cancel = picker->topViewController()->navigationItem()->rightBarButtonItem();
        QVERIFY(cancel);
        QVERIFY(UiTestDriver::tapBarButtonItem(cancel));
        UiTestDriver::settle();
        QCOMPARE(host->heard, QStringList{"cancel"});
        QVERIFY(!host->presentedViewController());
    }

    void anEmptyBookSaysSo()
    {
        QTemporaryDir empty;
        PeoplePickerNavigationController *picker = present(empty.path());
        // An empty folder gives a table with no rows and a notice in its place.
        QCOMPARE(picker->peopleTable()->numberOfRowsInSection(0), 0);
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("没有联系人")));
    }
};

VEROLT_UI_TEST_MAIN(TestPeoplePicker)
#include "tst_PeoplePickerNavigationController.moc"

/*
 * Tests UserDefaults::standardUserDefaults() inside a SandboxScope, which gives each test its own
 * library directory so the INI file starts absent. Values set through the typed setters read back
 * with their types and are written to disk at once with private permissions.
 * Sandbox::setReadErrorForTesting makes every read of the file fail with a chosen errno, showing
 * that values read earlier stand and writes leave the file alone. Paths that are not regular
 * files, hand-written INI text and resetForTesting are covered too.
 */
#include "core/LogCapture.h"
#include "core/SandboxScope.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"

#include <QSettings>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Every read of a store's file fails as when the process has no descriptor left.
struct DescriptorsUsedUp
{
    // The hook applies from construction to destruction, so the failures are confined to the
    // enclosing braces.
    DescriptorsUsedUp()
    {
        Sandbox::setReadErrorForTesting([](const QString &) { return EMFILE; });
    }
    ~DescriptorsUsedUp() { Sandbox::setReadErrorForTesting(nullptr); }
};

// QDir::System also lists FIFOs, device files and broken links, so anything at the file's path or
// set aside next to it is counted.
QStringList preferencesFiles()
{
    return QDir(Sandbox::libraryDirectory() + "Preferences")
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestUserDefaults : public QObject
{
    Q_OBJECT
private:
    UserDefaults &defaults() { return UserDefaults::standardUserDefaults(); }
    // Path of the store's INI file under the current sandbox.
    static QString iniPath() { return Sandbox::libraryDirectory() + "Preferences/verolt.ini"; }

private slots:
    // With no inherited umask, the mode checks below see exactly the permissions the store
    // chooses.
    void initTestCase() { ::umask(0); }

    void valuesKeepTheirTypes()
    {
        SandboxScope scope;
        // An absent key gives an invalid QVariant, false from boolForKey and 0 from integerForKey.
        QVERIFY(!defaults().hasValueForKey("isLoginIn"));
        QVERIFY(!defaults().objectForKey("isLoginIn").isValid());
        QCOMPARE(defaults().boolForKey("isLoginIn"), false);
        QCOMPARE(defaults().integerForKey("StatusHeight"), 0);

        defaults().setBool(true, "isLoginIn");
        defaults().setObject(qint64(20), "StatusHeight");
        defaults().setObject(QStringLiteral("中文 text"), "Name");
        QCOMPARE(defaults().objectForKey("isLoginIn").typeId(), int(QMetaType::Bool));
        QCOMPARE(defaults().boolForKey("isLoginIn"), true);
        // A qint64 comes back as LongLong, not converted to another type.
        QCOMPARE(defaults().objectForKey("StatusHeight").typeId(), int(QMetaType::LongLong));
        QCOMPARE(defaults().integerForKey("StatusHeight"), 20);
        QCOMPARE(defaults().objectForKey("Name").toString(), QStringLiteral("中文 text"));
    }

    void anyValueCountsAsPresentEvenNo()
    {
        SandboxScope scope;
        defaults().setBool(false, "FirstTimeRun");
        // Storing false still counts as a value: presence and truth are separate.
        QVERIFY(defaults().hasValueForKey("FirstTimeRun"));
        QCOMPARE(defaults().boolForKey("FirstTimeRun"), false);
        defaults().removeObjectForKey("FirstTimeRun");
        QVERIFY(!defaults().hasValueForKey("FirstTimeRun"));
        defaults().setBool(true, "FirstTimeRun");
        // Setting an invalid QVariant removes the key just as removeObjectForKey does.
        defaults().setObject(QVariant(), "FirstTimeRun");
        QVERIFY(!defaults().hasValueForKey("FirstTimeRun"));
    }

    // Whatever sits where the file belongs is never opened: the defaults start afresh
    // and what was there is kept aside.
    void pathThatIsNoRegularFile_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("FIFO") << true;
        QTest::newRow("link to /dev/zero") << false;
    }
    void pathThatIsNoRegularFile()
    {
        QFETCH(bool, fifo);
        SandboxScope scope;
        QVERIFY(QDir().mkpath(Sandbox::libraryDirectory() + "Preferences"));
        if (fifo)
            QCOMPARE(::mkfifo(QFile::encodeName(iniPath()).constData(), 0600), 0);
        else
            QVERIFY(QFile::link("/dev/zero", iniPath()));
        QCOMPARE(defaults().boolForKey("isLoginIn"), false);
        // A read moves nothing: what is there is kept aside by the next write only.
        QCOMPARE(preferencesFiles(), QStringList{"verolt.ini"});
        defaults().setBool(true, "isLoginIn");
        QCOMPARE(defaults().boolForKey("isLoginIn"), true);
        QVERIFY(QFileInfo(iniPath()).isFile());
        // The write replaced the path with a regular file and moved the old entry aside under the
        // .damaged suffix.
        QVERIFY(QFileInfo(iniPath() + ".damaged").exists());
    }

    // A file that cannot be read just now is not an empty one. Before anything was read
    // nothing is known; after, the values read last stand. Writes fail and leave the
    // file; nothing is kept aside; the log says why.
    void fileThatCannotBeReadNowIsNotEmpty()
    {
        SandboxScope scope;
        QVERIFY(QDir().mkpath(Sandbox::libraryDirectory() + "Preferences"));
        {
            // Written in its own block so QSettings flushes the file in its destructor before the
            // store reads it.
            QSettings ini(iniPath(), QSettings::IniFormat);
            ini.setValue("isLoginIn", "1");
            ini.setValue("FirstTimeRun", "0");
        }
        // Snapshot to prove below that the failed writes changed no byte.
        const std::optional<QByteArray> before = Sandbox::readFile(iniPath());
        QVERIFY(before);
        LogCapture log;
        {
            DescriptorsUsedUp exhausted;
            // With nothing read yet, lookups return nullopt rather than false.
            QCOMPARE(defaults().lookupObjectForKey("FirstTimeRun"), std::nullopt);
            QCOMPARE(defaults().lookupBoolForKey("isLoginIn"), std::nullopt);
        }
        // The read now succeeds, and its values are kept for later.
        QCOMPARE(defaults().lookupBoolForKey("isLoginIn"), std::optional<bool>(true));
        {
            DescriptorsUsedUp exhausted;
            // A failing read leaves the last values read in place, so isLoginIn stays true and
            // FirstTimeRun stays present.
            QCOMPARE(defaults().lookupBoolForKey("isLoginIn"), std::optional<bool>(true));
            QVERIFY(defaults().hasValueForKey("FirstTimeRun"));
            QVERIFY(!defaults().hasValueForKey("Other"));
            defaults().setBool(false, "isLoginIn");
            defaults().removeObjectForKey("FirstTimeRun");
        }
        // The writes made during the failure left the file unchanged, and nothing was set aside.
        QCOMPARE(Sandbox::readFile(iniPath()), before);
        QCOMPARE(preferencesFiles(), QStringList{"verolt.ini"});
        QVERIFY(defaults().boolForKey("isLoginIn"));
        QVERIFY(defaults().hasValueForKey("FirstTimeRun"));
        // The log carries the errno text for EMFILE.
        QVERIFY2(!log.lines().filter("Too many open files").isEmpty(), qPrintable(log.lines().join('\n')));
    }

    void writtenAtOnceToAPrivateFileInTheSandbox()
    {
        SandboxScope scope;
        defaults().setBool(true, "isLoginIn");
        QVERIFY(QFile::exists(iniPath()));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(iniPath()).constData(), &st), 0);
        // The file is private to the owner (0600), and so is its directory (0700).
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QCOMPARE(::stat(QFile::encodeName(Sandbox::libraryDirectory() + "Preferences").constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
        // Another reader of the file (the next run) sees it without any flush.
        QVERIFY(QSettings(iniPath(), QSettings::IniFormat).contains("isLoginIn"));
    }

    void handWrittenValuesReadByThePhonesRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<qint64>("asInteger");
        QTest::newRow("1") << "1" << true << qint64(1);
        QTest::newRow("0") << "0" << false << qint64(0);
        QTest::newRow("YES") << "YES" << true << qint64(0);
        QTest::newRow("true") << "true" << true << qint64(0);
        QTest::newRow("20px") << "20px" << true << qint64(20);
        QTest::newRow("no") << "no" << false << qint64(0);
    }
    void handWrittenValuesReadByThePhonesRules()
    {
        QFETCH(QString, text);
        QFETCH(bool, asBool);
        QFETCH(qint64, asInteger);
        SandboxScope scope;
        // The INI text is then written behind the store's back with QSettings.
        defaults().synchronize();
        {
            QSettings ini(iniPath(), QSettings::IniFormat);
            ini.setValue("k", text);
        }
        // The getters parse the stored text: "20px" reads as true and as the integer 20, "YES" as
        // true but integer 0, and "no" as false and 0.
        QCOMPARE(defaults().boolForKey("k"), asBool);
        QCOMPARE(defaults().integerForKey("k"), asInteger);
    }

    void resetForgetsEverything()
    {
        SandboxScope scope;
        defaults().setBool(true, "isLoginIn");
        // Clears the values in memory and deletes the file.
        defaults().resetForTesting();
        QVERIFY(!defaults().hasValueForKey("isLoginIn"));
        QVERIFY(!QFile::exists(iniPath()));
    }
};

QTEST_GUILESS_MAIN(TestUserDefaults)
#include "tst_UserDefaults.moc"

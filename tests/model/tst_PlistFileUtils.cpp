// The address history file: save, replace, remove, and what a missing or foreign
// file does.
#include "model/PlistFileUtils.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"

#include "core/LogCapture.h"

#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One history entry as the file holds it: an address and its location text under fixed keys.
QVariantMap entry(const QString &address, const QString &location)
{
    return {{QStringLiteral("address"), address}, {QStringLiteral("location"), location}};
}

const QString kWensan = QStringLiteral("文三路100号");

// The history as the previous build wrote it: texts went into the XML as they came,
// with only &, < and > escaped, so control characters and U+FFFE stood there raw.
QByteArray historyOfThePreviousBuild()
{
    // Builds the file by hand with a property list prologue, so the reader meets raw characters
    // that no current save would write.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n<dict>\n";
    const auto add = [&xml](const QByteArray &address) {
        // The address serves as both the key and the address value, while the location is the same
        // for all four entries.
        xml += "\t<key>" + address + "</key>\n\t<dict>\n\t\t<key>address</key>\n\t\t<string>" + address
               + "</string>\n\t\t<key>location</key>\n\t\t<string>30.274100,120.155100</string>\n\t</dict>\n";
    };
    add("西湖");
    add("文三路\x01\x1f"
        "100号\x0b");
    // The NUL is appended as a char because a string literal would end the byte array at it.
    add(QByteArray("黄龙") + '\0' + "体育中心");
    add("延安路\xef\xbf\xbe\xef\xbf\xbf");
    return xml + "</dict>\n</plist>\n";
}

} // namespace

class TestPlistFileUtils : public QObject
{
    Q_OBJECT

private slots:
    // Removes the history and the folder holding it, including any .damaged copies, so a save must
    // also create the folder.
    void init()
    {
        const QString path = PlistFileUtils::getFilePath();
        Sandbox::removeFile(path);
        QDir(QFileInfo(path).path()).removeRecursively();
    }

    void pathIsTestPlistInDocuments()
    {
        // The history lives under the sandbox's documents folder, not the temporary one used for
        // the session record.
        QCOMPARE(PlistFileUtils::getFilePath(), Sandbox::documentsDirectory() + QStringLiteral("test.plist"));
    }

    void saveIntoMissingFileMakesOneEntry()
    {
        // A missing file is no data, not an empty dictionary.
        QVERIFY(!PlistFileUtils::getData().has_value());
        QVERIFY(PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(kWensan, "30.274100,120.155100"),
                                                                           kWensan));
        const std::optional<QVariantMap> data = PlistFileUtils::getData();
        QVERIFY(data.has_value());
        QCOMPARE(data->keys(), QStringList{kWensan});
        QCOMPARE(data->value(kWensan).toMap(), entry(kWensan, "30.274100,120.155100"));
        const QFile::Permissions p = QFile::permissions(PlistFileUtils::getFilePath());
        // The file is made readable and writable by its owner only.
        QCOMPARE(p & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
    }

    void secondSaveUnderTheSameAddressReplacesTheFirst()
    {
        PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(kWensan, "1.000000,2.000000"), kWensan);
        PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry("西湖", "3.000000,4.000000"), "西湖");
        PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(kWensan, "5.000000,6.000000"), kWensan);
        const QVariantMap data = PlistFileUtils::getData().value();
        // Entries are keyed by address, so the third save replaces the first and leaves two
        // entries, with the latest location.
        QCOMPARE(data.size(), 2);
        QCOMPARE(data.value(kWensan).toMap().value("location").toString(), QStringLiteral("5.000000,6.000000"));
    }

    void absentValueRemovesTheKey()
    {
        PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(kWensan, "1.000000,2.000000"), kWensan);
        // An invalid value removes the key and still counts as a successful save; the file stays,
        // holding an empty dictionary.
        QVERIFY(PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(QVariant(), kWensan));
        QVERIFY(PlistFileUtils::getData().value().isEmpty());
    }

    void removeFromMissingFileMakesNoFile()
    {
        PlistFileUtils::removeBookWithKey(kWensan);
        // Removing from a missing history must not create the file.
        QVERIFY(!Sandbox::fileExists(PlistFileUtils::getFilePath()));
    }

    void removeKeepsTheOtherEntries()
    {
        PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(kWensan, "1.000000,2.000000"), kWensan);
        PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry("西湖", "3.000000,4.000000"), "西湖");
        PlistFileUtils::removeBookWithKey(kWensan);
        // Removing a key that is not there changes nothing.
        PlistFileUtils::removeBookWithKey(QStringLiteral("nowhere"));
        const QVariantMap data = PlistFileUtils::getData().value();
        QCOMPARE(data.keys(), QStringList{QStringLiteral("西湖")});
    }

    void foreignFileReadsAsNoneAndIsReplacedBySave_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Rows cover text that is not XML, a property list whose root is an array, and a
        // dictionary cut off after 60 bytes.
        QTest::newRow("not xml") << QByteArray("address=somewhere");
        QTest::newRow("array plist") << PropertyList::xmlDataWithObject(QVariantList{QStringLiteral("a")});
        QTest::newRow("cut off") << PropertyList::xmlDataWithObject(QVariantMap{{"k", "v"}}).left(60);
    }

    void foreignFileReadsAsNoneAndIsReplacedBySave()
    {
        QFETCH(QByteArray, content);
        QVERIFY(Sandbox::writeFileAtomically(PlistFileUtils::getFilePath(), content));
        QVERIFY(!PlistFileUtils::getData().has_value());
        PlistFileUtils::removeBookWithKey(kWensan);
        // Removal from an unreadable file is skipped, leaving its bytes untouched.
        QCOMPARE(Sandbox::readFile(PlistFileUtils::getFilePath()).value(), content);

        QVERIFY(
            PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(kWensan, "1.000000,2.000000"), kWensan));
        QCOMPARE(PlistFileUtils::getData().value().size(), 1);
        // What could not be read may still be rescued: it is kept, never written over.
        QCOMPARE(Sandbox::readFile(PlistFileUtils::getFilePath() + ".damaged").value(), content);
        QVERIFY(PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry("西湖", "1.000000,2.000000"), "西湖"));
        QCOMPARE(PlistFileUtils::getData().value().size(), 2);
        // Once the file is valid again the next save finds nothing to keep aside, so no second
        // damaged copy appears.
        QVERIFY(!QFileInfo::exists(PlistFileUtils::getFilePath() + ".damaged-2"));
    }

    // A place-search result may carry any text: one odd address must neither spoil the
    // file for the others nor escape removal.
    void oddAddressesKeepTheHistoryWhole_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("control character") << QStringLiteral("文三路\u0001100号");
        QTest::newRow("U+FFFE") << QStringLiteral("文三路\uFFFE100号");
        QTest::newRow("CR LF") << QStringLiteral("文三路\r\n100号");
        QTest::newRow("lone CR") << QStringLiteral("文三路\r");
        QTest::newRow("lone high surrogate") << QStringLiteral("文三路") + QChar(0xD800) + QStringLiteral("号");
        QTest::newRow("lone low surrogate") << QChar(0xDC00) + QStringLiteral("号");
        QTest::newRow("markup") << QStringLiteral("<a>&amp;\t]]>");
        QTest::newRow("emoji") << QStringLiteral("西湖\U0001F600");
    }
    void oddAddressesKeepTheHistoryWhole()
    {
        QFETCH(QString, address);
        // Twelve ordinary entries come first, so a fault caused by the odd address would show as
        // lost neighbours.
        for (int i = 0; i < 12; ++i) {
            const QString other = QStringLiteral("文三路%1号").arg(i);
            QVERIFY(
                PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(other, "1.000000,2.000000"), other));
        }
        QVERIFY(
            PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(address, "1.000000,2.000000"), address));
        QVERIFY(
            PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(address, "3.000000,4.000000"), address));
        const QVariantMap data = PlistFileUtils::getData().value();
        // Twelve others plus the odd address once: its second save replaced its first.
        QCOMPARE(data.size(), 13);
        // storableText gives the form the address takes once stored; both the key and the address
        // value are in that form.
        const QString stored = PropertyList::storableText(address);
        QVERIFY(data.contains(stored));
        QCOMPARE(data.value(stored).toMap().value("location").toString(), QStringLiteral("3.000000,4.000000"));
        QCOMPARE(data.value(stored).toMap().value("address").toString(), stored);

        // Removal by the text as the caller has it, and by the key as it was read back.
        PlistFileUtils::removeBookWithKey(address);
        // Removal by the caller's text must find the stored key, so removal converts the key the
        // same way.
        QCOMPARE(PlistFileUtils::getData().value().size(), 12);
        QVERIFY(
            PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(address, "1.000000,2.000000"), address));
        PlistFileUtils::removeBookWithKey(stored);
        QCOMPARE(PlistFileUtils::getData().value().size(), 12);
    }

    // Whatever sits at the path, a read neither blocks nor runs on, and a save keeps it aside.
    void pathThatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        // A link to /dev/zero would give endless bytes, and the last row is one byte over
        // Sandbox::MaxFileBytes.
        QTest::newRow("link to /dev/zero") << QStringLiteral("zero");
        QTest::newRow("directory") << QStringLiteral("dir");
        QTest::newRow("too large") << QStringLiteral("large");
    }
    void pathThatIsNoRegularFile()
    {
        QFETCH(QString, kind);
        const QString path = PlistFileUtils::getFilePath();
        const QByteArray native = QFile::encodeName(path);
        if (kind == "fifo")
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        else if (kind == "zero")
            QVERIFY(QFile::link("/dev/zero", path));
        else if (kind == "dir")
            QVERIFY(QDir().mkdir(path));
        else
            QVERIFY(Sandbox::writeFileAtomically(path, QByteArray(Sandbox::MaxFileBytes + 1, ' ')));

        // Whatever the kind, the read gives no data and returns.
        QVERIFY(!PlistFileUtils::getData().has_value());
        PlistFileUtils::removeBookWithKey(kWensan);
        QVERIFY(
            PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(kWensan, "1.000000,2.000000"), kWensan));
        // The save succeeds after the failed read and leaves only the new entry.
        QCOMPARE(PlistFileUtils::getData().value().keys(), QStringList{kWensan});
        // Whatever sat at the path is moved to .damaged; isSymLink lets the moved link itself
        // count.
        QVERIFY(QFileInfo::exists(path + ".damaged") || QFileInfo(path + ".damaged").isSymLink());
    }

    // What the previous build wrote reads whole: the characters XML cannot carry are
    // dropped, as the writer now drops them; the next save keeps every address.
    void historyOfThePreviousBuildReadsWhole()
    {
        QVERIFY(Sandbox::writeFileAtomically(PlistFileUtils::getFilePath(), historyOfThePreviousBuild()));
        // Keys are listed in the map's sorted order, each with the dropped characters gone.
        const QStringList addresses = {"延安路", "文三路100号", "西湖", "黄龙体育中心"};
        const std::optional<QVariantMap> read = PlistFileUtils::getData();
        QVERIFY(read);
        QCOMPARE(QStringList(read->keys()), addresses);
        QCOMPARE(read->value("文三路100号").toMap().value("address").toString(), QStringLiteral("文三路100号"));

        QVERIFY(
            PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry("龙井路", "1.000000,2.000000"), "龙井路"));
        // The earlier entries survive the next save, which adds one.
        QCOMPARE(PlistFileUtils::getData()->size(), addresses.size() + 1);
        // The removal key still carries a character XML cannot hold; it is dropped the same way,
        // so the key finds the entry stored as 延安路.
        PlistFileUtils::removeBookWithKey(QStringLiteral("延安路\uFFFE"));
        QCOMPARE(PlistFileUtils::getData()->size(), addresses.size());
        // The old file could be read, so nothing was kept aside.
        QVERIFY(!QFileInfo::exists(PlistFileUtils::getFilePath() + ".damaged"));
    }

    // A history that cannot be read just now is not an empty one: the screen keeps the
    // addresses read last, and neither a save nor a removal writes over the file.
    void historyThatCannotBeReadNowIsKept()
    {
        PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(kWensan, "1.000000,2.000000"), kWensan);
        PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry("西湖", "3.000000,4.000000"), "西湖");
        const std::optional<QByteArray> before = Sandbox::readFile(PlistFileUtils::getFilePath());
        LogCapture log;
        // Every read now fails with EMFILE until the hook is cleared.
        Sandbox::setReadErrorForTesting([](const QString &) { return EMFILE; });
        const std::optional<QVariantMap> during = PlistFileUtils::getData();
        const bool saved =
            PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry("黄龙", "5.000000,6.000000"), "黄龙");
        PlistFileUtils::removeBookWithKey(kWensan);
        // Cleared before any check, so a failed check does not leave reads failing for later
        // tests.
        Sandbox::setReadErrorForTesting(nullptr);

        // The save reports failure, while the read still gave the two addresses known from before
        // the error.
        QVERIFY(!saved);
        QVERIFY(during);
        QCOMPARE(during->size(), 2);
        QCOMPARE(Sandbox::readFile(PlistFileUtils::getFilePath()), before);
        QVERIFY(!QFileInfo::exists(PlistFileUtils::getFilePath() + ".damaged"));
        // The log must carry the system's text for EMFILE.
        QVERIFY(!log.lines().filter("Too many open files").isEmpty());
    }

    void valueAPropertyListCannotHoldFailsAndKeepsTheFile()
    {
        PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(kWensan, "1.000000,2.000000"), kWensan);
        const QByteArray before = Sandbox::readFile(PlistFileUtils::getFilePath()).value();
        // A point cannot be written to a property list, so the save fails and the file keeps its
        // earlier bytes.
        QVERIFY(!PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(QVariant::fromValue(QPointF(1, 2)), "bad"));
        QCOMPARE(Sandbox::readFile(PlistFileUtils::getFilePath()).value(), before);
    }
};

QTEST_GUILESS_MAIN(TestPlistFileUtils)
#include "tst_PlistFileUtils.moc"

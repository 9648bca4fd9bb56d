// The session record file: what goes in comes out, a damaged file is no record, the
// file is private, and writers on two threads never leave a torn record.
#include "core/LogCapture.h"
#include "core/TestFixtures.h"
#include "model/Persistency.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"

#include <QFile>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <system_error>

namespace {

// Sets every field, with texts, a 40 x 40 transparent picture crossed by a black diagonal and a
// sign-in time with milliseconds in UTC, so a round trip can check each kind of value.
UserInfo fullRecord()
{
    UserInfo info;
    info.setUClientId(QStringLiteral("C1001"));
    info.setUName(QStringLiteral("张三"));
    info.setUProtocol(QStringLiteral("9f2c7a"));
    info.setUSex(QStringLiteral("男"));
    info.setUTel(TestFixtures::kTel);
    info.setUVer(QStringLiteral("3.15"));
    QImage code(40, 40, QImage::Format_ARGB32);
    code.fill(Qt::transparent);
    for (int i = 0; i < 40; ++i)
        code.setPixelColor(i, i, Qt::black);
    info.setUCodeImg(code);
    info.setUSignTime(QDateTime(QDate(2026, 3, 4), QTime(21, 30, 15, 250), Qt::UTC));
    return info;
}

// What sign-out stores: texts emptied, picture and sign-in time gone.
UserInfo signedOutRecord()
{
    UserInfo info;
    // Each of the six text setters is called through a member pointer with an empty, non-null
    // string; picture and time are never set.
    for (auto setter : {&UserInfo::setUClientId, &UserInfo::setUName, &UserInfo::setUProtocol, &UserInfo::setUSex,
                        &UserInfo::setUTel, &UserInfo::setUVer})
        (info.*setter)(QStringLiteral(""));
    return info;
}

} // namespace

class TestPersistency : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts with neither the record nor a kept-aside damaged copy, since several tests
    // check that a .damaged file does or does not appear.
    void init()
    {
        Sandbox::removeFile(Persistency::recordFilePath());
        Sandbox::removeFile(Persistency::recordFilePath() + ".damaged");
    }

    void pathIsInTheSandboxTemporaryDirectory()
    {
        QCOMPARE(Persistency::recordFilePath(), Sandbox::temporaryDirectory() + QStringLiteral("UserInfo.txt"));
        // The record must not sit in the shared system temporary folder under its own name.
        QVERIFY(!Persistency::recordFilePath().startsWith(QDir::tempPath() + "/UserInfo"));
    }

    void noFileIsNoRecord() { QVERIFY(!Persistency().incodeUserInfo().has_value()); }

    void fullRecordRoundTrips()
    {
        const UserInfo in = fullRecord();
        Persistency().decodeUserInfo(in);
        const std::optional<UserInfo> out = Persistency().incodeUserInfo();
        QVERIFY(out.has_value());
        QCOMPARE(out->uClientId(), in.uClientId());
        QCOMPARE(out->uName(), in.uName());
        QCOMPARE(out->uProtocol(), in.uProtocol());
        QCOMPARE(out->uSex(), in.uSex());
        QCOMPARE(out->uTel(), in.uTel());
        QCOMPARE(out->uVer(), in.uVer());
        QCOMPARE(out->uSignTime(), in.uSignTime());
        QCOMPARE(out->uCodeImg().size(), in.uCodeImg().size());
        // (5, 5) lies on the diagonal and (5, 6) beside it, so this checks that both the drawn
        // pixels and the transparency survive.
        QCOMPARE(out->uCodeImg().pixelColor(5, 5), QColor(Qt::black));
        QCOMPARE(out->uCodeImg().pixelColor(5, 6).alpha(), 0);
    }

    // The record outlives the build that wrote it: an update must find the customer
    // still signed in, so each field stays under its own key.
    void eachFieldKeepsItsKeyInTheFile()
    {
        const UserInfo in = fullRecord();
        const QVariantMap written{
            {QStringLiteral("ClientId"), in.uClientId()}, {QStringLiteral("Name"), in.uName()},
            {QStringLiteral("Protocol"), in.uProtocol()}, {QStringLiteral("Sex"), in.uSex()},
            {QStringLiteral("Tel"), in.uTel()},           {QStringLiteral("Ver"), in.uVer()},
            {QStringLiteral("Image"), in.uCodeImg()},     {QStringLiteral("SignTime"), in.uSignTime()}};

        Persistency().decodeUserInfo(in);
        const std::optional<QByteArray> file = Sandbox::readFile(Persistency::recordFilePath());
        QVERIFY(file);
        const std::optional<QVariantMap> stored = KeyedArchive::unarchiveValuesWithData(*file);
        QVERIFY(stored);
        // The stored keys must be exactly the eight written, no more and no fewer; the picture is
        // left out of the value check and tested by a pixel below.
        QCOMPARE(stored->keys(), written.keys());
        for (const QString &key : written.keys()) {
            if (key != QLatin1String("Image"))
                QCOMPARE(stored->value(key), written.value(key));
        }

        // A file an earlier build wrote reads whole.
        QVERIFY(
            Sandbox::writeFileAtomically(Persistency::recordFilePath(), KeyedArchive::archivedDataWithValues(written)));
        // The file now holds an archive the test made itself from plain values, as an older writer
        // would have, and reading it must fill every field.
        const std::optional<UserInfo> out = Persistency().incodeUserInfo();
        QVERIFY(out);
        QCOMPARE(QStringList({out->uClientId(), out->uName(), out->uProtocol(), out->uSex(), out->uTel(), out->uVer()}),
                 QStringList({in.uClientId(), in.uName(), in.uProtocol(), in.uSex(), in.uTel(), in.uVer()}));
        QCOMPARE(out->uSignTime(), in.uSignTime());
        QCOMPARE(out->uCodeImg().pixelColor(5, 5), QColor(Qt::black));
    }

    // Empty texts stay texts; absent fields stay absent: the session check tells them apart.
    void signedOutRecordKeepsEmptyTextsAndAbsentFields()
    {
        Persistency().decodeUserInfo(fullRecord());
        Persistency().decodeUserInfo(signedOutRecord());
        const std::optional<UserInfo> out = Persistency().incodeUserInfo();
        QVERIFY(out.has_value());
        for (const QString &text :
             {out->uClientId(), out->uName(), out->uProtocol(), out->uSex(), out->uTel(), out->uVer()}) {
            // Each text must come back empty but not null: the sign-out record is told apart from
            // a record that never had the field.
            QVERIFY(!text.isNull());
            QVERIFY(text.isEmpty());
        }
        QVERIFY(out->uCodeImg().isNull());
        QVERIFY(!out->uSignTime().isValid());
    }

    void emptyRecordHasAbsentFields()
    {
        Persistency().decodeUserInfo(UserInfo());
        const std::optional<UserInfo> out = Persistency().incodeUserInfo();
        QVERIFY(out.has_value());
        // A default record stores nothing for its texts, so they read back null rather than empty.
        QVERIFY(out->uTel().isNull());
        QVERIFY(out->uProtocol().isNull());
        QVERIFY(!out->uSignTime().isValid());
    }

    void damagedOrForeignFileIsNoRecord_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("clientTel=13800000000\n");
        QTest::newRow("binary") << QByteArray("\x00\xff\x10\x80garbage", 12);
        const QByteArray good = KeyedArchive::archivedDataWithValues({{QStringLiteral("Tel"), TestFixtures::kTel}});
        // Half of a real archive that held one field.
        QTest::newRow("truncated archive") << good.left(good.size() / 2);
    }

    void damagedOrForeignFileIsNoRecord()
    {
        QFETCH(QByteArray, content);
        QVERIFY(Sandbox::writeFileAtomically(Persistency::recordFilePath(), content));
        // Unreadable content reads as no record rather than as a record with empty fields.
        QVERIFY(!Persistency().incodeUserInfo().has_value());
        // The next sign-in writes a new record; the old file is kept, not written over.
        Persistency().decodeUserInfo(fullRecord());
        QCOMPARE(Persistency().incodeUserInfo()->uTel(), fullRecord().uTel());
        // The damaged bytes are moved aside under .damaged unchanged before the new record is
        // written.
        QCOMPARE(Sandbox::readFile(Persistency::recordFilePath() + ".damaged"), std::optional<QByteArray>(content));
    }

    // A FIFO at the record's path neither blocks a read nor stops the next record.
    void pathThatIsNoRegularFileIsNoRecord()
    {
        QCOMPARE(::mkfifo(QFile::encodeName(Persistency::recordFilePath()).constData(), 0600), 0);
        QVERIFY(!Persistency().incodeUserInfo().has_value());
        // The update sees no record, stores a full one and returns true to have it written; the
        // FIFO itself ends up kept aside as .damaged.
        Persistency().updateUserInfo([](std::optional<UserInfo> &r) {
            r = fullRecord();
            return true;
        });
        QCOMPARE(Persistency().incodeUserInfo()->uProtocol(), fullRecord().uProtocol());
        QVERIFY(QFileInfo(Persistency::recordFilePath() + ".damaged").exists());
    }

    // A record file that cannot be read just now (descriptors used up, an I/O error) is
    // still the customer's: neither kept aside nor written over, by a full write or an
    // update, and the record read last stands for the running app.
    void recordThatCannotBeReadNowIsKeptAndTheLastReadStands_data()
    {
        QTest::addColumn<int>("error");
        QTest::newRow("EMFILE") << EMFILE;
        QTest::newRow("ENFILE") << ENFILE;
        QTest::newRow("ENOMEM") << ENOMEM;
        QTest::newRow("EIO") << EIO;
        QTest::newRow("EACCES") << EACCES;
        QTest::newRow("EAGAIN") << EAGAIN;
    }
    void recordThatCannotBeReadNowIsKeptAndTheLastReadStands()
    {
        QFETCH(int, error);
        // Writes the full record before the read hook is set, so the file holds known bytes to
        // compare against afterwards.
        Persistency().decodeUserInfo(fullRecord());
        const std::optional<QByteArray> before = Sandbox::readFile(Persistency::recordFilePath());
        LogCapture log;
        // From here every read through the sandbox fails with the row's errno, for reads, full
        // writes and updates alike, until the hook is cleared.
        Sandbox::setReadErrorForTesting([error](const QString &) { return error; });
        // Each call uses a new Persistency, yet the read is expected to give the full record
        // written above, so the last known record is held beyond a single instance.
        const std::optional<UserInfo> during = Persistency().incodeUserInfo();
        Persistency().decodeUserInfo(signedOutRecord());
        std::optional<UserInfo> seen;
        Persistency().updateUserInfo([&](std::optional<UserInfo> &record) {
            seen = record;
            record = UserInfo();
            return true;
        });
        // The hook is cleared before any check, so a failing check cannot leave later tests with
        // reads that fail.
        Sandbox::setReadErrorForTesting(nullptr);

        QVERIFY(during && seen);
        QCOMPARE(during->uProtocol(), fullRecord().uProtocol());
        QCOMPARE(seen->uTel(), fullRecord().uTel());
        QCOMPARE(Sandbox::readFile(Persistency::recordFilePath()), before);
        QVERIFY(!QFileInfo::exists(Persistency::recordFilePath() + ".damaged"));
        // The system's message for the row's errno, as std::generic_category gives it.
        const QString cause = QString::fromStdString(std::generic_category().message(error));
        // At least one log line per operation that hit the error: the read, the refused write and
        // the refused update.
        QVERIFY2(log.lines().filter(cause).size() >= 3, qPrintable(log.lines().join('\n')));
        // Both the full write and the update are refused and logged, leaving the file byte for
        // byte as before.
        QCOMPARE(log.lines().filter("the record could not be written").size(), 2);
    }

    void valueOfTheWrongKindReadsAsAbsent()
    {
        // Tel is stored as a 64-bit integer instead of text; only that field is dropped while
        // Protocol still reads.
        const QByteArray archive = KeyedArchive::archivedDataWithValues(
            {{QStringLiteral("Tel"), 13800000000LL}, {QStringLiteral("Protocol"), QStringLiteral("tok")}});
        QVERIFY(Sandbox::writeFileAtomically(Persistency::recordFilePath(), archive));
        const std::optional<UserInfo> out = Persistency().incodeUserInfo();
        QVERIFY(out.has_value());
        QVERIFY(out->uTel().isNull());
        QCOMPARE(out->uProtocol(), QStringLiteral("tok"));
    }

    void fileIsPrivateToTheUser()
    {
        Persistency().decodeUserInfo(fullRecord());
        const QFile::Permissions p = QFile::permissions(Persistency::recordFilePath());
        QCOMPARE(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        QVERIFY(p & QFile::ReadOwner);
        const QFile::Permissions dir = QFile::permissions(Sandbox::temporaryDirectory());
        // The folder holding the record must not be listable or enterable by group or others
        // either.
        QCOMPARE(dir & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
    }

    // A write that cannot happen leaves the old record and says so in the log.
    void failedWriteIsLoggedAndKeepsTheOldRecord()
    {
        Persistency().decodeUserInfo(fullRecord());
        // Whatever the user's rights, a plain file where the record's folder should be stops the write.
        const QString tmpDir = Sandbox::temporaryDirectory();
        // chopped(1) drops the folder path's trailing slash, so the folder is renamed aside and an
        // empty plain file is made in its place.
        QVERIFY(QFile::rename(tmpDir, tmpDir.chopped(1) + ".away"));
        QVERIFY(QFile(tmpDir.chopped(1)).open(QIODevice::WriteOnly));
        LogCapture log;
        Persistency().decodeUserInfo(signedOutRecord());
        Persistency().updateUserInfo([](std::optional<UserInfo> &r) {
            r = UserInfo();
            return true;
        });
        // The folder is put back before the checks, so a failing check does not leave the sandbox
        // broken for later tests.
        QVERIFY(QFile::remove(tmpDir.chopped(1)));
        QVERIFY(QFile::rename(tmpDir.chopped(1) + ".away", tmpDir.chopped(1)));
        // One log line for the full write and one for the update.
        QCOMPARE(log.lines().filter(QStringLiteral("the record could not be written")).size(), 2);
        QCOMPARE(Persistency().incodeUserInfo()->uProtocol(), fullRecord().uProtocol());
    }

    // Two writers with different records and a reader: every read is one whole record.
    void concurrentWritersNeverTearARecord()
    {
        // The two records differ in phone, name, sign-in time and picture, so any mix of them
        // fails both checks below.
        UserInfo a = fullRecord();
        UserInfo b = signedOutRecord();
        b.setUTel(QStringLiteral("13900000000"));
        b.setUName(QStringLiteral("李四"));
        Persistency().decodeUserInfo(a);

        std::atomic<bool> stop{false};
        auto writer = [&stop](const UserInfo &record) {
            // The record is copied into the thread, while stop is shared by reference so a failing
            // reader can end both loops early.
            return QThread::create([&stop, record] {
                Persistency p;
                for (int i = 0; i < 100 && !stop; ++i)
                    p.decodeUserInfo(record);
            });
        };
        std::unique_ptr<QThread> first(writer(a));
        std::unique_ptr<QThread> second(writer(b));
        first->start();
        second->start();

        int reads = 0;
        Persistency reader;
        // Reads run as long as either writer is busy; each must equal one record whole in every
        // compared field.
        while (!first->isFinished() || !second->isFinished()) {
            const std::optional<UserInfo> out = reader.incodeUserInfo();
            QVERIFY(out.has_value());
            const bool isA = out->uTel() == a.uTel() && out->uName() == a.uName() && out->uSignTime() == a.uSignTime()
                             && !out->uCodeImg().isNull();
            const bool isB = out->uTel() == b.uTel() && out->uName() == b.uName() && !out->uSignTime().isValid()
                             && out->uCodeImg().isNull();
            if (!isA && !isB) {
                // The writers are stopped and joined before failing, since they use stop, which
                // lives on this function's stack.
                stop = true;
                first->wait();
                second->wait();
                QFAIL("a read saw a mixed or torn record");
            }
            ++reads;
        }
        first->wait();
        second->wait();
        QVERIFY(reads > 0);
        QVERIFY(Persistency().incodeUserInfo().has_value());
    }

    // Updates from two threads each read, change and store the record as one step: no
    // change is lost to another writer's older copy.
    void updatesOnTwoThreadsLoseNothing()
    {
        UserInfo start = fullRecord();
        start.setUVer(QStringLiteral("0"));
        // Ver starts at 0 and each of two threads adds one 40 times, so 80 results only if no
        // increment is lost to an interleaved read and write.
        Persistency().decodeUserInfo(start);
        const auto bump = [] {
            for (int i = 0; i < 40; ++i)
                Persistency().updateUserInfo([](std::optional<UserInfo> &record) {
                    record->setUVer(QString::number(record->uVer().toInt() + 1));
                    return true;
                });
        };
        QThread *other = QThread::create(bump);
        other->start();
        bump();
        other->wait();
        delete other;
        // Tel is checked too, so an update must keep the fields it did not touch.
        QCOMPARE(Persistency().incodeUserInfo()->uVer(), QStringLiteral("80"));
        QCOMPARE(Persistency().incodeUserInfo()->uTel(), fullRecord().uTel());
    }

    void updateThatDeclinesOrFindsNoRecordWritesNothing()
    {
        // With no file the callback gets an empty optional and returns false, so no file may be
        // created.
        Persistency().updateUserInfo([](std::optional<UserInfo> &record) {
            return record.has_value(); // nothing stored yet
        });
        QVERIFY(!QFile::exists(Persistency::recordFilePath()));
        Persistency().decodeUserInfo(fullRecord());
        // A callback that changes the record but returns false must leave the stored record
        // unchanged.
        Persistency().updateUserInfo([](std::optional<UserInfo> &record) {
            record->setUName(QStringLiteral("李四"));
            return false;
        });
        QCOMPARE(Persistency().incodeUserInfo()->uName(), fullRecord().uName());
    }
};

QTEST_MAIN(TestPersistency)
#include "tst_Persistency.moc"

// The three stores together on a hostile machine: descriptors used up for real while
// every store operation runs, and a hundred starts that each find the file damaged.
#include "core/SandboxScope.h"
#include "core/TestFixtures.h"
#include "model/Persistency.h"
#include "model/PlistFileUtils.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"

#include <QDirIterator>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The process's descriptors used up for real: the limit lowered and every number
// below it taken, so that any open fails with EMFILE until the scope ends.
class DescriptorsUsedUp
{
public:
    DescriptorsUsedUp()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit low = m_saved;
        low.rlim_cur = 64;
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0)) >= 0;)
            m_taken.push_back(fd);
        m_error = errno;
    }
    ~DescriptorsUsedUp()
    {
        for (int fd : m_taken)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    DescriptorsUsedUp(const DescriptorsUsedUp &) = delete;
    DescriptorsUsedUp &operator=(const DescriptorsUsedUp &) = delete;

    bool holds() const { return m_error == EMFILE; }

private:
    rlimit m_saved{};
    std::vector<int> m_taken;
    int m_error = 0;
};

// Every entry under the root with its content: a rename or a write shows here.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        found.insert(path.mid(root.size()), Sandbox::readFile(path).value_or("(not a file)"));
    }
    return found;
}

QVariantMap entry(const QString &address)
{
    return {{QStringLiteral("address"), address}, {QStringLiteral("location"), QStringLiteral("1.000000,2.000000")}};
}

UserInfo signedInRecord(const QString &tel)
{
    UserInfo info;
    info.setUTel(tel);
    info.setUProtocol(QStringLiteral("tok"));
    info.setUSignTime(QDateTime(QDate(2026, 5, 1), QTime(21, 30), Qt::UTC));
    return info;
}

const QStringList kAddresses = {QStringLiteral("文三路100号"), QStringLiteral("西湖"), QStringLiteral("黄龙体育中心")};

int damagedCopies(const QString &path)
{
    const QFileInfo store(path);
    return QDir(store.path())
        .entryList({store.fileName() + ".damaged*"}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

} // namespace

class TestStoreFiles : public QObject
{
    Q_OBJECT

private slots:
    // A signed-in customer with a history; then no descriptor is left while the app
    // reads and writes every store. Nothing is renamed or written, and once descriptors
    // return the customer is signed in with the whole history. A process that had read
    // the stores goes on with what it read; one that had not decides nothing.
    void descriptorsUsedUpDuringEveryStoreOperation_data()
    {
        QTest::addColumn<bool>("readBefore");
        QTest::newRow("after the stores were read") << true;
        QTest::newRow("at a start") << false;
    }
    void descriptorsUsedUpDuringEveryStoreOperation()
    {
        QFETCH(bool, readBefore);
        UserDefaults &defaults = UserDefaults::standardUserDefaults();
        SandboxScope written;
        defaults.setBool(true, QStringLiteral("isLoginIn"));
        defaults.setBool(false, QStringLiteral("FirstTimeRun"));
        Persistency().decodeUserInfo(signedInRecord(TestFixtures::kTel));
        for (const QString &address : kAddresses)
            QVERIFY(PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(address), address));
        // A start: the same files in a place this process has never read.
        std::optional<SandboxScope> started;
        if (!readBefore) {
            const QMap<QString, QByteArray> files = snapshot(written.path());
            started.emplace();
            for (auto it = files.cbegin(); it != files.cend(); ++it) {
                if (it.value() != "(not a file)")
                    QVERIFY(Sandbox::writeFileAtomically(started->path() + it.key(), it.value()));
                else
                    QVERIFY(QDir().mkpath(started->path() + it.key()));
            }
        }
        const QString root = readBefore ? written.path() : started->path();
        const QMap<QString, QByteArray> before = snapshot(root);

        {
            DescriptorsUsedUp exhausted;
            QVERIFY(exhausted.holds());
            const std::optional<bool> loginIn = defaults.lookupBoolForKey(QStringLiteral("isLoginIn"));
            const std::optional<QVariant> firstRun = defaults.lookupObjectForKey(QStringLiteral("FirstTimeRun"));
            const std::optional<UserInfo> record = Persistency().incodeUserInfo();
            const std::optional<QVariantMap> history = PlistFileUtils::getData();
            if (readBefore) {
                QCOMPARE(loginIn, std::optional<bool>(true));
                QVERIFY(firstRun && firstRun->isValid());
                QVERIFY(record && record->uTel() == TestFixtures::kTel);
                QVERIFY(history && history->size() == kAddresses.size());
            } else {
                QVERIFY(!loginIn && !firstRun && !record && !history);
            }
            defaults.setBool(false, QStringLiteral("isLoginIn"));
            defaults.removeObjectForKey(QStringLiteral("FirstTimeRun"));
            Persistency().updateUserInfo([](std::optional<UserInfo> &r) {
                r = signedInRecord(QStringLiteral("13900000000"));
                return true;
            });
            Persistency().decodeUserInfo(UserInfo());
            QVERIFY(!PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry("延安路"), "延安路"));
            PlistFileUtils::removeBookWithKey(kAddresses.first());
        }

        QCOMPARE(snapshot(root), before);
        QCOMPARE(defaults.lookupBoolForKey(QStringLiteral("isLoginIn")), std::optional<bool>(true));
        QVERIFY(defaults.hasValueForKey(QStringLiteral("FirstTimeRun")));
        QCOMPARE(Persistency().incodeUserInfo()->uTel(), TestFixtures::kTel);
        QCOMPARE(QStringList(PlistFileUtils::getData()->keys()).size(), kAddresses.size());
    }

    // Each start finds the store's file damaged and writes a new one: three copies are
    // kept at most, and every write succeeds.
    void hundredDamagingStarts_data()
    {
        QTest::addColumn<QString>("store");
        QTest::newRow("session record") << "record";
        QTest::newRow("address history") << "history";
        QTest::newRow("user defaults") << "defaults";
    }
    void hundredDamagingStarts()
    {
        QFETCH(QString, store);
        SandboxScope scope;
        const QString path = store == "record"    ? Persistency::recordFilePath()
                             : store == "history" ? PlistFileUtils::getFilePath()
                                                  : Sandbox::libraryDirectory() + "Preferences/verolt.ini";
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        for (int i = 1; i <= 100; ++i) {
            const QString n = QString::number(i);
            if (store == "defaults") {
                // QSettings reads nearly any text; what it must never open stands in.
                QFile::remove(path);
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                UserDefaults::standardUserDefaults().setObject(i, QStringLiteral("n"));
                QCOMPARE(UserDefaults::standardUserDefaults().integerForKey(QStringLiteral("n")), qint64(i));
            } else if (store == "record") {
                QVERIFY(Sandbox::writeFileAtomically(path, "damaged " + n.toUtf8()));
                UserInfo info;
                info.setUName(n);
                Persistency().decodeUserInfo(info);
                QCOMPARE(Persistency().incodeUserInfo()->uName(), n);
            } else {
                QVERIFY(Sandbox::writeFileAtomically(path, "damaged " + n.toUtf8()));
                QVERIFY(PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(n), n));
                QCOMPARE(QStringList(PlistFileUtils::getData()->keys()), QStringList{n});
            }
        }
        QCOMPARE(damagedCopies(path), Sandbox::MaxDamagedCopies);
    }
};

QTEST_GUILESS_MAIN(TestStoreFiles)
#include "tst_StoreFiles.moc"

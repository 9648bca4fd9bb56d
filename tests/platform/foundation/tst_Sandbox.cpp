#include "core/LogCapture.h"
#include "core/SandboxScope.h"
#include "platform/foundation/Sandbox.h"

#include <QtTest>

#include <sys/stat.h>

namespace {

int mode(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

} // namespace

class TestSandbox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The worst umask a user can have: nothing of ours may depend on it.
        ::umask(0);
    }

    void defaultRootFollowsXdgDataHome()
    {
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        const QString base = QDir::homePath() + QStringLiteral("/xdg-data");
        qputenv("XDG_DATA_HOME", QFile::encodeName(base));
        QCOMPARE(Sandbox::rootPath(), base + QStringLiteral("/verolt"));
        qputenv("XDG_DATA_HOME", "");
        QCOMPARE(Sandbox::rootPath(), QDir::homePath() + QStringLiteral("/.local/share/verolt"));
        qputenv("XDG_DATA_HOME", "relative/path");
        QCOMPARE(Sandbox::rootPath(), QDir::homePath() + QStringLiteral("/.local/share/verolt"));
        qputenv("XDG_DATA_HOME", saved);
    }

    // The data home may not exist yet on a fresh account: what we create of it is private.
    void missingDataHomeIsCreatedPrivate()
    {
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        const QString base =
            QDir::homePath() + QStringLiteral("/fresh-") + QString::number(QDateTime::currentMSecsSinceEpoch());
        qputenv("XDG_DATA_HOME", QFile::encodeName(base + "/a/share"));
        QCOMPARE(Sandbox::rootPath(), base + "/a/share/verolt");
        for (const QString &dir : {base, base + "/a", base + "/a/share", base + "/a/share/verolt"})
            QCOMPARE(mode(dir), 0700);
        qputenv("XDG_DATA_HOME", saved);
        QDir(base).removeRecursively();
    }

    void failedSetUpIsLogged()
    {
        LogCapture log;
        const QString file = QDir::homePath() + QStringLiteral("/plain-file");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Sandbox::setRootPathForTesting(file + "/below");
        Sandbox::rootPath();
        Sandbox::setRootPathForTesting(QString());
        QFile::remove(file);
        QVERIFY2(log.lines().filter(QStringLiteral("Sandbox: cannot create")).size() == 1,
                 qPrintable(log.lines().join('\n')));
    }

    void directoriesArePrivateAndEndWithSlash()
    {
        SandboxScope scope;
        const QStringList dirs = {Sandbox::documentsDirectory(), Sandbox::libraryDirectory(),
                                  Sandbox::temporaryDirectory()};
        QCOMPARE(dirs, QStringList({scope.path() + "/Documents/", scope.path() + "/Library/", scope.path() + "/tmp/"}));
        QCOMPARE(mode(scope.path()), 0700);
        for (const QString &dir : dirs)
            QCOMPARE(mode(dir), 0700);
    }

    void existingDirectoryIsMadePrivate()
    {
        SandboxScope scope;
        QVERIFY(QDir().mkpath(scope.path() + "/tmp"));
        QFile::setPermissions(scope.path() + "/tmp", QFileDevice::Permissions(0x7777));
        Sandbox::temporaryDirectory();
        QCOMPARE(mode(scope.path() + "/tmp"), 0700);
    }

    void writtenFilesArePrivate()
    {
        SandboxScope scope;
        const QString path = Sandbox::temporaryDirectory() + "UserInfo.txt";
        QVERIFY(Sandbox::writeFileAtomically(path, "one"));
        QCOMPARE(mode(path), 0600);

        // A file that some other program left readable becomes private on the next write.
        QFile::setPermissions(path, QFileDevice::Permissions(0x6644));
        QCOMPARE(mode(path), 0644);
        QVERIFY(Sandbox::writeFileAtomically(path, "two"));
        QCOMPARE(mode(path), 0600);
        QCOMPARE(Sandbox::readFile(path), std::optional<QByteArray>("two"));
    }

    void writeReplacesTheFileWhole()
    {
        SandboxScope scope;
        const QString path = Sandbox::documentsDirectory() + "test.plist";
        QVERIFY(Sandbox::writeFileAtomically(path, QByteArray(4096, 'a')));
        QFile reader(path);
        QVERIFY(reader.open(QIODevice::ReadOnly));
        QVERIFY(Sandbox::writeFileAtomically(path, "short"));
        // A reader that opened the old file still sees all of it: the new content
        // came under the name in one step and never overwrote the old bytes.
        QCOMPARE(reader.readAll(), QByteArray(4096, 'a'));
        QCOMPARE(Sandbox::readFile(path), std::optional<QByteArray>("short"));
        QCOMPARE(QDir(Sandbox::documentsDirectory()).entryList(QDir::Files | QDir::Hidden), QStringList{"test.plist"});
    }

    // A link where a store belongs is not ours to follow: writing through it would
    // replace whatever it points at (as root, even a device file). It is kept aside.
    void writeNeverFollowsALink()
    {
        SandboxScope scope;
        const QString outside = Sandbox::temporaryDirectory() + "outside.txt";
        QVERIFY(Sandbox::writeFileAtomically(outside, "not the store's"));
        const QString path = Sandbox::documentsDirectory() + "test.plist";
        QVERIFY(QFile::link(outside, path));
        QVERIFY(Sandbox::writeFileAtomically(path, "store"));
        QCOMPARE(Sandbox::readFile(outside), std::optional<QByteArray>("not the store's"));
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(Sandbox::readFile(path), std::optional<QByteArray>("store"));
        QVERIFY(QFileInfo(path + ".damaged").isSymLink());
    }

    void failedWriteLeavesNothing()
    {
        SandboxScope scope;
        const QString missingDir = Sandbox::documentsDirectory() + "no/such/dir/file";
        QVERIFY(!Sandbox::writeFileAtomically(missingDir, "x"));
        QVERIFY(!Sandbox::fileExists(missingDir));
    }

    void readExistsRemove()
    {
        SandboxScope scope;
        const QString path = Sandbox::temporaryDirectory() + "f";
        QVERIFY(!Sandbox::readFile(path));
        QVERIFY(!Sandbox::fileExists(path));
        QVERIFY(!Sandbox::removeFile(path));
        QVERIFY(Sandbox::writeFileAtomically(path, QByteArray()));
        QVERIFY(Sandbox::fileExists(path));
        QCOMPARE(Sandbox::readFile(path), std::optional<QByteArray>(QByteArray()));
        QVERIFY(Sandbox::removeFile(path));
        QVERIFY(!Sandbox::fileExists(path));
    }
};

QTEST_GUILESS_MAIN(TestSandbox)
#include "tst_Sandbox.moc"

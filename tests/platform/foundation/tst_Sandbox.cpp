/*
 * Tests for Sandbox: where its root lies, that the directories and files it makes are private,
 * that a write replaces a file in one step without following links, how a store's file is classed
 * when read, how damaged copies rotate, which leftovers are swept at first use, and plain read,
 * exists and remove. Most tests point Sandbox at a scratch root through SandboxScope. Tests that
 * must lay files down before the first use set the root with setRootPathForTesting and clear it
 * again with an empty string. The helpers write bytes past Sandbox, list damaged copies and read
 * permission bits with stat.
 */
#include "core/LogCapture.h"
#include "core/SandboxScope.h"
#include "platform/foundation/Sandbox.h"

#include <QtTest>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Writes bytes with QFile directly, past Sandbox's own write, to lay files out as another program
// or an earlier build would. QVERIFY only returns from this helper on failure, so the calling test
// records the failure but goes on.
void writeRaw(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Lists every entry beside the store whose name starts with its file name plus ".damaged", links
// and special files included through QDir::System. Sorting by name keeps the comparison with an
// expected list stable.
QStringList damagedCopies(const QString &path)
{
    const QFileInfo store(path);
    return QDir(store.path()).entryList({store.fileName() + ".damaged*"}, QDir::AllEntries | QDir::System, QDir::Name);
}

// Returns only the permission bits, or -1 when stat fails. stat follows a link, so on a link this
// reports its target.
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

    // An absolute XDG_DATA_HOME is used with the app folder appended; an empty or relative one
    // falls back to .local/share under home. The variable is restored at the end, and an
    // originally unset one comes back empty, which the fallback rows show is read the same way.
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
        // The timestamp makes a name that does not exist yet, so rootPath itself must create every
        // level from base down. With umask 0, each of the four levels being 0700 shows that the
        // code set the mode.
        const QString base =
            QDir::homePath() + QStringLiteral("/fresh-") + QString::number(QDateTime::currentMSecsSinceEpoch());
        qputenv("XDG_DATA_HOME", QFile::encodeName(base + "/a/share"));
        QCOMPARE(Sandbox::rootPath(), base + "/a/share/verolt");
        for (const QString &dir : {base, base + "/a", base + "/a/share", base + "/a/share/verolt"})
            QCOMPARE(mode(dir), 0700);
        qputenv("XDG_DATA_HOME", saved);
        QDir(base).removeRecursively();
    }

    // The root is put below a regular file, so creating it cannot succeed. Exactly one "cannot
    // create" line is expected: the failure is logged, and logged once rather than once per
    // directory.
    void failedSetUpIsLogged()
    {
        LogCapture log;
        const QString file = QDir::homePath() + QStringLiteral("/plain-file");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Sandbox::setRootPathForTesting(file + "/below");
        Sandbox::rootPath();
        // The override is cleared before any check, so a failing check cannot leave it in place
        // for later tests.
        Sandbox::setRootPathForTesting(QString());
        QFile::remove(file);
        QVERIFY2(log.lines().filter(QStringLiteral("Sandbox: cannot create")).size() == 1,
                 qPrintable(log.lines().join('\n')));
    }

    // Each directory ends with '/', which lets callers append a file name directly, as the later
    // tests do. The root and all three directories are 0700 despite the zero umask.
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
        // Qt's permission flags are hexadecimal: 0x7777 sets every read, write and execute bit,
        // giving 0777 on disk. The next temporaryDirectory call must bring it back to 0700.
        QFile::setPermissions(scope.path() + "/tmp", QFileDevice::Permissions(0x7777));
        Sandbox::temporaryDirectory();
        QCOMPARE(mode(scope.path() + "/tmp"), 0700);
    }

    void writtenFilesArePrivate()
    {
        // With umask 0, a file made by writeFileAtomically is 0600 only because the code sets it.
        SandboxScope scope;
        const QString path = Sandbox::temporaryDirectory() + "UserInfo.txt";
        QVERIFY(Sandbox::writeFileAtomically(path, "one"));
        QCOMPARE(mode(path), 0600);

        // A file that some other program left readable becomes private on the next write.
        QFile::setPermissions(path, QFileDevice::Permissions(0x6644));
        // The mode is confirmed as widened first, so the later 0600 is the write's doing: the new
        // file replaces the old rather than keeping its mode.
        QCOMPARE(mode(path), 0644);
        QVERIFY(Sandbox::writeFileAtomically(path, "two"));
        QCOMPARE(mode(path), 0600);
        QCOMPARE(Sandbox::readFile(path), std::optional<QByteArray>("two"));
    }

    void writeReplacesTheFileWhole()
    {
        // The reader opens the 4096-byte file before the short write. The final listing includes
        // hidden files, so a temporary file of any name left behind would show up beside
        // test.plist.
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
        // The link sits where the store belongs and points at a file Sandbox wrote. After the
        // write, the target is unchanged, the store is a regular file with the new content, and
        // the link itself has been moved aside under the ".damaged" name.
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
        // The parent directories do not exist and are not created: the write reports false and no
        // file appears at the path.
        SandboxScope scope;
        const QString missingDir = Sandbox::documentsDirectory() + "no/such/dir/file";
        QVERIFY(!Sandbox::writeFileAtomically(missingDir, "x"));
        QVERIFY(!Sandbox::fileExists(missingDir));
    }

    // Only a file read whole is data. What can never be a store's file is told apart
    // from a file that cannot be read just now, which no store may take for damage.
    void storeFileAsFound_data()
    {
        // Each row gives how the path is prepared, the State expected back, and the errno expected
        // in StoreFile::error. Only a regular file read whole gives Read. A FIFO, a directory, a
        // link to a device, a self-link and an oversize file are NotAFile with no error. A path
        // through a file and the injected errors are Failed with their errno.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("error");
        using S = Sandbox::StoreFile::State;
        QTest::newRow("missing") << "missing" << int(S::Missing) << 0;
        QTest::newRow("regular file") << "file" << int(S::Read) << 0;
        QTest::newRow("FIFO") << "fifo" << int(S::NotAFile) << 0;
        QTest::newRow("directory") << "dir" << int(S::NotAFile) << 0;
        QTest::newRow("link to /dev/zero") << "zero" << int(S::NotAFile) << 0;
        QTest::newRow("link to itself") << "loop" << int(S::NotAFile) << 0;
        // 1025 bytes is one more than the 1024-byte limit passed to readStoreFile.
        QTest::newRow("too large") << "large" << int(S::NotAFile) << 0;
        QTest::newRow("its folder is a file") << "notdir" << int(S::Failed) << ENOTDIR;
        // Rows whose kind starts with 'E' inject their errno through setReadErrorForTesting
        // instead of making it happen on disk.
        QTest::newRow("descriptors used up") << "EMFILE" << int(S::Failed) << EMFILE;
        QTest::newRow("I/O error") << "EIO" << int(S::Failed) << EIO;
    }
    void storeFileAsFound()
    {
        // A FIFO opened for reading blocks until a writer appears, so this test returns only if
        // readStoreFile does not wait on it.
        QFETCH(QString, kind);
        QFETCH(int, state);
        QFETCH(int, error);
        SandboxScope scope;
        QString path = Sandbox::documentsDirectory() + "test.plist";
        const QByteArray native = QFile::encodeName(path);
        if (kind == "file")
            writeRaw(path, "<plist/>");
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        else if (kind == "dir")
            QVERIFY(QDir().mkdir(path));
        else if (kind == "zero")
            QVERIFY(QFile::link("/dev/zero", path));
        else if (kind == "loop")
            QVERIFY(QFile::link(path, path));
        else if (kind == "large")
            writeRaw(path, QByteArray(1025, 'x'));
        else if (kind == "notdir") {
            writeRaw(path, "a file");
            // The lookup now passes through a regular file as if it were a folder, which fails
            // with ENOTDIR.
            path += "/below";
        } else if (kind.startsWith('E'))
            Sandbox::setReadErrorForTesting([error](const QString &) { return error; });

        const Sandbox::StoreFile found = Sandbox::readStoreFile(path, 1024);
        // The hook is cleared right after the read and before any comparison, so a failed check
        // cannot leave later reads failing.
        Sandbox::setReadErrorForTesting(nullptr);
        QCOMPARE(int(found.state), state);
        QCOMPARE(found.error, error);
        if (found.state == Sandbox::StoreFile::State::Read)
            QCOMPARE(found.data, QByteArray("<plist/>"));
        // cause() gives the C library's text for the stored errno; for EMFILE that is "Too many
        // open files".
        if (error == EMFILE)
            QCOMPARE(found.cause(), QStringLiteral("Too many open files"));
    }

    // A store damaged again and again keeps its three newest copies and never runs out
    // of names; the pile an earlier build numbered on and on goes too, a link in it as a
    // link.
    void damagedCopiesKeepTheNewestThree()
    {
        // Laid out before the rounds: numbered copies from an earlier build, a numbered directory
        // holding a link to a file outside, and "-x", whose suffix is not a number. After 100
        // rounds only .damaged ("100"), -2 ("99") and -3 ("98") remain, plus "-x". The outside
        // file still exists, so the directory was removed without following its link.
        SandboxScope scope;
        const QString path = Sandbox::documentsDirectory() + "test.plist";
        const QString outside = Sandbox::temporaryDirectory() + "outside.txt";
        writeRaw(outside, "not ours to remove");
        for (int n : {2, 4, 17, 100})
            writeRaw(path + ".damaged-" + QString::number(n), "earlier build");
        QVERIFY(QDir().mkpath(path + ".damaged-5/inner"));
        QVERIFY(QFile::link(outside, path + ".damaged-5/inner/link"));
        writeRaw(path + ".damaged-x", "not a copy of ours");

        for (int i = 1; i <= 100; ++i) {
            // Each round writes its own number as the store's content and moves it aside; the
            // store's path must then be gone.
            writeRaw(path, QByteArray::number(i));
            QVERIFY(Sandbox::keepDamagedAside(path));
            QVERIFY(!QFileInfo::exists(path));
        }
        QCOMPARE(damagedCopies(path), QStringList({"test.plist.damaged", "test.plist.damaged-2", "test.plist.damaged-3",
                                                   "test.plist.damaged-x"}));
        QCOMPARE(Sandbox::readFile(path + ".damaged"), std::optional<QByteArray>("100"));
        QCOMPARE(Sandbox::readFile(path + ".damaged-2"), std::optional<QByteArray>("99"));
        QCOMPARE(Sandbox::readFile(path + ".damaged-3"), std::optional<QByteArray>("98"));
        QCOMPARE(Sandbox::readFile(outside), std::optional<QByteArray>("not ours to remove"));
    }

    // A writer killed between writing and renaming leaves "<file>.XXXXXX" beside a
    // store's file; the next start removes exactly those.
    void leftoverTemporaryFilesGoAtTheFirstUse()
    {
        // The root is set directly rather than through SandboxScope, because the leftovers must
        // exist before Sandbox first touches the root.
        const QString root = QDir::homePath() + "/leftovers";
        for (const char *dir : {"tmp", "Documents", "Library/Preferences"})
            QVERIFY(QDir().mkpath(root + "/" + dir));
        // Each leftover is a known store name with a six-character suffix, placed in the directory
        // that store lives in.
        const QStringList ours = {"tmp/UserInfo.txt.AbC123", "Documents/test.plist.x1Y2z3",
                                  "Documents/daijiaaddress1.plist.QWERTY", "Library/Preferences/verolt.ini.a1b2c3"};
        // Near misses that must survive: the store and its damaged copy, suffixes with a dash or
        // of seven characters, ".backup", a suffix on a file that is no store, a store name in
        // another store's directory, and the settings file itself.
        const QStringList others = {"Documents/test.plist",          "Documents/test.plist.damaged",
                                    "Documents/test.plist.ab-123",   "Documents/test.plist.abcdefg",
                                    "Documents/test.plist.backup",   "Documents/notes.txt.abc123",
                                    "Documents/UserInfo.txt.AbC123", "Library/Preferences/verolt.ini"};
        for (const QString &name : ours + others)
            writeRaw(root + "/" + name, "x");
        // A link named like a leftover, and below it a directory named like one, must both
        // survive. QFileInfo::exists follows the link, and its target is among the files that
        // stay.
        QVERIFY(QFile::link(root + "/Documents/notes.txt.abc123", root + "/tmp/UserInfo.txt.Zz9988"));
        QVERIFY(QDir().mkdir(root + "/Documents/test.plist.dir123"));

        Sandbox::setRootPathForTesting(root);
        // This first call sweeps all three directories, tmp and Library/Preferences included, not
        // only Documents.
        Sandbox::documentsDirectory();
        Sandbox::setRootPathForTesting(QString());

        for (const QString &name : ours)
            QVERIFY2(!QFileInfo::exists(root + "/" + name), qPrintable(name));
        for (const QString &name : others + QStringList{"tmp/UserInfo.txt.Zz9988", "Documents/test.plist.dir123"})
            QVERIFY2(QFileInfo::exists(root + "/" + name), qPrintable(name));
        QDir(root).removeRecursively();
    }

    void readExistsRemove()
    {
        // On a missing file, read gives an empty optional, exists gives false and remove reports
        // false. Empty content written and read back gives an optional that holds an empty array,
        // which is distinct from a missing file.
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

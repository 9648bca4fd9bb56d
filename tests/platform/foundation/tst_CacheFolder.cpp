// The cache folder: private whatever mode it is found in, trimmed oldest first, and
// never a file outside it removed or written, whatever is linked into it.
#include "platform/foundation/CacheFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

QString rootPath()
{
    return QDir::cleanPath(qEnvironmentVariable("XDG_CACHE_HOME")) + QStringLiteral("/verolt");
}

void writeFile(const QString &path, qint64 size = 1000)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

int modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Every path below folder with its size, links not followed: what a test compares
// before and after.
QStringList listing(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries << QStringLiteral("%1 %2").arg(info.filePath().mid(folder.size()), QString::number(info.size()));
    }
    entries.sort();
    return entries;
}

// What stands at path: "none", "link", "folder" or "file".
QString kindAt(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return QStringLiteral("link");
    if (!info.exists())
        return QStringLiteral("none");
    return info.isDir() ? QStringLiteral("folder") : QStringLiteral("file");
}

} // namespace

class TestCacheFolder : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The cache folder as a test may have left it; a link there is dropped, not followed.
        const QString root = rootPath();
        if (QFileInfo(root).isSymLink())
            QFile::remove(root);
        QDir(root).removeRecursively();
        QVERIFY(m_outside.isValid());
        QDir(m_outside.path()).removeRecursively();
        for (int i = 0; i < 30; ++i)
            writeFile(m_outside.path() + QStringLiteral("/f%1").arg(i, 2, 10, QLatin1Char('0')));
        for (int i = 0; i < 10; ++i)
            writeFile(m_outside.path() + QStringLiteral("/sub/g%1").arg(i));
    }

    // A folder the app made long ago, or someone opened, is private again once used.
    void theFolderIsPrivateWheneverItIsUsed()
    {
        const QString root = rootPath();
        QVERIFY(QDir().mkpath(root + QStringLiteral("/images")));
        QVERIFY(::chmod(QFile::encodeName(root).constData(), 0777) == 0);
        QVERIFY(::chmod(QFile::encodeName(root + QStringLiteral("/images")).constData(), 0755) == 0);

        QCOMPARE(CacheFolder::path(), root + QLatin1Char('/'));
        QCOMPARE(modeOf(root), 0700);
        QCOMPARE(modeOf(root + QStringLiteral("/images")), 0755); // not used yet
        QCOMPARE(CacheFolder::subfolder(QStringLiteral("images")), root + QStringLiteral("/images/"));
        QCOMPARE(modeOf(root + QStringLiteral("/images")), 0700);

        QVERIFY(::chmod(QFile::encodeName(root).constData(), 0777) == 0);
        CacheFolder::subfolder(QStringLiteral("tiles/15/27304"));
        QCOMPARE(modeOf(root), 0700);
        QCOMPARE(modeOf(root + QStringLiteral("/tiles/15/27304")), 0700);
    }

    // A link put anywhere in the cache, to a folder or a file outside it: whatever the
    // cache then does, not one file outside is removed or added. A link is removed as
    // a link, or replaced by a folder where the app needs one.
    void linksAreNeverFollowed_data()
    {
        QTest::addColumn<QString>("linkAt");     // below the cache folder ("" for itself)
        QTest::addColumn<bool>("toFile");        // the link leads to a file, else to a folder
        QTest::addColumn<QString>("action");     // what the cache does
        QTest::addColumn<QString>("argument");   // below the cache folder
        QTest::addColumn<QString>("leftAtLink"); // what stands where the link was

        QTest::newRow("trim a linked tiles folder") << "tiles" << false << "trim"
                                                    << "tiles"
                                                    << "link";
        QTest::newRow("trim a linked images folder") << "images" << false << "trim"
                                                     << "images"
                                                     << "link";
        QTest::newRow("use a linked images folder") << "images" << false << "subfolder"
                                                    << "images"
                                                    << "folder";
        QTest::newRow("use a linked cache folder") << "" << false << "subfolder"
                                                   << "tiles"
                                                   << "folder";
        QTest::newRow("make a tile's folder past a link") << "tiles/15" << false << "subfolder"
                                                          << "tiles/15/27304"
                                                          << "folder";
        QTest::newRow("trim past a linked subfolder") << "tiles/15" << false << "trim"
                                                      << "tiles"
                                                      << "none";
        QTest::newRow("trim a linked file") << "tiles/15/1/f00" << true << "trim"
                                            << "tiles"
                                            << "none";
        QTest::newRow("remove through a linked subfolder") << "tiles/15" << false << "remove"
                                                           << "tiles/15/f00"
                                                           << "link";
        QTest::newRow("remove through a linked cache folder") << "" << false << "remove"
                                                              << "f00"
                                                              << "link";
        QTest::newRow("remove a linked subfolder") << "tiles/15" << false << "remove"
                                                   << "tiles/15"
                                                   << "none";
        QTest::newRow("remove a linked file") << "images/a" << true << "remove"
                                              << "images/a"
                                              << "none";
        QTest::newRow("remove a folder holding a link") << "images/old" << false << "remove"
                                                        << "images"
                                                        << "none";
        QTest::newRow("remove below a linked folder") << "Caches" << false << "remove below"
                                                      << "Caches/sub"
                                                      << "link";
        QTest::newRow("remove a linked folder below") << "Caches/tiles" << false << "remove below"
                                                      << "Caches/tiles"
                                                      << "none";
    }

    void linksAreNeverFollowed()
    {
        QFETCH(QString, linkAt);
        QFETCH(bool, toFile);
        QFETCH(QString, action);
        QFETCH(QString, argument);
        QFETCH(QString, leftAtLink);
        const QString root = rootPath();
        const QString outside = m_outside.path();
        // Something of the cache's own in the trimmed folders, so that a trim has work.
        for (const QString &own : {QStringLiteral("tiles/14/0/0.png"), QStringLiteral("images/kept")}) {
            if (!linkAt.isEmpty() && own.section(QLatin1Char('/'), 0, 0) != linkAt)
                writeFile(root + QLatin1Char('/') + own);
        }
        const QString link = linkAt.isEmpty() ? root : root + QLatin1Char('/') + linkAt;
        QDir().mkpath(QFileInfo(link).path());
        QVERIFY(QFile::link(toFile ? outside + QStringLiteral("/f00") : outside, link));
        // Older than anything of the cache's own: the first a trim takes.
        const struct timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(link).constData(), longAgo, AT_SYMLINK_NOFOLLOW) == 0);
        const QStringList before = listing(outside);
        QCOMPARE(before.size(), 41); // 40 files and sub/

        const QString target = root + QLatin1Char('/') + argument;
        if (action == QLatin1String("trim"))
            CacheFolder::trim(target, 0);
        else if (action == QLatin1String("subfolder"))
            QCOMPARE(CacheFolder::subfolder(argument), target + QLatin1Char('/'));
        else if (action == QLatin1String("remove"))
            CacheFolder::remove(target);
        else
            CacheFolder::removeBelow(root, argument);

        QCOMPARE(listing(outside), before);
        QCOMPARE(kindAt(link), leftAtLink);
        if (leftAtLink == QLatin1String("folder"))
            QCOMPARE(modeOf(link), 0700);
    }

    void removingLeavesNothingAndStaysInside()
    {
        const QString root = rootPath();
        writeFile(root + QStringLiteral("/images/a"));
        writeFile(root + QStringLiteral("/tiles/15/1/2.png"));
        QVERIFY(CacheFolder::remove(root + QStringLiteral("/tiles")));
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/tiles")));
        QVERIFY(CacheFolder::remove(root + QStringLiteral("/tiles/15/1/2.png"))); // nothing there: nothing left
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/images/a")));
        // Not inside the cache folder, or climbing out of it: left alone.
        QVERIFY(!CacheFolder::remove(m_outside.path() + QStringLiteral("/f00")));
        QVERIFY(!CacheFolder::remove(root + QStringLiteral("/images/../../f00")));
        QVERIFY(!CacheFolder::removeBelow(m_outside.path(), QStringLiteral("sub/../../x")));
        QCOMPARE(listing(m_outside.path()).size(), 41);
    }

    // Over budget, the oldest files go until three quarters of it are left.
    void aTrimRemovesTheOldestFirst()
    {
        const QString tiles = CacheFolder::subfolder(QStringLiteral("tiles"));
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
        for (int i = 0; i < 8; ++i) {
            // Written in an order other than their age, in two folders.
            const int age = (i * 3) % 8;
            const QString path = tiles + QStringLiteral("%1/x/%2.png").arg(age % 2 ? 15 : 16).arg(age);
            writeFile(path);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(start.addSecs(age * 60), QFileDevice::FileModificationTime));
        }
        CacheFolder::trim(tiles, 8000); // not over
        QCOMPARE(listing(tiles).filter(QStringLiteral(".png")).size(), 8);
        CacheFolder::trim(tiles, 6000);
        QStringList left;
        for (const QString &entry : listing(tiles).filter(QStringLiteral(".png")))
            left << entry.section(QLatin1Char('/'), -1).section(QLatin1Char(' '), 0, 0);
        left.sort();
        QCOMPARE(left, QStringList({"4.png", "5.png", "6.png", "7.png"}));
    }

private:
    QTemporaryDir m_outside;
};

QTEST_GUILESS_MAIN(TestCacheFolder)
#include "tst_CacheFolder.moc"

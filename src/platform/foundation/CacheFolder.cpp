#include "platform/foundation/CacheFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace {

constexpr QFileDevice::Permissions kPrivateDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QString root()
{
    const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
    // The base directory spec ignores a relative XDG_CACHE_HOME.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg) + QStringLiteral("/verolt");
    return QDir::homePath() + QStringLiteral("/.cache/verolt");
}

QString ensured(const QString &path)
{
    if (!QFileInfo(path).isDir() && QDir().mkpath(path))
        QFile::setPermissions(path, kPrivateDir);
    return path + QLatin1Char('/');
}

} // namespace

QString CacheFolder::path()
{
    return ensured(root());
}

QString CacheFolder::subfolder(const QString &name)
{
    path();
    return ensured(root() + QLatin1Char('/') + name);
}

void CacheFolder::trim(const QString &folder, qint64 budget)
{
    static QMutex mutex;
    if (!mutex.tryLock())
        return;
    struct File
    {
        QString path;
        qint64 size;
        QDateTime modified;
    };
    QList<File> files;
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        files.append({info.filePath(), info.size(), info.lastModified()});
        total += info.size();
    }
    if (total > budget) {
        std::sort(files.begin(), files.end(), [](const File &a, const File &b) { return a.modified < b.modified; });
        // Down to three quarters, so that trimming is rare.
        for (const File &f : files) {
            if (total <= budget * 3 / 4)
                break;
            if (QFile::remove(f.path))
                total -= f.size;
        }
    }
    mutex.unlock();
}

QThreadPool &CacheFolder::diskPool()
{
    static QMutex mutex;
    static QPointer<QThreadPool> pool;
    QMutexLocker lock(&mutex);
    if (!pool) {
        // The application owns it: its end waits for the last file being read or kept.
        QCoreApplication *app = QCoreApplication::instance();
        pool = new QThreadPool(app && app->thread() == QThread::currentThread() ? app : nullptr);
        pool->setMaxThreadCount(2);
    }
    return *pool;
}

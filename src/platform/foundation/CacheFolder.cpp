#include "platform/foundation/CacheFolder.h"

#include "platform/foundation/FoundationLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kPrivateDir = 0700;
// Deeper than anything the app makes (tiles/z/x/file) by far; a deeper tree is left
// alone rather than holding a descriptor open per level.
constexpr int kMaxDepth = 16;

QString root()
{
    const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
    // The base directory spec ignores a relative XDG_CACHE_HOME.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg) + QStringLiteral("/verolt");
    return QDir::homePath() + QStringLiteral("/.cache/verolt");
}

// Closes a descriptor when it goes.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    Fd(Fd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd &operator=(Fd &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// O_NOFOLLOW refuses a link as the last part; O_DIRECTORY refuses anything but a folder
// (a FIFO included, before it could block).
int openFolderAt(int parent, const char *name)
{
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

Fd openTrusted(const QString &path)
{
    return Fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// The parts of a path below a folder; nullopt when one of them climbs out of it.
std::optional<QList<QByteArray>> partsOf(const QString &relativePath)
{
    QList<QByteArray> parts;
    for (const QByteArray &part : QFile::encodeName(relativePath).split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..")
            return std::nullopt;
        parts.append(part);
    }
    return parts;
}

QList<QByteArray> namesIn(int folder)
{
    QList<QByteArray> names;
    const int own = ::dup(folder);
    if (own < 0)
        return names;
    DIR *dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return names;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    return names;
}

// Our folder name inside parent, opened: a link, a file or anything else standing in
// its place is removed (a link as a link) and a private folder made.
Fd ensureFolderAt(int parent, const QByteArray &name, const QString &shownPath)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        Fd fd(openFolderAt(parent, name.constData()));
        if (fd.valid()) {
            struct stat st;
            // Once a run: the folders are checked at every use.
            static std::atomic<bool> told{false};
            if (::fstat(fd.get(), &st) == 0 && (st.st_mode & 07777) != kPrivateDir
                && ::fchmod(fd.get(), kPrivateDir) != 0 && !told.exchange(true))
                SystemLog::log(lcFoundation(), QStringLiteral("CacheFolder: %1 could not be made private: %2")
                                                   .arg(shownPath, QString::fromLocal8Bit(strerror(errno))));
            return fd;
        }
        if (errno == ENOENT) {
            if (::mkdirat(parent, name.constData(), kPrivateDir) != 0 && errno != EEXIST)
                return Fd();
        } else if (errno == ELOOP || errno == ENOTDIR) {
            struct stat st;
            if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
                ::unlinkat(parent, name.constData(), 0);
        } else {
            return Fd();
        }
    }
    return Fd();
}

// The cache folder itself, made private; its parents are the desktop's and taken as
// they are.
Fd ensureRoot(const QString &rootPath)
{
    const QString parent = QFileInfo(rootPath).path();
    QDir().mkpath(parent);
    const Fd parentFd = openTrusted(parent);
    if (!parentFd.valid())
        return Fd();
    return ensureFolderAt(parentFd.get(), QFile::encodeName(QFileInfo(rootPath).fileName()), rootPath);
}

// Opens the cache folder without making anything: none when it is missing or not a
// real folder (a link there leads out of the cache).
Fd openRoot(const QString &rootPath)
{
    const Fd parentFd = openTrusted(QFileInfo(rootPath).path());
    if (!parentFd.valid())
        return Fd();
    return Fd(openFolderAt(parentFd.get(), QFile::encodeName(QFileInfo(rootPath).fileName()).constData()));
}

// Walks down parts from base, never through a link: none when one is missing or no
// real folder.
Fd walk(int base, const QList<QByteArray> &parts)
{
    Fd fd(::dup(base));
    for (const QByteArray &part : parts) {
        if (!fd.valid())
            break;
        fd = Fd(openFolderAt(fd.get(), part.constData()));
    }
    return fd;
}

bool removeTreeAt(int parent, const QByteArray &name, int depth)
{
    struct stat st;
    if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(parent, name.constData(), 0) == 0 || errno == ENOENT;
    if (depth > kMaxDepth)
        return false;
    {
        const Fd folder(openFolderAt(parent, name.constData()));
        if (!folder.valid()) {
            // Swapped for a link or a file since it was looked at: removed as what it is now.
            if (errno == ELOOP || errno == ENOTDIR)
                return ::unlinkat(parent, name.constData(), 0) == 0 || errno == ENOENT;
            return errno == ENOENT;
        }
        for (const QByteArray &child : namesIn(folder.get()))
            removeTreeAt(folder.get(), child, depth + 1);
    }
    return ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

bool removeRelative(int base, const QString &relativePath)
{
    const auto parts = partsOf(relativePath);
    if (!parts || parts->isEmpty())
        return false;
    const Fd parent = walk(base, parts->first(parts->size() - 1));
    if (!parent.valid())
        return errno == ENOENT; // no folder there, so nothing in it either
    return removeTreeAt(parent.get(), parts->last(), 0);
}

// path relative to the cache folder; nullopt when it is not inside it.
std::optional<QString> insideCache(const QString &path, const QString &rootPath)
{
    const QString cleaned = QDir::cleanPath(path);
    const QString prefix = rootPath + QLatin1Char('/');
    if (!cleaned.startsWith(prefix))
        return std::nullopt;
    return cleaned.mid(prefix.size());
}

struct CachedFile
{
    QByteArray path; // below the trimmed folder
    qint64 size;
    struct timespec modified;
};

void collect(int folder, const QByteArray &prefix, int depth, QList<CachedFile> &files)
{
    for (const QByteArray &name : namesIn(folder)) {
        struct stat st;
        if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth >= kMaxDepth)
                continue;
            const Fd sub(openFolderAt(folder, name.constData()));
            if (sub.valid())
                collect(sub.get(), prefix + name + '/', depth + 1, files);
            continue;
        }
        files.append({prefix + name, S_ISREG(st.st_mode) ? qint64(st.st_size) : 0, st.st_mtim});
    }
}

// Never a folder: a file or link that became one since it was counted is left.
bool unlinkBelow(int base, const QByteArray &relativePath)
{
    QList<QByteArray> parts = relativePath.split('/');
    const QByteArray name = parts.takeLast();
    const Fd parent = walk(base, parts);
    return parent.valid() && ::unlinkat(parent.get(), name.constData(), 0) == 0;
}

} // namespace

QString CacheFolder::path()
{
    const QString rootPath = root();
    ensureRoot(rootPath);
    return rootPath + QLatin1Char('/');
}

QString CacheFolder::subfolder(const QString &name)
{
    const QString rootPath = root();
    Fd fd = ensureRoot(rootPath);
    const auto parts = partsOf(name);
    QString shown = rootPath;
    if (parts) {
        for (const QByteArray &part : *parts) {
            shown += QLatin1Char('/') + QFile::decodeName(part);
            if (fd.valid())
                fd = ensureFolderAt(fd.get(), part, shown);
        }
    }
    return QDir::cleanPath(rootPath + QLatin1Char('/') + name) + QLatin1Char('/');
}

bool CacheFolder::remove(const QString &path)
{
    const QString rootPath = root();
    const auto relative = insideCache(path, rootPath);
    if (!relative)
        return false;
    const Fd rootFd = openRoot(rootPath);
    if (!rootFd.valid())
        return errno == ENOENT;
    return removeRelative(rootFd.get(), *relative);
}

bool CacheFolder::removeBelow(const QString &base, const QString &relativePath)
{
    const Fd baseFd = openTrusted(base);
    if (!baseFd.valid())
        return errno == ENOENT;
    return removeRelative(baseFd.get(), relativePath);
}

void CacheFolder::trim(const QString &folder, qint64 budget)
{
    static QMutex mutex;
    if (!mutex.tryLock())
        return;
    const QString rootPath = root();
    const auto relative = insideCache(folder, rootPath);
    const Fd rootFd = relative ? openRoot(rootPath) : Fd();
    const auto parts = relative ? partsOf(*relative) : std::nullopt;
    const Fd folderFd = rootFd.valid() && parts ? walk(rootFd.get(), *parts) : Fd();
    if (folderFd.valid()) {
        QList<CachedFile> files;
        collect(folderFd.get(), QByteArray(), 0, files);
        qint64 total = 0;
        for (const CachedFile &f : std::as_const(files))
            total += f.size;
        if (total > budget) {
            std::sort(files.begin(), files.end(), [](const CachedFile &a, const CachedFile &b) {
                if (a.modified.tv_sec != b.modified.tv_sec)
                    return a.modified.tv_sec < b.modified.tv_sec;
                return a.modified.tv_nsec < b.modified.tv_nsec;
            });
            // Down to three quarters, so that trimming is rare.
            for (const CachedFile &f : std::as_const(files)) {
                if (total <= budget * 3 / 4)
                    break;
                if (unlinkBelow(folderFd.get(), f.path))
                    total -= f.size;
            }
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

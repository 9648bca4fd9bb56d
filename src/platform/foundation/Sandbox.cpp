#include "platform/foundation/Sandbox.h"

#include "platform/foundation/FoundationLog.h"
#include "platform/foundation/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QFileDevice::Permissions kPrivateDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QMutex &mutex()
{
    static QMutex m;
    return m;
}

QString &rootOverride()
{
    static QString path;
    return path;
}

QString defaultRoot()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // The base directory spec ignores a relative XDG_DATA_HOME.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg) + QStringLiteral("/verolt");
    return QDir::homePath() + QStringLiteral("/.local/share/verolt");
}

// Creates the directory when missing and makes it private to the user whether it is
// new or not. Parents that do not exist yet are made private too: they are the user's
// data home, which the base-directory rules create 0700.
bool ensurePrivateDirectory(const QString &path)
{
    QStringList missing;
    for (QString at = QDir::cleanPath(path); !QFileInfo::exists(at); at = QFileInfo(at).path()) {
        missing.prepend(at);
        if (QFileInfo(at).path() == at)
            break;
    }
    for (const QString &dir : std::as_const(missing)) {
        if (!QDir().mkdir(dir, kPrivateDir) && !QFileInfo(dir).isDir()) {
            SystemLog::log(lcFoundation(), QStringLiteral("Sandbox: cannot create %1").arg(dir));
            return false;
        }
    }
    if (!QFileInfo(path).isDir()) {
        SystemLog::log(lcFoundation(), QStringLiteral("Sandbox: %1 is not a directory").arg(path));
        return false;
    }
    if (!QFile::setPermissions(path, kPrivateDir)) {
        SystemLog::log(lcFoundation(), QStringLiteral("Sandbox: cannot make %1 private").arg(path));
        return false;
    }
    return true;
}

QString root()
{
    QMutexLocker lock(&mutex());
    const QString path = rootOverride().isEmpty() ? defaultRoot() : rootOverride();
    // A root that cannot be made is reported here; the writes below it then fail and say so.
    (void)ensurePrivateDirectory(path);
    return path;
}

QString subdirectory(const char *name)
{
    const QString path = root() + QLatin1Char('/') + QLatin1String(name);
    (void)ensurePrivateDirectory(path);
    return path + QLatin1Char('/');
}

} // namespace

QString Sandbox::rootPath()
{
    return root();
}

QString Sandbox::documentsDirectory()
{
    return subdirectory("Documents");
}

QString Sandbox::libraryDirectory()
{
    return subdirectory("Library");
}

QString Sandbox::temporaryDirectory()
{
    return subdirectory("tmp");
}

bool Sandbox::writeFileAtomically(const QString &path, const QByteArray &data)
{
    // QSaveFile writes a link's target: a link where our file belongs would have us
    // replace whatever it points at, so the link itself is kept aside first.
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode) && !keepDamagedAside(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The temporary file takes the mode of the file it replaces, or one from the umask;
    // set ours before it takes the final name so that it is never readable by others.
    if (!file.setPermissions(kPrivateFile)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QByteArray> Sandbox::readFile(const QString &path, qint64 maxBytes)
{
    StoreFile file = readStoreFile(path, maxBytes);
    if (file.state != StoreFile::State::Read)
        return std::nullopt;
    return std::move(file.data);
}

Sandbox::StoreFile Sandbox::readStoreFile(const QString &path, qint64 maxBytes)
{
    StoreFile found;
    // Without O_NONBLOCK, opening a FIFO waits for a writer. What was opened is checked
    // (not the name), so the path cannot change under the check.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            found.state = StoreFile::State::Unreadable;
        return found;
    }
    found.state = StoreFile::State::Unreadable;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes) {
        ::close(fd);
        return found;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return found;
    }
    // The file may have grown since fstat: one byte more than allowed tells.
    const QByteArray data = file.read(maxBytes + 1);
    if (data.size() > maxBytes || file.error() != QFileDevice::NoError)
        return found;
    found.state = StoreFile::State::Read;
    found.data = data;
    return found;
}

bool Sandbox::keepDamagedAside(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT;
    for (int n = 1; n <= 100; ++n) {
        const QString aside = path + QStringLiteral(".damaged") + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        if (::lstat(QFile::encodeName(aside).constData(), &st) == 0 || errno != ENOENT)
            continue;
        // A plain rename would replace a copy kept aside meanwhile; a file system that
        // cannot refuse to replace gets the plain one after the check above.
        const QByteArray from = QFile::encodeName(path), to = QFile::encodeName(aside);
        int renamed = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (renamed != 0 && errno == EINVAL)
            renamed = ::rename(from.constData(), to.constData());
        if (renamed == 0) {
            SystemLog::log(lcFoundation(),
                           QStringLiteral("Sandbox: %1 could not be read and is kept as %2").arg(path, aside));
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    SystemLog::log(lcFoundation(), QStringLiteral("Sandbox: %1 could not be read and cannot be kept aside").arg(path));
    return false;
}

bool Sandbox::fileExists(const QString &path)
{
    return QFileInfo::exists(path);
}

bool Sandbox::removeFile(const QString &path)
{
    return QFile::remove(path);
}

void Sandbox::setRootPathForTesting(const QString &path)
{
    QMutexLocker lock(&mutex());
    rootOverride() = path.isEmpty() ? QString() : QDir::cleanPath(path);
}

#include "platform/foundation/Sandbox.h"

#include "platform/foundation/FoundationLog.h"
#include "platform/foundation/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>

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

std::optional<QByteArray> Sandbox::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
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

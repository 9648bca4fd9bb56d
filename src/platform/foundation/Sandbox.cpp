#include "platform/foundation/Sandbox.h"

#include "platform/foundation/FoundationLog.h"
#include "platform/foundation/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

#include <new>
#include <system_error>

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

// The stores' files, each written through a QSaveFile (QSettings' own for the
// defaults). A writer killed between writing and renaming leaves "<file>.XXXXXX"
// beside its file, and nothing else would ever remove it.
constexpr const char *kStoreFiles[] = {"tmp/UserInfo.txt", "Documents/test.plist", "Documents/daijiaaddress1.plist",
                                       "Library/Preferences/verolt.ini"};

// Exactly the temporary names QSaveFile makes for the file: its name, a dot and six
// random letters or digits. Six lower-case letters are a word more likely than chance
// ("backup"), a name someone gave a copy, so such a name is left alone. Nothing else in
// the folders is ours to remove.
bool isTemporaryNameOf(const QString &name, const QString &file)
{
    if (name.size() != file.size() + 7 || !name.startsWith(file) || name.at(file.size()) != u'.')
        return false;
    bool word = true;
    for (qsizetype i = file.size() + 1; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool lower = c >= u'a' && c <= u'z';
        if (!(lower || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
        word = word && lower;
    }
    return !word;
}

void removeLeftoverTemporaryFiles(const QString &rootPath)
{
    for (const char *relative : kStoreFiles) {
        const QFileInfo store(rootPath + QLatin1Char('/') + QLatin1String(relative));
        const QString file = store.fileName();
        const QDir dir(store.path());
        const QStringList names = dir.entryList({file + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden);
        for (const QString &name : names) {
            const QByteArray native = QFile::encodeName(dir.filePath(name));
            struct stat st;
            // A link of that name is not a temporary file of ours.
            if (!isTemporaryNameOf(name, file) || ::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            if (::unlink(native.constData()) == 0)
                SystemLog::log(
                    lcFoundation(),
                    QStringLiteral("Sandbox: removed %1, left by a write that did not finish").arg(dir.filePath(name)));
        }
    }
}

QString root()
{
    QMutexLocker lock(&mutex());
    const QString path = rootOverride().isEmpty() ? defaultRoot() : rootOverride();
    // A root that cannot be made is reported here; the writes below it then fail and say so.
    (void)ensurePrivateDirectory(path);
    // Once a process, before any store of ours writes: a temporary file there now was
    // left by a writer that was killed.
    static QSet<QString> swept;
    if (!swept.contains(path)) {
        swept.insert(path);
        removeLeftoverTemporaryFiles(path);
    }
    return path;
}

QMutex &hookMutex()
{
    static QMutex m;
    return m;
}

std::function<int(const QString &)> &errorHook()
{
    static std::function<int(const QString &)> hook;
    return hook;
}

int injectedError(const QString &path)
{
    QMutexLocker lock(&hookMutex());
    return errorHook() ? errorHook()(path) : 0;
}

Sandbox::StoreFile failure(int error)
{
    Sandbox::StoreFile found;
    found.state = Sandbox::StoreFile::State::Failed;
    found.error = error;
    return found;
}

Sandbox::StoreFile notAFile()
{
    Sandbox::StoreFile found;
    found.state = Sandbox::StoreFile::State::NotAFile;
    return found;
}

// Reads the whole of an open regular file, one byte past maxBytes at most, so that a
// file grown since fstat is seen to be too large.
Sandbox::StoreFile readOpenFile(int fd, qint64 size, qint64 maxBytes)
{
    const qint64 limit = maxBytes + 1;
    QByteArray data;
    qint64 got = 0;
    try {
        data.resize(qMin(size + 1, limit));
        for (;;) {
            if (got == data.size()) {
                if (got >= limit)
                    break;
                data.resize(qMin(limit, got * 2 + 4096));
            }
            const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return failure(errno);
            if (n == 0)
                break;
            got += n;
        }
    } catch (const std::bad_alloc &) {
        return failure(ENOMEM);
    }
    if (got > maxBytes)
        return notAFile();
    data.truncate(got);
    Sandbox::StoreFile found;
    found.state = Sandbox::StoreFile::State::Read;
    found.data = std::move(data);
    return found;
}

QString damagedCopyPath(const QString &path, int n)
{
    return path + QStringLiteral(".damaged") + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
}

// A copy kept aside may be a directory or a link that once stood at the store's path;
// a link goes as a link, never what it points at.
bool removeCopy(const QString &copy)
{
    const QByteArray native = QFile::encodeName(copy);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode))
        return QDir(copy).removeRecursively();
    return ::unlink(native.constData()) == 0;
}

bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    int renamed = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    // A file system that cannot refuse to replace gets the plain rename; the caller has
    // made sure the target is free.
    if (renamed != 0 && errno == EINVAL)
        renamed = ::rename(source.constData(), target.constData());
    return renamed == 0;
}

// Earlier builds numbered their copies up to ".damaged-100"; past the third they go.
void removeCopiesPastTheLast(const QString &path)
{
    const QFileInfo store(path);
    const QString prefix = store.fileName() + QStringLiteral(".damaged-");
    const QDir dir(store.path());
    for (const QString &name :
         dir.entryList({prefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::System)) {
        bool isNumber = false;
        const int n = QStringView(name).mid(prefix.size()).toInt(&isNumber);
        if (isNumber && n > Sandbox::MaxDamagedCopies && QStringView(name).mid(prefix.size()) == QString::number(n))
            (void)removeCopy(dir.filePath(name));
    }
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

bool Sandbox::writeFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // QSaveFile writes a link's target: a link where our file belongs would have us
    // replace whatever it points at, so the link itself is kept aside first.
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode) && !keepDamagedAside(path))
        return fail(QStringLiteral("a link there cannot be kept aside"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // The temporary file takes the mode of the file it replaces, or one from the umask;
    // set ours before it takes the final name so that it is never readable by others.
    if (!file.setPermissions(kPrivateFile)) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (file.write(data) != data.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

std::optional<QByteArray> Sandbox::readFile(const QString &path, qint64 maxBytes)
{
    StoreFile file = readStoreFile(path, maxBytes);
    if (file.state != StoreFile::State::Read)
        return std::nullopt;
    return std::move(file.data);
}

QString Sandbox::StoreFile::cause() const
{
    switch (state) {
    case State::Missing: return QStringLiteral("no file");
    case State::Read: return QStringLiteral("read");
    case State::NotAFile: return QStringLiteral("not a regular file of a store's size");
    case State::Failed: break;
    }
    return QString::fromStdString(std::generic_category().message(error));
}

Sandbox::StoreFile Sandbox::readStoreFile(const QString &path, qint64 maxBytes)
{
    if (const int injected = injectedError(path))
        return failure(injected);
    // Without O_NONBLOCK, opening a FIFO waits for a writer. What was opened is checked
    // (not the name), so the path cannot change under the check.
    int fd;
    do
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        switch (errno) {
        case ENOENT: return {};
        // A socket, a device without a driver, links that lead round in a circle.
        case ENXIO:
        case ELOOP: return notAFile();
        default: return failure(errno);
        }
    }
    struct stat st;
    StoreFile found;
    if (::fstat(fd, &st) != 0)
        found = failure(errno);
    else if (!S_ISREG(st.st_mode) || st.st_size > maxBytes)
        found = notAFile();
    else
        found = readOpenFile(fd, st.st_size, maxBytes);
    ::close(fd);
    return found;
}

bool Sandbox::keepDamagedAside(const QString &path)
{
    // Stores on two threads may find damage at once; the copies are shuffled by one.
    static QMutex asideMutex;
    QMutexLocker lock(&asideMutex);
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT;
    removeCopiesPastTheLast(path);
    // The oldest copy makes room; each other one moves down a place.
    (void)removeCopy(damagedCopyPath(path, MaxDamagedCopies));
    for (int n = MaxDamagedCopies - 1; n >= 1; --n) {
        if (::lstat(QFile::encodeName(damagedCopyPath(path, n)).constData(), &st) == 0)
            (void)renameNoReplace(damagedCopyPath(path, n), damagedCopyPath(path, n + 1));
    }
    const QString aside = damagedCopyPath(path, 1);
    if (renameNoReplace(path, aside)) {
        SystemLog::log(lcFoundation(), QStringLiteral("Sandbox: %1 is damaged and is kept as %2").arg(path, aside));
        return true;
    }
    const int error = errno;
    SystemLog::log(lcFoundation(), QStringLiteral("Sandbox: %1 is damaged and cannot be kept aside (%2)")
                                       .arg(path, QString::fromStdString(std::generic_category().message(error))));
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

void Sandbox::setReadErrorForTesting(std::function<int(const QString &path)> hook)
{
    QMutexLocker lock(&hookMutex());
    errorHook() = std::move(hook);
}

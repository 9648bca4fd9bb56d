// The app's own directory for the user: Documents/, Library/ and tmp/, private to
// the user (directories 0700, files 0600), every write atomic.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class Sandbox
{
public:
    // $XDG_DATA_HOME/verolt (or ~/.local/share/verolt), created on first use with any
    // missing parent, all 0700; a failure to make it is logged.
    static QString rootPath();
    // Each ends with "/", as the phone's directory paths do.
    static QString documentsDirectory();
    static QString libraryDirectory();
    static QString temporaryDirectory();

    // Writes through a temporary file that replaces the target; the file is 0600.
    [[nodiscard]] static bool writeFileAtomically(const QString &path, const QByteArray &data);
    // Only a regular file is read, and only up to maxBytes: a FIFO, a device or a
    // directory at the path is never opened, so a read neither blocks nor runs on.
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;
    [[nodiscard]] static std::optional<QByteArray> readFile(const QString &path, qint64 maxBytes = MaxFileBytes);

    // A store's file as found: absent, read, or there but unreadable (not a regular
    // file, too large, not readable). A store that finds its file unreadable, or
    // cannot decode it, keeps it aside before it writes a new one.
    struct StoreFile
    {
        enum class State { Missing, Read, Unreadable };
        State state = State::Missing;
        QByteArray data;
    };
    static StoreFile readStoreFile(const QString &path, qint64 maxBytes = MaxFileBytes);
    // Renames what is at path to path + ".damaged" (or ".damaged-2", ... when that is
    // taken: an older damaged copy is never replaced); true when nothing is left there.
    [[nodiscard]] static bool keepDamagedAside(const QString &path);
    static bool fileExists(const QString &path);
    static bool removeFile(const QString &path);

    // Tests: place the sandbox somewhere else (created on demand).
    static void setRootPathForTesting(const QString &path);
};

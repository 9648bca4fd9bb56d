// The app's own directory for the user: Documents/, Library/ and tmp/, private to
// the user (directories 0700, files 0600), every write atomic. The first use in a
// process removes the temporary files a killed writer left beside the stores' files.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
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

    // Writes through a temporary file that replaces the target; the file is 0600. On
    // failure, error (when given) says why.
    [[nodiscard]] static bool writeFileAtomically(const QString &path, const QByteArray &data,
                                                  QString *error = nullptr);
    // Only a regular file is read, and only up to maxBytes: a FIFO, a device or a
    // directory at the path is never opened, so a read neither blocks nor runs on.
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;
    [[nodiscard]] static std::optional<QByteArray> readFile(const QString &path, qint64 maxBytes = MaxFileBytes);

    // A store's file as found. A file that cannot be read at this moment (descriptors
    // or memory used up, an I/O error, no permission) has failed only this operation:
    // the store keeps what it read last and neither keeps the file aside nor writes
    // over it. What is there but cannot be a store's file (not a regular file, too
    // large), or a file that was read and does not decode, is damage: the store keeps
    // it aside before it writes a new one.
    struct StoreFile
    {
        enum class State { Missing, Read, NotAFile, Failed };
        State state = State::Missing;
        QByteArray data;
        int error = 0; // errno of a failure
        QString cause() const;
    };
    static StoreFile readStoreFile(const QString &path, qint64 maxBytes = MaxFileBytes);
    // Renames what is at path to path + ".damaged", the copies kept before moving on to
    // ".damaged-2" and ".damaged-3": at most three, the newest first, so a file that
    // is damaged again and again never fills the disk nor blocks a write. True when
    // nothing is left at path.
    static constexpr int MaxDamagedCopies = 3;
    [[nodiscard]] static bool keepDamagedAside(const QString &path);
    static bool fileExists(const QString &path);
    static bool removeFile(const QString &path);

    // Tests: place the sandbox somewhere else (created on demand).
    static void setRootPathForTesting(const QString &path);
    // Tests: a store's file fails to be read with the errno the hook answers for its
    // path (0: no failure), as when the process has used up its descriptors or may not
    // read the file; writes go on, so that a store that writes anyway is seen to.
    // nullptr ends it.
    static void setReadErrorForTesting(std::function<int(const QString &path)> hook);
};

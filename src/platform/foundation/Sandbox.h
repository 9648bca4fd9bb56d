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
    [[nodiscard]] static std::optional<QByteArray> readFile(const QString &path);
    static bool fileExists(const QString &path);
    static bool removeFile(const QString &path);

    // Tests: place the sandbox somewhere else (created on demand).
    static void setRootPathForTesting(const QString &path);
};

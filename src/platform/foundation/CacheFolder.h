// Where the app keeps what it can fetch again (map tiles, photos): the desktop's cache
// folder, $XDG_CACHE_HOME/verolt (~/.cache/verolt by default), apart from the data in
// the sandbox, so that cleaning caches never touches a customer's records.
//
// Everything from verolt/ down is the app's own and holds only real folders and files:
// a link found where a folder of ours belongs is removed as a link and a folder made in
// its place, and nothing that removes or trims follows a link, so no file outside the
// cache is ever removed, whatever was linked into it.
#pragma once

#include <QString>

class QThreadPool;

class CacheFolder
{
public:
    // The folder with a trailing slash: made when missing, private to the user (0700)
    // at every call whatever its mode was.
    static QString path();
    // A folder inside it ("tiles", "images", "tiles/15/27304"), every part of it made
    // and kept the same way.
    static QString subfolder(const QString &name);

    // Removes what is at path inside the cache folder: a file, a link (as a link), or a
    // folder with all it holds; a link on the way there is never followed. True when
    // nothing is left there; a path outside the cache folder is left alone (false).
    static bool remove(const QString &path);
    // The same below any folder of the app's (the sandbox's former caches): base itself
    // is taken as it is, nothing below it is followed.
    static bool removeBelow(const QString &base, const QString &relativePath);

    // Removes the oldest files below folder (inside the cache folder) until it holds at
    // most three quarters of budget bytes, when it holds more than budget. A link counts
    // as a file of its own and is removed as one; a linked folder is never entered. One
    // pass at a time per process; a call while one runs returns at once. Disk work: not
    // for the main thread.
    static void trim(const QString &folder, qint64 budget);
    // The two threads that read, decode and write cached files: enough to keep a
    // screenful coming, where the global pool would start one per core.
    static QThreadPool &diskPool();
};

// Where the app keeps what it can fetch again (map tiles, photos): the desktop's cache
// folder, $XDG_CACHE_HOME/verolt (~/.cache/verolt by default), apart from the data in
// the sandbox, so that cleaning caches never touches a customer's records.
#pragma once

#include <QString>

class QThreadPool;

class CacheFolder
{
public:
    // The folder with a trailing slash, made private to the user (0700) when missing.
    static QString path();
    // A subfolder of it ("tiles", "images"), made the same way.
    static QString subfolder(const QString &name);
    // Removes the oldest files below folder until it holds at most three quarters of
    // budget bytes, when it holds more than budget. One pass at a time per process;
    // a call while one runs returns at once. Disk work: not for the main thread.
    static void trim(const QString &folder, qint64 budget);
    // The two threads that read, decode and write cached files: enough to keep a
    // screenful coming, where the global pool would start one per core.
    static QThreadPool &diskPool();
};

// Reads and writes the session record file. The two names are the other way round
// from what they do: decodeUserInfo writes, incodeUserInfo reads.
//
// The file is written from the main thread and from the URL session's worker, so
// every access goes through one process-wide lock and every write replaces the whole
// file atomically; a reader never sees half a record.
#pragma once

#include "model/UserInfo.h"

#include <QString>
#include <functional>
#include <optional>

class Persistency
{
public:
    // Archives the record, replacing the file; a failed write leaves the old file, and
    // so does a file that could not be read just now.
    void decodeUserInfo(const UserInfo &info);
    // The stored record, or nothing when the file is missing, damaged or not ours.
    // When the file cannot be read just now, the record this process read last.
    std::optional<UserInfo> incodeUserInfo();
    // Read, change and write as one step under the record lock, so that an answer
    // arriving on the worker cannot overwrite a newer record with an older one. The
    // record is stored when change answers true and leaves a record (not when the file
    // could not be read: change then sees the record read last); change must not read
    // or write the record file itself.
    void updateUserInfo(const std::function<bool(std::optional<UserInfo> &record)> &change);

    static QString recordFilePath();
};

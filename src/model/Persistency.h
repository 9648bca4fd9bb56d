// Reads and writes the session record file. The two names are the other way round
// from what they do: decodeUserInfo writes, incodeUserInfo reads.
//
// The file is written from the main thread and from the URL session's worker, so
// every access goes through one process-wide lock and every write replaces the whole
// file atomically; a reader never sees half a record.
#pragma once

#include "model/UserInfo.h"

#include <QString>
#include <optional>

class Persistency
{
public:
    // Archives the record, replacing the file; a failed write leaves the old file.
    void decodeUserInfo(const UserInfo &info);
    // The stored record, or nothing when the file is missing, damaged or not ours.
    std::optional<UserInfo> incodeUserInfo();

    static QString recordFilePath();
};

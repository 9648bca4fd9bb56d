// The customer's address history: one property-list dictionary in Documents, from
// address text to its entry {"address", "location"}. No cache: every call reads or
// writes the whole file.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class PlistFileUtils
{
public:
    static QString getFilePath();
    // Nothing when the file is missing or is not a property-list dictionary.
    static std::optional<QVariantMap> getData();
    // Value first, key second. An invalid (absent) value removes the key.
    // True when the file was written.
    static bool saveDataWithMutableDictionaryForKey_forKey(const QVariant &value, const QString &key);
    // Does nothing (and makes no file) when there is no readable file.
    static void removeBookWithKey(const QString &key);
};

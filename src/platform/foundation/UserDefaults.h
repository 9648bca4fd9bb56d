// The standard user defaults: small values kept between runs, in an INI file in the
// sandbox's Library/Preferences.
//
// A file that cannot be read at the moment (descriptors used up, an I/O error, no
// permission) is not taken for an empty one: reads answer the values last read in
// this process, writes fail and leave the file as it is, and the log says why. Only
// what is there but holds no defaults (it does not parse, or is no regular file) is
// damage: it reads as empty and is kept aside by the next write.
#pragma once

#include <QString>
#include <QVariant>
#include <optional>

class UserDefaults
{
public:
    static UserDefaults &standardUserDefaults();

    bool hasValueForKey(const QString &key) const;
    QVariant objectForKey(const QString &key) const; // invalid QVariant when absent
    bool boolForKey(const QString &key) const;       // absent reads as false
    qint64 integerForKey(const QString &key) const;  // absent reads as 0
    // The same, but nothing when the defaults could not be read and none were read
    // before: for a caller that must not decide anything from an absence it cannot
    // be sure of.
    std::optional<QVariant> lookupObjectForKey(const QString &key) const;
    std::optional<bool> lookupBoolForKey(const QString &key) const;
    void setObject(const QVariant &value, const QString &key);
    void setBool(bool value, const QString &key);
    void removeObjectForKey(const QString &key);
    void synchronize();

    // Tests: forget everything in memory and on disk.
    void resetForTesting();

private:
    UserDefaults() = default;
};

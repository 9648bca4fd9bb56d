// The standard user defaults: small values kept between runs, in an INI file in the
// sandbox's Library/Preferences.
#pragma once

#include <QString>
#include <QVariant>

class UserDefaults
{
public:
    static UserDefaults &standardUserDefaults();

    bool hasValueForKey(const QString &key) const;
    QVariant objectForKey(const QString &key) const; // invalid QVariant when absent
    bool boolForKey(const QString &key) const;       // absent reads as false
    qint64 integerForKey(const QString &key) const;  // absent reads as 0
    void setObject(const QVariant &value, const QString &key);
    void setBool(bool value, const QString &key);
    void removeObjectForKey(const QString &key);
    void synchronize();

    // Tests: forget everything in memory and on disk.
    void resetForTesting();

private:
    UserDefaults() = default;
};

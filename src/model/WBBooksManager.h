// A second dictionary store of the same kind as the address history, over
// Documents/daijiaaddress1.plist, seeded from the bundle's resource of that name.
// Nothing in the app uses it yet.
#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

class WBBooksManager
{
public:
    static WBBooksManager &sharedInstance();

    QString getPlistPath() const;
    bool isPlistFileExists() const;
    // Both copy the bundle resource to the path when the file does not exist yet.
    void initPlist();
    void createPlist();
    std::optional<QVariantMap> readPlist() const;
    void readPlist(std::optional<QVariantMap> &out) const;
    bool isBookExistsForKey(const QString &key) const;
    int getBooksCount() const;
    void removeBookWithKey(const QString &key);
    void deletePlist();
    // Stores {"value": text} under the key.
    void writePlistWithString_forKey(const QString &text, const QString &key);
    void writePlistWithNSMutableDictionary_forKey(const QVariantMap &dictionary, const QString &key);
    void replaceDictionaryWithString_withDictionaryKey(const QString &text, const QString &key);
    void replaceDictionary_withDictionaryKey(const QVariantMap &dictionary, const QString &key);

private:
    WBBooksManager() = default;
    void copyResourceIfMissing();
};

/*
 * Keeps a string-keyed dictionary in a property-list file in the documents directory. When no file
 * is there yet, it is seeded from a bundle resource of the same name. Every read parses the whole
 * file again and gives nothing when the file yields no dictionary. Every change reads the whole
 * dictionary, alters one key and writes all of it back, so there is no cache to keep in step with
 * the file. The two write methods go through dictionaryToWrite, which picks between the file's
 * contents, an empty start and giving up. Removal goes through readPlist and skips the write when
 * nothing was read.
 */
#include "model/WBBooksManager.h"

#include "model/ModelLog.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SystemLog.h"

#include <QFile>

namespace {

// The dictionary a write adds to: the file's; an empty one when there is no file or
// what is there holds none (kept aside first); nothing when the file could not be read
// just now, as a write then would put one entry over all the others.
std::optional<QVariantMap> dictionaryToWrite(const QString &path)
{
    const PropertyList::StoredDictionary stored = PropertyList::readDictionaryStore(path);
    switch (stored.state) {
    case PropertyList::StoredDictionary::State::Missing: return QVariantMap();
    case PropertyList::StoredDictionary::State::Read: return stored.dictionary;
    case PropertyList::StoredDictionary::State::Damaged:
        if (Sandbox::keepDamagedAside(path))
            return QVariantMap();
        return std::nullopt;
    case PropertyList::StoredDictionary::State::Failed:
        SystemLog::log(lcModel(), QStringLiteral("WBBooksManager: %1 could not be read (%2)").arg(path, stored.cause));
        return std::nullopt;
    }
    // Reached only for a state value outside the four cases; it is treated like a failed read, so
    // nothing is written.
    return std::nullopt;
}

} // namespace

WBBooksManager &WBBooksManager::sharedInstance()
{
    // A function-local static: one instance, made on the first call.
    static WBBooksManager instance;
    return instance;
}

QString WBBooksManager::getPlistPath() const
{
    return Sandbox::documentsDirectory() + QStringLiteral("daijiaaddress1.plist");
}

bool WBBooksManager::isPlistFileExists() const
{
    const bool exists = Sandbox::fileExists(getPlistPath());
    if (!exists)
        SystemLog::log(lcModel(), QStringLiteral("not exists"));
    return exists;
}

void WBBooksManager::copyResourceIfMissing()
{
    // An existing file is never overwritten by the resource, so entries stored earlier survive
    // later calls.
    if (Sandbox::fileExists(getPlistPath()))
        return;
    const QString resource = Bundle::pathForResource(QStringLiteral("daijiaaddress1"), QStringLiteral("plist"));
    // Without the resource, or when it cannot be opened, no file is made; a later write then
    // starts from an empty dictionary.
    if (resource.isNull())
        return;
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The next read simply finds no file; the log says why.
    if (!Sandbox::writeFileAtomically(getPlistPath(), file.readAll()))
        SystemLog::log(lcModel(), QStringLiteral("WBBooksManager: %1 could not be written").arg(getPlistPath()));
}

void WBBooksManager::initPlist()
{
    copyResourceIfMissing();
}

void WBBooksManager::createPlist()
{
    copyResourceIfMissing();
}

std::optional<QVariantMap> WBBooksManager::readPlist() const
{
    return PropertyList::dictionaryWithContentsOfFile(getPlistPath());
}

void WBBooksManager::readPlist(std::optional<QVariantMap> &out) const
{
    out = readPlist();
}

bool WBBooksManager::isBookExistsForKey(const QString &key) const
{
    const std::optional<QVariantMap> dictionary = readPlist();
    return dictionary && dictionary->contains(key);
}

int WBBooksManager::getBooksCount() const
{
    const std::optional<QVariantMap> dictionary = readPlist();
    // Nothing read counts as zero entries, the same as an empty dictionary.
    return dictionary ? int(dictionary->size()) : 0;
}

void WBBooksManager::removeBookWithKey(const QString &key)
{
    std::optional<QVariantMap> dictionary = readPlist();
    // Without a dictionary nothing is written, so a file that could not be read is left as it is.
    if (!dictionary)
        return;
    // A key that is not there still leads to a rewrite of the unchanged dictionary.
    dictionary->remove(key);
    if (!PropertyList::writeDictionaryToFile(*dictionary, getPlistPath()))
        SystemLog::log(lcModel(), QStringLiteral("WBBooksManager: %1 could not be written").arg(getPlistPath()));
}

void WBBooksManager::deletePlist()
{
    Sandbox::removeFile(getPlistPath());
}

void WBBooksManager::writePlistWithString_forKey(const QString &text, const QString &key)
{
    copyResourceIfMissing();
    std::optional<QVariantMap> dictionary = dictionaryToWrite(getPlistPath());
    // insert replaces any entry already under the key: writing "b" under "k" over {"k": {"value":
    // "a"}} leaves {"k": {"value": "b"}}.
    if (dictionary)
        dictionary->insert(key, QVariantMap{{QStringLiteral("value"), text}});
    if (dictionary && PropertyList::writeDictionaryToFile(*dictionary, getPlistPath()))
        SystemLog::log(lcModel(), QStringLiteral("write ok!"));
    else
        SystemLog::log(lcModel(), QStringLiteral("ddd"));
}

void WBBooksManager::writePlistWithNSMutableDictionary_forKey(const QVariantMap &value, const QString &key)
{
    // This variant does not seed from the bundle first: with no file, the dictionary starts empty
    // and the file ends up holding this one key.
    std::optional<QVariantMap> dictionary = dictionaryToWrite(getPlistPath());
    if (dictionary)
        dictionary->insert(key, value);
    if (dictionary && PropertyList::writeDictionaryToFile(*dictionary, getPlistPath()))
        SystemLog::log(lcModel(), QStringLiteral("write ok!"));
    else
        SystemLog::log(lcModel(), QStringLiteral("write false"));
}

void WBBooksManager::replaceDictionaryWithString_withDictionaryKey(const QString &text, const QString &key)
{
    // The removal reads and writes the file once, and the write reads and writes it again. If the
    // removal finds nothing to read, the write still runs under its own rules.
    removeBookWithKey(key);
    writePlistWithString_forKey(text, key);
}

void WBBooksManager::replaceDictionary_withDictionaryKey(const QVariantMap &dictionary, const QString &key)
{
    removeBookWithKey(key);
    writePlistWithNSMutableDictionary_forKey(dictionary, key);
}

#include "model/PlistFileUtils.h"

#include "model/ModelLog.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SystemLog.h"

namespace {

// The stored dictionary, and whether a file is there that could not be read: that one
// holds the customer's addresses still, so it is kept aside, never written over.
struct Stored
{
    std::optional<QVariantMap> dictionary;
    bool damaged = false;
};

Stored readStored()
{
    const Sandbox::StoreFile file = Sandbox::readStoreFile(PlistFileUtils::getFilePath());
    if (file.state == Sandbox::StoreFile::State::Missing)
        return {};
    Stored stored;
    if (file.state == Sandbox::StoreFile::State::Read)
        stored.dictionary = PropertyList::dictionaryWithXmlData(file.data);
    stored.damaged = !stored.dictionary;
    return stored;
}

} // namespace

QString PlistFileUtils::getFilePath()
{
    return Sandbox::documentsDirectory() + QStringLiteral("test.plist");
}

std::optional<QVariantMap> PlistFileUtils::getData()
{
    return readStored().dictionary;
}

bool PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(const QVariant &value, const QString &key)
{
    Stored stored = readStored();
    if (stored.damaged && !Sandbox::keepDamagedAside(getFilePath()))
        return false;
    QVariantMap dictionary = stored.dictionary.value_or(QVariantMap());
    // The key as it will read back, so that saving the same address again replaces it.
    const QString storedKey = PropertyList::storableText(key);
    if (value.isValid())
        dictionary.insert(storedKey, value);
    else
        dictionary.remove(storedKey);
    return PropertyList::writeDictionaryToFile(dictionary, getFilePath());
}

void PlistFileUtils::removeBookWithKey(const QString &key)
{
    std::optional<QVariantMap> dictionary = getData();
    if (!dictionary)
        return;
    dictionary->remove(PropertyList::storableText(key));
    if (!PropertyList::writeDictionaryToFile(*dictionary, getFilePath()))
        SystemLog::log(lcModel(), QStringLiteral("PlistFileUtils: %1 could not be written").arg(getFilePath()));
}

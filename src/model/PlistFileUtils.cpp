#include "model/PlistFileUtils.h"

#include "model/ModelLog.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SystemLog.h"

QString PlistFileUtils::getFilePath()
{
    return Sandbox::documentsDirectory() + QStringLiteral("test.plist");
}

std::optional<QVariantMap> PlistFileUtils::getData()
{
    return PropertyList::dictionaryWithContentsOfFile(getFilePath());
}

bool PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(const QVariant &value, const QString &key)
{
    QVariantMap dictionary = getData().value_or(QVariantMap());
    if (value.isValid())
        dictionary.insert(key, value);
    else
        dictionary.remove(key);
    return PropertyList::writeDictionaryToFile(dictionary, getFilePath());
}

void PlistFileUtils::removeBookWithKey(const QString &key)
{
    std::optional<QVariantMap> dictionary = getData();
    if (!dictionary)
        return;
    dictionary->remove(key);
    if (!PropertyList::writeDictionaryToFile(*dictionary, getFilePath()))
        SystemLog::log(lcModel(), QStringLiteral("PlistFileUtils: %1 could not be written").arg(getFilePath()));
}

#include "model/PlistFileUtils.h"

#include "model/ModelLog.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SystemLog.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// The history as last read or written. A read that fails for a moment (descriptors
// used up, an I/O error) hands this on: an empty history then would hide the
// customer's addresses from the screen for no reason of theirs.
struct LastRead
{
    QString path;
    std::optional<QVariantMap> dictionary;
};

QMutex &lastReadMutex()
{
    static QMutex m;
    return m;
}

LastRead &lastRead()
{
    static LastRead last;
    return last;
}

void remember(const QString &path, const std::optional<QVariantMap> &dictionary)
{
    QMutexLocker lock(&lastReadMutex());
    lastRead() = {path, dictionary};
}

// The stored dictionary; whether a file is there that does not hold one (it may hold
// the customer's addresses still, so it is kept aside, never written over); and
// whether the file could not be read at all, when nothing may be written.
struct Stored
{
    std::optional<QVariantMap> dictionary;
    bool damaged = false;
    bool failed = false;
};

Stored readStored()
{
    const QString path = PlistFileUtils::getFilePath();
    const PropertyList::StoredDictionary file = PropertyList::readDictionaryStore(path);
    Stored stored;
    switch (file.state) {
    case PropertyList::StoredDictionary::State::Missing: break;
    case PropertyList::StoredDictionary::State::Read: stored.dictionary = file.dictionary; break;
    case PropertyList::StoredDictionary::State::Damaged: stored.damaged = true; break;
    case PropertyList::StoredDictionary::State::Failed: {
        SystemLog::log(lcModel(), QStringLiteral("PlistFileUtils: %1 could not be read (%2)").arg(path, file.cause));
        stored.failed = true;
        QMutexLocker lock(&lastReadMutex());
        if (lastRead().path == path)
            stored.dictionary = lastRead().dictionary;
        return stored;
    }
    }
    remember(path, stored.dictionary);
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
    if (stored.failed) {
        SystemLog::log(lcModel(), QStringLiteral("PlistFileUtils: nothing saved over a file that was not read"));
        return false;
    }
    if (stored.damaged && !Sandbox::keepDamagedAside(getFilePath()))
        return false;
    QVariantMap dictionary = stored.dictionary.value_or(QVariantMap());
    // The key as it will read back, so that saving the same address again replaces it.
    const QString storedKey = PropertyList::storableText(key);
    if (value.isValid())
        dictionary.insert(storedKey, value);
    else
        dictionary.remove(storedKey);
    QString error;
    if (!PropertyList::writeDictionaryToFile(dictionary, getFilePath(), &error)) {
        SystemLog::log(lcModel(),
                       QStringLiteral("PlistFileUtils: %1 could not be written (%2)").arg(getFilePath(), error));
        return false;
    }
    remember(getFilePath(), dictionary);
    return true;
}

void PlistFileUtils::removeBookWithKey(const QString &key)
{
    Stored stored = readStored();
    if (stored.failed || !stored.dictionary)
        return;
    stored.dictionary->remove(PropertyList::storableText(key));
    QString error;
    if (PropertyList::writeDictionaryToFile(*stored.dictionary, getFilePath(), &error))
        remember(getFilePath(), stored.dictionary);
    else
        SystemLog::log(lcModel(),
                       QStringLiteral("PlistFileUtils: %1 could not be written (%2)").arg(getFilePath(), error));
}

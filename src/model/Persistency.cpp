#include "model/Persistency.h"

#include "model/ModelLog.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SystemLog.h"

#include <QMutex>
#include <QMutexLocker>
#include <QVariantMap>

namespace {

QMutex &recordLock()
{
    static QMutex lock;
    return lock;
}

const QString kClientId = QStringLiteral("ClientId");
const QString kName = QStringLiteral("Name");
const QString kProtocol = QStringLiteral("Protocol");
const QString kSex = QStringLiteral("Sex");
const QString kTel = QStringLiteral("Tel");
const QString kVer = QStringLiteral("Ver");
const QString kImage = QStringLiteral("Image");
const QString kSignTime = QStringLiteral("SignTime");

void putText(QVariantMap &values, const QString &key, const QString &text)
{
    if (!text.isNull())
        values.insert(key, text);
}

// A value of the wrong kind under one of our keys counts as absent, like a missing key.
QString takeText(const QVariantMap &values, const QString &key)
{
    const QVariant v = values.value(key);
    if (v.typeId() != QMetaType::QString)
        return QString();
    QString text = v.toString();
    if (text.isNull())
        text = QLatin1String(""); // an empty text stays a text, not an absent one
    return text;
}

QByteArray archiveRecord(const UserInfo &info)
{
    QVariantMap values;
    putText(values, kClientId, info.uClientId());
    putText(values, kName, info.uName());
    putText(values, kProtocol, info.uProtocol());
    putText(values, kSex, info.uSex());
    putText(values, kTel, info.uTel());
    putText(values, kVer, info.uVer());
    if (!info.uCodeImg().isNull())
        values.insert(kImage, info.uCodeImg());
    if (info.uSignTime().isValid())
        values.insert(kSignTime, info.uSignTime());
    return KeyedArchive::archivedDataWithValues(values);
}

std::optional<UserInfo> unarchiveRecord(const QByteArray &data)
{
    const std::optional<QVariantMap> values = KeyedArchive::unarchiveValuesWithData(data);
    if (!values)
        return std::nullopt;

    UserInfo info;
    info.setUClientId(takeText(*values, kClientId));
    info.setUName(takeText(*values, kName));
    info.setUProtocol(takeText(*values, kProtocol));
    info.setUSex(takeText(*values, kSex));
    info.setUTel(takeText(*values, kTel));
    info.setUVer(takeText(*values, kVer));
    const QVariant image = values->value(kImage);
    if (image.typeId() == QMetaType::QImage)
        info.setUCodeImg(image.value<QImage>());
    const QVariant signTime = values->value(kSignTime);
    if (signTime.typeId() == QMetaType::QDateTime)
        info.setUSignTime(signTime.toDateTime());
    return info;
}

} // namespace

// The caller holds the record lock. The file as found: a record, none, whether a file
// is there that does not read as one, and whether it could not be read at all.
struct StoredRecord
{
    std::optional<UserInfo> record;
    bool damaged = false;
    bool failed = false;
};

// Under the record lock: the record as last read or written. A read that fails for a
// moment (descriptors used up, an I/O error) hands it on, so that the running app
// does not take the customer for signed out.
struct LastRecord
{
    QString path;
    std::optional<UserInfo> record;
};

static LastRecord &lastRecord()
{
    static LastRecord last;
    return last;
}

static StoredRecord readRecord()
{
    const QString path = Persistency::recordFilePath();
    const Sandbox::StoreFile file = Sandbox::readStoreFile(path);
    StoredRecord stored;
    switch (file.state) {
    case Sandbox::StoreFile::State::Missing: break;
    case Sandbox::StoreFile::State::Read:
        stored.record = unarchiveRecord(file.data);
        stored.damaged = !stored.record;
        break;
    case Sandbox::StoreFile::State::NotAFile: stored.damaged = true; break;
    case Sandbox::StoreFile::State::Failed:
        SystemLog::log(lcModel(), QStringLiteral("Persistency: %1 could not be read (%2)").arg(path, file.cause()));
        stored.failed = true;
        if (lastRecord().path == path)
            stored.record = lastRecord().record;
        return stored;
    }
    lastRecord() = {path, stored.record};
    return stored;
}

// The caller holds the record lock. A record that could not be written leaves the old
// one in place; the log says so, since nothing on screen will. A file that does not
// read as a record is kept aside first rather than written over; one that could not be
// read at all is left as it is.
static void storeRecord(const UserInfo &record, const QByteArray &data, const StoredRecord &found)
{
    const QString path = Persistency::recordFilePath();
    QString error;
    if (found.failed)
        error = QStringLiteral("the file there could not be read");
    else if (found.damaged && !Sandbox::keepDamagedAside(path))
        error = QStringLiteral("the damaged file there could not be kept aside");
    else if (Sandbox::writeFileAtomically(path, data, &error)) {
        lastRecord() = {path, record};
        return;
    }
    SystemLog::log(lcModel(),
                   QStringLiteral("Persistency: the record could not be written to %1 (%2)").arg(path, error));
}

QString Persistency::recordFilePath()
{
    return Sandbox::temporaryDirectory() + QStringLiteral("UserInfo.txt");
}

void Persistency::decodeUserInfo(const UserInfo &info)
{
    const QByteArray data = archiveRecord(info);
    QMutexLocker locker(&recordLock());
    storeRecord(info, data, readRecord());
}

std::optional<UserInfo> Persistency::incodeUserInfo()
{
    QMutexLocker locker(&recordLock());
    return readRecord().record;
}

void Persistency::updateUserInfo(const std::function<bool(std::optional<UserInfo> &record)> &change)
{
    QMutexLocker locker(&recordLock());
    StoredRecord stored = readRecord();
    if (change(stored.record) && stored.record)
        storeRecord(*stored.record, archiveRecord(*stored.record), stored);
}

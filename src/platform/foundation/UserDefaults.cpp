#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Sandbox.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSettings>

#include <memory>

// Values are stored as a QDataStream image of the QVariant, so that a bool comes back
// a bool and a number a number, not the text an INI file would make of them.

namespace {

QMutex &mutex()
{
    static QMutex m;
    return m;
}

QString preferencesPath()
{
    return Sandbox::libraryDirectory() + QStringLiteral("Preferences/verolt.ini");
}

// A settings object of the calling thread for one operation: QSettings is a QObject
// that syncs itself from its own thread's events, so one shared instance would be
// touched from two threads. Qt caches the parsed file between instances.
std::unique_ptr<QSettings> settings()
{
    const QString path = preferencesPath();
    const QString dir = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(dir)) {
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // QSettings would open whatever is there: a FIFO blocks it, /dev/zero never ends.
    // Such a file, or one it cannot parse, is kept aside and the defaults start afresh.
    if (Sandbox::readStoreFile(path).state == Sandbox::StoreFile::State::Unreadable)
        (void)Sandbox::keepDamagedAside(path);
    auto s = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (s->status() == QSettings::FormatError) {
        s.reset();
        (void)Sandbox::keepDamagedAside(path);
        s = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    return s;
}

void writeThrough(QSettings &s)
{
    s.sync();
    if (QFile::exists(s.fileName()))
        QFile::setPermissions(s.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QByteArray encode(const QVariant &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

QVariant decode(const QVariant &stored)
{
    if (stored.typeId() != QMetaType::QByteArray)
        return stored; // written by hand: take it as it stands
    const QByteArray bytes = stored.toByteArray();
    QDataStream in(bytes);
    QVariant value;
    in >> value;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return QVariant();
    return value;
}

} // namespace

UserDefaults &UserDefaults::standardUserDefaults()
{
    static UserDefaults *defaults = new UserDefaults;
    return *defaults;
}

bool UserDefaults::hasValueForKey(const QString &key) const
{
    return objectForKey(key).isValid();
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    QMutexLocker lock(&mutex());
    const auto s = settings();
    if (!s->contains(key))
        return QVariant();
    return decode(s->value(key));
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString) {
        // The phone's reading of a text: "YES" or "true" in any case, or a number not 0.
        const QString t = v.toString().trimmed();
        return t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
               || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || Json::leadingInteger(t) != 0;
    }
    return v.toBool();
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    switch (v.typeId()) {
    case QMetaType::QString: return Json::leadingInteger(v.toString());
    case QMetaType::Double:
    case QMetaType::Float: return Json::toInt64(v.toDouble());
    default: return v.toLongLong();
    }
}

void UserDefaults::setObject(const QVariant &value, const QString &key)
{
    // Setting nothing removes the key, as on the phone.
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    QMutexLocker lock(&mutex());
    const auto s = settings();
    s->setValue(key, encode(value));
    writeThrough(*s);
}

void UserDefaults::setBool(bool value, const QString &key)
{
    setObject(QVariant(value), key);
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    QMutexLocker lock(&mutex());
    const auto s = settings();
    s->remove(key);
    writeThrough(*s);
}

void UserDefaults::synchronize()
{
    QMutexLocker lock(&mutex());
    writeThrough(*settings());
}

void UserDefaults::resetForTesting()
{
    QMutexLocker lock(&mutex());
    const auto s = settings();
    s->clear();
    s->sync();
    QFile::remove(s->fileName());
}

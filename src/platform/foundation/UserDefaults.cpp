#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/FoundationLog.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SystemLog.h"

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

// Under the mutex: the values as last read from the file or written to it.
struct LastRead
{
    QString path;
    QVariantMap values;
};

std::optional<LastRead> &lastRead()
{
    static std::optional<LastRead> last;
    return last;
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

void rememberValues(const QString &path, const QSettings &s)
{
    LastRead last{path, {}};
    for (const QString &key : s.allKeys()) {
        const QVariant value = decode(s.value(key));
        if (value.isValid())
            last.values.insert(key, value);
    }
    lastRead() = std::move(last);
}

// The defaults for one operation, as a settings object of the calling thread:
// QSettings is a QObject that syncs itself from its own thread's events, so one shared
// instance would be touched from two threads.
struct Opened
{
    std::unique_ptr<QSettings> settings; // null when the file was not handed to QSettings
    bool damaged = false;                // what is there holds no defaults
    QString cause;                       // why the file could not be read
};

Opened openDefaults()
{
    const QString path = preferencesPath();
    const QString dir = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(dir)) {
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    Opened opened;
    // QSettings opens whatever is there and blocks on a FIFO; and a file it cannot open
    // reads to it as an empty one. So the file is tried first, and only a readable
    // regular file, or none, is handed to it.
    const Sandbox::StoreFile probe = Sandbox::readStoreFile(path);
    switch (probe.state) {
    case Sandbox::StoreFile::State::Failed: opened.cause = probe.cause(); return opened;
    case Sandbox::StoreFile::State::NotAFile: opened.damaged = true; return opened;
    case Sandbox::StoreFile::State::Missing:
    case Sandbox::StoreFile::State::Read: break;
    }
    auto s = std::make_unique<QSettings>(path, QSettings::IniFormat);
    switch (s->status()) {
    case QSettings::NoError: opened.settings = std::move(s); break;
    case QSettings::FormatError: opened.damaged = true; break;
    // The file was read a moment ago; this open failed for the same passing reasons.
    case QSettings::AccessError: opened.cause = QStringLiteral("it could not be opened again"); break;
    }
    return opened;
}

// Under the mutex: the value under key, or nothing when the file could not be read and
// no values were read before.
std::optional<QVariant> lookup(const QString &key)
{
    const Opened opened = openDefaults();
    const QString path = preferencesPath();
    if (opened.settings) {
        rememberValues(path, *opened.settings);
    } else if (opened.damaged) {
        lastRead() = LastRead{path, {}};
    } else {
        SystemLog::log(lcFoundation(),
                       QStringLiteral("UserDefaults: %1 could not be read (%2)").arg(path, opened.cause));
        if (!lastRead() || lastRead()->path != path)
            return std::nullopt;
    }
    return lastRead()->values.value(key);
}

// Under the mutex: one change written through at once, as the next run must find it
// without a flush.
void write(const std::function<void(QSettings &)> &change)
{
    const QString path = preferencesPath();
    Opened opened = openDefaults();
    if (opened.damaged && Sandbox::keepDamagedAside(path))
        opened = openDefaults();
    if (!opened.settings) {
        SystemLog::log(lcFoundation(),
                       QStringLiteral("UserDefaults: nothing written to %1 (%2)")
                           .arg(path, opened.damaged ? QStringLiteral("damaged and not kept aside") : opened.cause));
        return;
    }
    QSettings &s = *opened.settings;
    change(s);
    s.sync();
    if (s.status() != QSettings::NoError) {
        SystemLog::log(lcFoundation(), QStringLiteral("UserDefaults: %1 could not be written").arg(path));
        return;
    }
    if (QFile::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    rememberValues(path, s);
}

bool readsAsYes(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString) {
        // The phone's reading of a text: "YES" or "true" in any case, or a number not 0.
        const QString t = v.toString().trimmed();
        return t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
               || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || Json::leadingInteger(t) != 0;
    }
    return v.toBool();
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
    return lookupObjectForKey(key).value_or(QVariant());
}

std::optional<QVariant> UserDefaults::lookupObjectForKey(const QString &key) const
{
    QMutexLocker lock(&mutex());
    return lookup(key);
}

std::optional<bool> UserDefaults::lookupBoolForKey(const QString &key) const
{
    const std::optional<QVariant> v = lookupObjectForKey(key);
    if (!v)
        return std::nullopt;
    return readsAsYes(*v);
}

bool UserDefaults::boolForKey(const QString &key) const
{
    return readsAsYes(objectForKey(key));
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
    write([&](QSettings &s) { s.setValue(key, encode(value)); });
}

void UserDefaults::setBool(bool value, const QString &key)
{
    setObject(QVariant(value), key);
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    QMutexLocker lock(&mutex());
    write([&](QSettings &s) { s.remove(key); });
}

void UserDefaults::synchronize()
{
    QMutexLocker lock(&mutex());
    write([](QSettings &) {});
}

void UserDefaults::resetForTesting()
{
    QMutexLocker lock(&mutex());
    lastRead().reset();
    const QString path = preferencesPath();
    {
        QSettings s(path, QSettings::IniFormat);
        s.clear();
        s.sync();
    }
    QFile::remove(path);
}

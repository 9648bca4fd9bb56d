// The ways the stand-in can be told to answer one operation badly. The operation
// still takes effect; only its answer is spoiled (except Slow, which answers well,
// late).
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

enum class FaultMode {
    None,
    Slow,        // the normal answer after delayMs
    NoBody,      // 200 with an empty body
    Dropped,     // headers promise a body, then the connection closes
    NotJson,     // 200 with an HTML page
    JsonScalar,  // 200 with the JSON number 1
    WrongShape,  // an array where an object belongs, {"result":0} where an array belongs
    WrongTypes,  // texts become numbers (null when they read as none), numbers become true
    Http500,     // the normal JSON body under status 500
    HugeValues,  // numbers become 1e30, numeric texts "99999999999", other texts 4 kB long
    HugeBody,    // 200 with a body of HugeBodyBytes, its length announced
    EndlessBody, // 200 with a body that never ends (no length, sent as fast as it is taken)
    Custom,      // the status and body the test gave
};

struct Fault
{
    FaultMode mode = FaultMode::None;
    int delayMs = 0;    // Slow
    int remaining = -1; // answers left to spoil; -1 until cleared
    int status = 200;   // Custom
    QByteArray body;    // Custom

    static Fault slow(int ms)
    {
        Fault f;
        f.mode = FaultMode::Slow;
        f.delayMs = ms;
        return f;
    }
    static Fault of(FaultMode m)
    {
        Fault f;
        f.mode = m;
        return f;
    }
    static Fault custom(int status, const QByteArray &body)
    {
        Fault f;
        f.mode = FaultMode::Custom;
        f.status = status;
        f.body = body;
        return f;
    }
};

class FaultModes
{
public:
    static constexpr qint64 HugeBodyBytes = 256LL * 1024 * 1024;
    static QString name(FaultMode m);
    // Every mode's name, in the order above, for help texts.
    static QStringList names();
    // Accepts the names name() gives ("slow", "no-body", ...); None when unknown.
    static FaultMode fromName(const QString &name);
    // The spoiled form of a normal JSON answer (for the modes that transform one).
    static QJsonDocument transform(FaultMode m, const QJsonDocument &normal);
};

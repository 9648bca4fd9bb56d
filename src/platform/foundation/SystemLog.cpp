#include "platform/foundation/SystemLog.h"

#include <QDebug>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace {

QMutex &mutex()
{
    static QMutex m;
    return m;
}

QStringList &secrets()
{
    static QStringList s;
    return s;
}

std::function<void(const QString &)> &sink()
{
    static std::function<void(const QString &)> s;
    return s;
}

const QString kMasked = QStringLiteral("***");

// The names under which the server and the app carry secrets: session token, SMS
// code, payment password, payment code, service keys, and the payment service's
// notice id, signature and account number. Matched as whole names, so "driverKey"
// or "protocolVersion" stay readable.
const QString kNames = QStringLiteral("protocol|captcha|password|dimensionalCode|key|notify_id|sign|accountNum");

// The patterns can only match where one of the names stands: most lines name none, and
// for them the patterns are neither compiled nor run.
bool namesASecret(const QString &line)
{
    static const QStringList names = kNames.split(QLatin1Char('|'));
    for (const QString &name : names) {
        if (line.contains(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// name=value as in a URL query, and name = value as in a dictionary's description.
const QRegularExpression &assignmentPattern()
{
    static const QRegularExpression re(
        QStringLiteral(R"re((?<![\w%])(%1)(\s*=\s*)("(?:[^"\\]|\\.)*"|[^&\s;,"'}#)]+))re").arg(kNames),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// "name": value as in JSON.
const QRegularExpression &jsonPattern()
{
    static const QRegularExpression re(
        QStringLiteral(R"re(("(?:%1)"\s*:\s*)("(?:[^"\\]|\\.)*"|[^,}\]\s]+))re").arg(kNames),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Replaces capture group `group` of every match by the mask, keeping the rest.
QString maskGroup(const QString &line, const QRegularExpression &re, int group, const QString &replacement)
{
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(line).mid(last, m.capturedStart(group) - last);
        out += replacement;
        last = m.capturedEnd(group);
    }
    out += QStringView(line).mid(last);
    return out;
}

} // namespace

void SystemLog::log(const QLoggingCategory &category, const QString &line)
{
    if (!category.isInfoEnabled())
        return;
    const QString masked = mask(line);
    qCInfo(category).noquote() << masked;
    std::function<void(const QString &)> s;
    {
        QMutexLocker lock(&mutex());
        s = sink();
    }
    if (s)
        s(masked);
}

QString SystemLog::mask(const QString &line)
{
    QString out = line;
    QStringList known;
    {
        QMutexLocker lock(&mutex());
        known = secrets();
    }
    // Literal secrets first: a key may appear anywhere, not only after its name.
    for (const QString &secret : std::as_const(known))
        out.replace(secret, kMasked);
    if (!namesASecret(out))
        return out;
    out = maskGroup(out, jsonPattern(), 2, QStringLiteral("\"***\""));
    out = maskGroup(out, assignmentPattern(), 3, kMasked);
    return out;
}

void SystemLog::addSecret(const QString &secret)
{
    if (secret.isEmpty())
        return;
    QMutexLocker lock(&mutex());
    QStringList &s = secrets();
    const QString escaped = QString::fromLatin1(QUrl::toPercentEncoding(secret));
    for (const QString &form : {secret, escaped}) {
        if (!s.contains(form))
            s.append(form);
    }
    // Longer forms first, so that a secret containing another is masked whole.
    std::sort(s.begin(), s.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

void SystemLog::setSinkForTesting(std::function<void(const QString &)> s)
{
    QMutexLocker lock(&mutex());
    sink() = std::move(s);
}

#include "platform/foundation/SystemLog.h"

#include <algorithm>

#include <QDebug>
#include <QHash>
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

// Screens and the map log the same lines again and again (the map two per driver pin):
// a line masked once is a lookup the next time. Short lines only, and not many, so the
// memo stays a few pages; it starts afresh when full and whenever a secret is added
// (a line memoised before must now be masked with it). Guarded by mutex().
struct Memo
{
    static constexpr qsizetype kMaxLines = 256;
    static constexpr qsizetype kMaxLineLength = 160;
    QHash<QString, QString> lines;
    quint64 generation = 0; // moves on with every secret added
};

Memo &memo()
{
    static Memo m;
    return m;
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
QRegularExpression assignmentPatternOf(const QString &names)
{
    return QRegularExpression(
        QStringLiteral(R"re((?<![\w%])(%1)(\s*=\s*)("(?:[^"\\]|\\.)*"|[^&\s;,"'}#)]+))re").arg(names),
        QRegularExpression::CaseInsensitiveOption);
}

// "name": value as in JSON.
QRegularExpression jsonPatternOf(const QString &names)
{
    return QRegularExpression(QStringLiteral(R"re(("(?:%1)"\s*:\s*)("(?:[^"\\]|\\.)*"|[^,}\]\s]+))re").arg(names),
                              QRegularExpression::CaseInsensitiveOption);
}

const QRegularExpression &assignmentPattern()
{
    static const QRegularExpression re = assignmentPatternOf(kNames);
    return re;
}

const QRegularExpression &jsonPattern()
{
    static const QRegularExpression re = jsonPatternOf(kNames);
    return re;
}

// Phone numbers, the customer's and the drivers': any value under a phone's name, and
// anywhere a mobile number (11 digits from 13 to 19, perhaps after +86, in groups of
// 3-4-4). They keep their last four digits, enough to tell two apart. The operator's
// hotline (a 400 number of the build, printed on every page) stays readable.
const QString kPhoneNames = QStringLiteral("clientTel|contactTel|driverTel|tel|mobile|phone");

const QRegularExpression &phoneAssignmentPattern()
{
    static const QRegularExpression re = assignmentPatternOf(kPhoneNames);
    return re;
}

const QRegularExpression &phoneJsonPattern()
{
    static const QRegularExpression re = jsonPatternOf(kPhoneNames);
    return re;
}

const QRegularExpression &mobileNumberPattern()
{
    static const QRegularExpression re(
        QStringLiteral(R"re((?<!\d)(?:(?:\+|%2B)?86[ -]?)?(1[3-9]\d(?:[ -]?\d{4}){2})(?!\d))re"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Fewer than seven digits make no phone number (a landline has seven or eight and an
// area code): such a value, one the server masked already for instance, stays.
QString keepLastFourDigits(QStringView value)
{
    QString out = value.toString();
    qsizetype digits = 0;
    for (QChar c : value)
        digits += c.isDigit() ? 1 : 0;
    if (digits < 7)
        return out;
    for (qsizetype i = 0; i < out.size() && digits > 4; ++i) {
        if (out.at(i).isDigit()) {
            out[i] = QLatin1Char('*');
            --digits;
        }
    }
    return out;
}

// Replaces capture group `group` of every match by what `replace` makes of it,
// keeping the rest (and the line itself, shared, when nothing matches).
QString maskGroup(const QString &line, const QRegularExpression &re, int group,
                  const std::function<QString(QStringView)> &replace)
{
    auto it = re.globalMatch(line);
    if (!it.hasNext())
        return line;
    QString out;
    qsizetype last = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(line).mid(last, m.capturedStart(group) - last);
        out += replace(m.capturedView(group));
        last = m.capturedEnd(group);
    }
    out += QStringView(line).mid(last);
    return out;
}

// Whether a phone pattern could change the line: each needs seven digits or more (see
// keepLastFourDigits), and either a phone's name or, for a mobile number, eleven digits
// in one run of digits, blanks and hyphens. Most lines (coordinates, times, ids) fail it
// and never reach the regex engine.
bool mayHoldAPhone(const QString &line)
{
    qsizetype digits = 0, run = 0;
    bool mobileRun = false;
    for (QChar c : line) {
        if (c.isDigit()) {
            ++digits;
            mobileRun = mobileRun || ++run >= 11;
        } else if (c != u' ' && c != u'-') {
            run = 0;
        }
    }
    if (digits < 7)
        return false;
    static const QStringList names = kPhoneNames.split(QLatin1Char('|'));
    return mobileRun || std::any_of(names.cbegin(), names.cend(), [&line](const QString &name) {
               return line.contains(name, Qt::CaseInsensitive);
           });
}

// The patterns, in their order, over a line whose literal secrets are masked already.
QString maskPatterns(QString out)
{
    if (mayHoldAPhone(out)) {
        out = maskGroup(out, phoneJsonPattern(), 2, keepLastFourDigits);
        out = maskGroup(out, phoneAssignmentPattern(), 3, keepLastFourDigits);
        out = maskGroup(out, mobileNumberPattern(), 1, keepLastFourDigits);
    }
    if (!namesASecret(out))
        return out;
    out = maskGroup(out, jsonPattern(), 2, [](QStringView) { return QStringLiteral("\"***\""); });
    out = maskGroup(out, assignmentPattern(), 3, [](QStringView) { return kMasked; });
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
    const bool memoised = line.size() <= Memo::kMaxLineLength;
    QStringList known;
    quint64 generation = 0;
    {
        QMutexLocker lock(&mutex());
        if (memoised) {
            const auto it = memo().lines.constFind(line);
            if (it != memo().lines.cend())
                return *it;
        }
        known = secrets();
        generation = memo().generation;
    }
    QString out = line;
    // Literal secrets first: a key may appear anywhere, not only after its name.
    for (const QString &secret : std::as_const(known))
        out.replace(secret, kMasked);
    out = maskPatterns(std::move(out));
    if (memoised) {
        QMutexLocker lock(&mutex());
        // Masked without a secret added meanwhile: only then may the line be kept.
        if (memo().generation == generation) {
            if (memo().lines.size() >= Memo::kMaxLines)
                memo().lines.clear();
            memo().lines.insert(line, out);
        }
    }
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
    memo().lines.clear();
    ++memo().generation;
}

void SystemLog::setSinkForTesting(std::function<void(const QString &)> s)
{
    QMutexLocker lock(&mutex());
    sink() = std::move(s);
}

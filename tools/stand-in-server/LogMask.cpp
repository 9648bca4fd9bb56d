#include "LogMask.h"

#include <QList>
#include <QRegularExpression>

#include <initializer_list>

namespace {

// A digit as a log line may carry one: ASCII or full-width, either perhaps
// percent-escaped, as a request target carries it. Answers its length (0: none there)
// and its value.
qsizetype digitAt(QStringView s, qsizetype i, int *value)
{
    const char16_t c = s[i].unicode();
    if (c >= u'0' && c <= u'9') {
        *value = c - u'0';
        return 1;
    }
    if (c >= 0xFF10 && c <= 0xFF19) {
        *value = c - 0xFF10;
        return 1;
    }
    if (c != u'%')
        return 0;
    for (QStringView escape : {QStringView(u"%3"), QStringView(u"%EF%BC%9")}) {
        const qsizetype n = escape.size();
        if (i + n < s.size() && s.mid(i, n).compare(escape, Qt::CaseInsensitive) == 0) {
            const char16_t d = s[i + n].unicode();
            if (d >= u'0' && d <= u'9') {
                *value = d - u'0';
                return n + 1;
            }
        }
    }
    return 0;
}

// What people and forms put between the digit groups of one number: blanks (a form
// sends them as '+', a URL as %20), dots and dashes, perhaps escaped.
qsizetype separatorAt(QStringView s, qsizetype i)
{
    const char16_t c = s[i].unicode();
    if (c == u' ' || c == u'+' || c == u'.' || c == u'-')
        return 1;
    if (c != u'%' || i + 3 > s.size())
        return 0;
    for (QStringView escape : {QStringView(u"%20"), QStringView(u"%2B"), QStringView(u"%2E"), QStringView(u"%2D")}) {
        if (s.mid(i, 3).compare(escape, Qt::CaseInsensitive) == 0)
            return 3;
    }
    return 0;
}

// A percent escape is read as one character, so that the digits in "%20" or "%E5"
// are never taken for part of a number.
qsizetype widthAt(QStringView s, qsizetype i)
{
    auto hex = [&](qsizetype k) {
        if (k >= s.size())
            return false;
        const char16_t c = s[k].unicode();
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    return s[i] == u'%' && hex(i + 1) && hex(i + 2) ? 3 : 1;
}

struct Digit
{
    qsizetype start;
    qsizetype length;
    int value;
};

QList<Digit> digitsOf(QStringView s)
{
    QList<Digit> out;
    for (qsizetype i = 0; i < s.size();) {
        int value = 0;
        const qsizetype n = digitAt(s, i, &value);
        if (n > 0)
            out.append({i, n, value});
        i += n > 0 ? n : widthAt(s, i);
    }
    return out;
}

QString starred(QStringView s, const QList<Digit> &digits)
{
    QString out;
    qsizetype last = 0;
    for (const Digit &d : digits) {
        out += s.mid(last, d.start - last);
        out += QLatin1Char('*');
        last = d.start + d.length;
    }
    out += s.mid(last);
    return out;
}

// The operator's own numbers (400 and 800 service lines, the hotline among them) are
// printed on every page: they are no one's private number.
bool isServiceNumber(const QList<Digit> &digits)
{
    if (digits.size() != 10 || digits.at(1).value != 0 || digits.at(2).value != 0)
        return false;
    return digits.at(0).value == 4 || digits.at(0).value == 8;
}

// A phone number keeps its last four digits, enough to tell two apart. Fewer than seven
// digits make no phone number (a landline has seven or eight and an area code): such a
// value stays.
QString keepLastFourDigits(QStringView value)
{
    QList<Digit> digits = digitsOf(value);
    if (digits.size() < 7 || isServiceNumber(digits))
        return value.toString();
    digits.resize(digits.size() - 4);
    return starred(value, digits);
}

QString maskGroup(const QString &line, const QRegularExpression &re, int group)
{
    QString out;
    qsizetype last = 0;
    for (auto it = re.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(line).mid(last, m.capturedStart(group) - last);
        out += keepLastFourDigits(m.capturedView(group));
        last = m.capturedEnd(group);
    }
    out += QStringView(line).mid(last);
    return out;
}

const QString kPhoneNames = QStringLiteral("clientTel|contactTel|driverTel|tel|mobile|phone");

// Any value under a phone's name: name=value as in a request, "name": value as in JSON.
QString maskPhoneValues(const QString &line)
{
    static const QRegularExpression assignment(
        QStringLiteral(R"re((?<![\w%])(?:%1)\s*=\s*("(?:[^"\\]|\\.)*"|[^&\s;,"'}#)]+))re").arg(kPhoneNames),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression json(
        QStringLiteral(R"re("(?:%1)"\s*:\s*("(?:[^"\\]|\\.)*"|[^,}\]\s]+))re").arg(kPhoneNames),
        QRegularExpression::CaseInsensitiveOption);
    return maskGroup(maskGroup(line, json, 1), assignment, 1);
}

// Whether the digits, in order, are a mobile number (11 digits from 13 to 19, perhaps
// after 86 or 0086); if so, the digits to hide: all of the number but its last four.
bool mobileDigits(const QList<Digit> &run, qsizetype from, qsizetype count, QList<Digit> *hidden)
{
    qsizetype prefix = 0;
    if (count == 13)
        prefix = 2;
    else if (count == 15)
        prefix = 4;
    else if (count != 11)
        return false;
    static const int kCountryCode[] = {0, 0, 8, 6};
    for (qsizetype i = 0; i < prefix; ++i) {
        if (run.at(from + i).value != kCountryCode[4 - prefix + i])
            return false;
    }
    const qsizetype number = from + prefix;
    if (run.at(number).value != 1 || run.at(number + 1).value < 3)
        return false;
    *hidden += run.mid(number, 7);
    return true;
}

// Mobile numbers anywhere, whole or split into groups by one separator each: a run of
// such groups is searched for consecutive groups that make one, so that "138 1234 5678"
// and "order 12 13812345678" are both found, and a longer number is none.
QString maskMobileNumbers(const QString &line)
{
    const QStringView s(line);
    QList<Digit> hidden;
    QList<Digit> run;            // the digits of the run being read
    QList<qsizetype> groupStart; // where each of its groups starts in run
    auto endRun = [&] {
        groupStart.append(run.size());
        for (qsizetype g = 0; g + 1 < groupStart.size(); ++g) {
            for (qsizetype h = g + 1; h < groupStart.size(); ++h) {
                const qsizetype count = groupStart.at(h) - groupStart.at(g);
                if (count > 15)
                    break;
                if (mobileDigits(run, groupStart.at(g), count, &hidden)) {
                    g = h - 1;
                    break;
                }
            }
        }
        run.clear();
        groupStart.clear();
    };
    for (qsizetype i = 0; i < s.size();) {
        int value = 0;
        if (const qsizetype n = digitAt(s, i, &value)) {
            if (run.isEmpty())
                groupStart.append(0);
            run.append({i, n, value});
            i += n;
            continue;
        }
        if (!run.isEmpty()) {
            const qsizetype gap = separatorAt(s, i);
            if (gap > 0 && i + gap < s.size() && digitAt(s, i + gap, &value) > 0) {
                groupStart.append(run.size());
                i += gap;
                continue;
            }
            endRun();
        }
        i += widthAt(s, i);
    }
    if (!run.isEmpty())
        endRun();
    return hidden.isEmpty() ? line : starred(s, hidden);
}

// Tokens, the payment password and code, the payment service's fields and keys. Not
// the SMS code ("captcha"): the local run reads it here.
QString maskSecrets(const QString &line)
{
    static const QRegularExpression re(
        QStringLiteral("(?<![\\w%])(protocol|password|dimensionalCode|key|notify_id|sign|accountNum)=([^&\\s]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    for (auto it = re.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(line).mid(last, m.capturedStart(2) - last);
        out += QStringLiteral("***");
        last = m.capturedEnd(2);
    }
    out += QStringView(line).mid(last);
    return out;
}

} // namespace

QString LogMask::mask(const QString &line)
{
    return maskMobileNumbers(maskPhoneValues(maskSecrets(line)));
}

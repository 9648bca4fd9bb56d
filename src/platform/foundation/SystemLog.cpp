#include "platform/foundation/SystemLog.h"

#include <algorithm>
#include <array>

#include <QDebug>
#include <QHash>
#include <QList>
#include <QMutex>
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

QStringList knownSecrets()
{
    QMutexLocker lock(&mutex());
    return secrets();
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

// ---- Digits and what may stand between them

// A phone number reaches the log as the customer typed it and as a URL carries it: its
// digits ASCII or full-width, raw or percent-escaped, apart or split by blanks, dashes,
// dots or plus signs. The mask reads such text a token at a time, so that an escape's
// own digits ("%20") never count as the number's.
struct Token
{
    enum Kind { Digit, Separator, Dot, Other } kind = Other;
    qsizetype length = 1;
    int digit = 0;
};

bool isHexLetter(QChar c)
{
    return (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

Token tokenAt(QStringView s, qsizetype i)
{
    const QChar c = s.at(i);
    if (c == u'%') {
        const QStringView rest = s.mid(i);
        const auto startsWith = [rest](const char *form) {
            return rest.startsWith(QLatin1String(form), Qt::CaseInsensitive);
        };
        // A full-width digit, U+FF10 to U+FF19, escaped as UTF-8.
        if (rest.size() >= 9 && startsWith("%EF%BC%9") && rest.at(8).unicode() >= u'0' && rest.at(8).unicode() <= u'9')
            return {Token::Digit, 9, rest.at(8).unicode() - u'0'};
        if (startsWith("%EF%BC%8E"))
            return {Token::Dot, 9, 0};
        if (startsWith("%EF%BC%8D") || startsWith("%EF%BC%8B") || startsWith("%E3%80%80"))
            return {Token::Separator, 9, 0};
        if (startsWith("%C2%A0"))
            return {Token::Separator, 6, 0};
        if (startsWith("%20") || startsWith("%2B"))
            return {Token::Separator, 3, 0};
        // Any other escape is one character, whatever digits it is written with.
        const auto isHex = [](QChar h) { return h.isDigit() ? h.unicode() < 128 : isHexLetter(h); };
        if (rest.size() >= 3 && isHex(rest.at(1)) && isHex(rest.at(2)))
            return {Token::Other, 3, 0};
        return {};
    }
    if (c.isDigit())
        return {Token::Digit, 1, c.digitValue()};
    switch (c.unicode()) {
    case u' ':
    case u'-':
    case u'+':
    case 0x00A0: // no-break space
    case 0x3000: // ideographic space
    case 0xFF0B: // full-width plus
    case 0xFF0D: // full-width hyphen
        return {Token::Separator, 1, 0};
    case u'.':
    case 0xFF0E: // full-width full stop
        return {Token::Dot, 1, 0};
    default: return {};
    }
}

// Fewer than seven digits make no phone number (a landline has seven or eight and an
// area code): such a value, one the server masked already for instance, stays.
QString keepLastFourDigits(QStringView value)
{
    qsizetype digits = 0;
    for (qsizetype i = 0; i < value.size();) {
        const Token t = tokenAt(value, i);
        digits += t.kind == Token::Digit ? 1 : 0;
        i += t.length;
    }
    if (digits < 7)
        return value.toString();
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size();) {
        const Token t = tokenAt(value, i);
        if (t.kind == Token::Digit && digits > 4) {
            out += QLatin1Char('*');
            --digits;
        } else {
            out += value.mid(i, t.length);
        }
        i += t.length;
    }
    return out;
}

// ---- Values under a name

// The names under which the server and the app carry secrets: session token, SMS
// code, payment password, payment code, service keys, and the payment service's
// notice id, signature and account number. Matched as whole names, so "driverKey"
// or "protocolVersion" stay readable.
constexpr std::array kSecretNames{"protocol", "captcha",   "password", "dimensionalCode",
                                  "key",      "notify_id", "sign",     "accountNum"};

// Any value under a phone's name is the customer's or a driver's number.
constexpr std::array kPhoneNames{"clientTel", "contactTel", "driverTel", "tel", "mobile", "phone"};

bool isAsciiWord(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

template <std::size_t N>
qsizetype nameAt(QStringView s, qsizetype i, const std::array<const char *, N> &names)
{
    for (const char *name : names) {
        const QLatin1String n(name);
        if (s.mid(i, n.size()).compare(n, Qt::CaseInsensitive) == 0)
            return n.size();
    }
    return 0;
}

qsizetype skipBlanks(QStringView s, qsizetype i)
{
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return i;
}

// The end of a quoted value that opens at `i`. A reply may carry JSON inside one of its
// texts ({\"protocol\":\"...\"}): there the quotes are escaped once (`nested`), and a
// quote that belongs to the value is escaped twice. A value left open runs to the end
// of the line: a line cut inside a secret shows none of it.
qsizetype quotedEnd(QStringView s, qsizetype i, bool nested)
{
    i += nested ? 2 : 1;
    bool escaped = false;
    while (i < s.size()) {
        QChar c = s.at(i++);
        if (nested && c == u'\\' && i < s.size()) {
            c = s.at(i++); // one level of escape undone: \\ is \, \" is "
            if (c != u'\\' && c != u'"')
                continue;
        } else if (nested && c == u'"') {
            return i; // the enclosing text ends here
        }
        if (escaped) {
            escaped = false;
        } else if (c == u'\\') {
            escaped = true;
        } else if (c == u'"') {
            return i;
        }
    }
    return s.size();
}

// A bare value ends at any of `stops` or a blank; it must not be empty.
qsizetype bareEnd(QStringView s, qsizetype i, QLatin1String stops)
{
    while (i < s.size() && !s.at(i).isSpace() && !stops.contains(s.at(i)))
        ++i;
    return i;
}

struct NamedValue
{
    qsizetype start = 0; // where the value starts, after its name and '=' or ':'
    qsizetype end = 0;
    bool json = false;
    bool nested = false; // "name" written \"name\"
};

// "name": value as in JSON (also nested in a JSON text), or name=value as in a URL query
// and name = value as in a dictionary's description. Each attempt reads the name, the
// blanks after it and the value once, and only where a name may begin, so a line is
// read in time linear in its length whatever it holds.
template <std::size_t N>
std::optional<NamedValue> namedValueAt(QStringView s, qsizetype i, const std::array<const char *, N> &names)
{
    const QChar c = s.at(i);
    const bool nested = c == u'\\' && i + 1 < s.size() && s.at(i + 1) == u'"';
    if (c == u'"' || nested) {
        const QStringView quote = s.mid(i, nested ? 2 : 1);
        const qsizetype nameStart = i + quote.size();
        const qsizetype length = nameAt(s, nameStart, names);
        if (length == 0 || !s.mid(nameStart + length).startsWith(quote))
            return std::nullopt;
        qsizetype j = skipBlanks(s, nameStart + length + quote.size());
        if (j >= s.size() || s.at(j) != u':')
            return std::nullopt;
        j = skipBlanks(s, j + 1);
        qsizetype end = 0;
        if (s.mid(j).startsWith(quote))
            end = quotedEnd(s, j, nested);
        else
            end = bareEnd(s, j, nested ? QLatin1String(",}]\\\"") : QLatin1String(",}]"));
        if (end == j)
            return std::nullopt;
        return NamedValue{j, end, true, nested};
    }
    if (!isAsciiWord(c) || (i > 0 && (isAsciiWord(s.at(i - 1)) || s.at(i - 1) == u'%')))
        return std::nullopt;
    const qsizetype length = nameAt(s, i, names);
    if (length == 0)
        return std::nullopt;
    qsizetype j = skipBlanks(s, i + length);
    if (j >= s.size() || s.at(j) != u'=')
        return std::nullopt;
    j = skipBlanks(s, j + 1);
    const qsizetype end =
        j < s.size() && s.at(j) == u'"' ? quotedEnd(s, j, false) : bareEnd(s, j, QLatin1String("&;,\"'})#"));
    if (end == j)
        return std::nullopt;
    return NamedValue{j, end, false, false};
}

template <std::size_t N>
QString maskNamedValues(const QString &line, const std::array<const char *, N> &names,
                        QString (*replace)(QStringView value, const NamedValue &))
{
    const QStringView s(line);
    QString out;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < s.size();) {
        const std::optional<NamedValue> v = namedValueAt(s, i, names);
        if (!v) {
            ++i;
            continue;
        }
        out += s.mid(copied, v->start - copied);
        out += replace(s.mid(v->start, v->end - v->start), *v);
        copied = i = v->end;
    }
    if (copied == 0)
        return line;
    out += s.mid(copied);
    return out;
}

QString secretReplacement(QStringView, const NamedValue &v)
{
    if (!v.json)
        return kMasked;
    return v.nested ? QStringLiteral("\\\"***\\\"") : QStringLiteral("\"***\"");
}

QString phoneReplacement(QStringView value, const NamedValue &)
{
    return keepLastFourDigits(value);
}

// ---- Mobile numbers anywhere

// A mobile number is 11 digits from 13 to 19, perhaps after 86: written whole, or in
// groups with up to three separators between two groups. The groups of a run of digits
// are tried as whole groups, so a longer number (an order number, a time in
// milliseconds) is never read as a phone. Dots are the one separator that also makes
// decimals: a number with dots is taken only when every gap is a dot and there are two
// or more (138.1234.5678), so coordinates and prices stay. Each masked number keeps
// its last four digits, enough to tell two apart; the operator's hotline (a 400 number
// of the build, printed on every page) is no mobile number and stays readable.
class MobileNumbers
{
public:
    explicit MobileNumbers(QStringView s) : m_s(s) {}

    QString masked(const QString &line)
    {
        qsizetype separators = 0;
        bool dot = false;
        for (qsizetype i = 0; i < m_s.size();) {
            const Token t = tokenAt(m_s, i);
            switch (t.kind) {
            case Token::Digit:
                if (m_groups.isEmpty() || separators > 3) {
                    endRun();
                    m_groups.append({m_digits.size(), 0, false});
                } else if (separators > 0) {
                    m_groups.append({m_digits.size(), 0, dot});
                }
                m_digits.append({i, t.length, t.digit, false});
                ++m_groups.last().count;
                separators = 0;
                dot = false;
                break;
            case Token::Separator:
            case Token::Dot:
                ++separators;
                dot = dot || t.kind == Token::Dot;
                break;
            case Token::Other: endRun(); break;
            }
            i += t.length;
        }
        endRun();
        if (m_hidden.isEmpty())
            return line;
        QString out;
        out.reserve(line.size());
        qsizetype copied = 0;
        for (const Digit &d : std::as_const(m_hidden)) {
            out += m_s.mid(copied, d.position - copied);
            out += QLatin1Char('*');
            copied = d.position + d.length;
        }
        out += m_s.mid(copied);
        return out;
    }

private:
    struct Digit
    {
        qsizetype position;
        qsizetype length;
        int value;
        bool hidden;
    };
    struct Group
    {
        qsizetype first; // index in m_digits
        qsizetype count;
        bool afterDot;
    };

    void endRun()
    {
        for (qsizetype a = 0; a < m_groups.size(); ++a) {
            qsizetype digits = 0;
            qsizetype dots = 0;
            for (qsizetype b = a; b < m_groups.size(); ++b) {
                digits += m_groups.at(b).count;
                if (b > a)
                    dots += m_groups.at(b).afterDot ? 1 : 0;
                if (digits > 13)
                    break;
                if (digits != 11 && digits != 13)
                    continue;
                const qsizetype gaps = b - a;
                if (dots > 0 && (dots != gaps || gaps < 2))
                    continue;
                // A number is split after its first three or four digits, or digit by
                // digit; a longer first part is another number (a time in seconds, say)
                // followed by a small one.
                if (gaps > 0 && m_groups.at(a).count > 4)
                    continue;
                hideIfMobile(m_groups.at(a).first, digits);
            }
        }
        for (const Digit &d : std::as_const(m_digits)) {
            if (d.hidden)
                m_hidden.append(d);
        }
        m_digits.clear();
        m_groups.clear();
    }

    void hideIfMobile(qsizetype first, qsizetype digits)
    {
        const auto at = [&](qsizetype k) { return m_digits.at(first + k).value; };
        const qsizetype prefix = digits - 11;
        if (prefix == 2 && (at(0) != 8 || at(1) != 6))
            return;
        if (at(prefix) != 1 || at(prefix + 1) < 3)
            return;
        for (qsizetype k = prefix; k < digits - 4; ++k)
            m_digits[first + k].hidden = true;
    }

    QStringView m_s;
    QList<Digit> m_digits; // of the current run
    QList<Group> m_groups; // of the current run
    QList<Digit> m_hidden; // of the whole line, in order
};

// Literal secrets, then the values under a secret's name, under a phone's name, and
// mobile numbers wherever they stand. Each step reads the line once.
QString maskText(const QString &line, const QStringList &known)
{
    QString out = line;
    // Literal secrets first: a key may appear anywhere, not only after its name.
    for (const QString &secret : known)
        out.replace(secret, kMasked);
    out = maskNamedValues(out, kSecretNames, secretReplacement);
    out = maskNamedValues(out, kPhoneNames, phoneReplacement);
    return MobileNumbers(out).masked(out);
}

// Whether the character at `j` may belong to a written phone number: a digit, a
// separator, or part of a percent escape.
bool mayBePartOfANumber(QStringView s, qsizetype j)
{
    const QChar c = s.at(j);
    if (c.isDigit() || c == u'%' || tokenAt(s, j).kind != Token::Other)
        return true;
    return isHexLetter(c) && ((j >= 1 && s.at(j - 1) == u'%') || (j >= 2 && s.at(j - 2) == u'%'));
}

// Whether a number may go on at `at`: digits come within the next few characters that
// may belong to one.
bool numberGoesOn(QStringView s, qsizetype at)
{
    for (qsizetype j = at; j < s.size() && j < at + 32 && mayBePartOfANumber(s, j); ++j) {
        if (s.at(j).isDigit())
            return true;
    }
    return false;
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
    if (line.size() > MaxLineLength) {
        // Cut before any pattern reads it: the cost of a line is that of what it shows.
        const qsizetype at = safeCut(line, MaxLineLength);
        return maskText(line.left(at), knownSecrets()) + cutMarker(utf8Length(QStringView(line).mid(at)));
    }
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
    const QString out = maskText(line, known);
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

qsizetype SystemLog::safeCut(QStringView text, qsizetype at)
{
    if (at >= text.size())
        return text.size();
    const QStringList known = knownSecrets();
    qsizetype cut = std::max<qsizetype>(at, 0);
    for (;;) {
        const qsizetype before = cut;
        if (cut > 0 && text.at(cut - 1).isHighSurrogate())
            --cut;
        // A number that goes on past the cut loses every digit before it: the mask
        // could not tell its first digits from a short number.
        if (cut > 0 && numberGoesOn(text, cut)) {
            while (cut > 0 && mayBePartOfANumber(text, cut - 1))
                --cut;
        }
        for (const QString &secret : known) {
            const qsizetype from = std::max<qsizetype>(0, cut - secret.size() + 1);
            const qsizetype found = text.mid(from, cut - from + secret.size() - 1).indexOf(secret);
            if (found >= 0)
                cut = from + found;
        }
        if (cut == before)
            return cut;
    }
}

QString SystemLog::cutMarker(qint64 leftOutBytes, bool atLeast)
{
    return atLeast ? QStringLiteral("… (+%1 bytes or more)").arg(leftOutBytes)
                   : QStringLiteral("… (+%1 bytes)").arg(leftOutBytes);
}

qint64 SystemLog::utf8Length(QStringView text)
{
    qint64 bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            bytes += 1;
        } else if (u < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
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

#include "platform/services/VCardReader.h"

#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SystemLog.h"
#include "platform/services/ServicesLog.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace {

// One unfolded content line: "[group.]NAME;PARAM=..;PARAM:value".
struct ContentLine
{
    QByteArray name;          // upper case, group removed
    QList<QByteArray> params; // as written, quotes kept
    QByteArray value;         // raw bytes, still encoded

    bool isQuotedPrintable() const
    {
        for (const QByteArray &p : params) {
            const QByteArray up = p.toUpper();
            if (up == "QUOTED-PRINTABLE" || up == "ENCODING=QUOTED-PRINTABLE")
                return true;
        }
        return false;
    }
    QByteArray charset() const
    {
        for (const QByteArray &p : params) {
            if (p.toUpper().startsWith("CHARSET="))
                return p.mid(8);
        }
        return QByteArray();
    }
};

// Splits at separators that are not inside double quotes (4.0 quotes parameter values).
int indexOutsideQuotes(const QByteArray &s, char separator, int from = 0)
{
    bool quoted = false;
    for (int i = from; i < s.size(); ++i) {
        if (s.at(i) == '"')
            quoted = !quoted;
        else if (!quoted && s.at(i) == separator)
            return i;
    }
    return -1;
}

std::optional<ContentLine> parseLine(const QByteArray &line)
{
    const int colon = indexOutsideQuotes(line, ':');
    if (colon <= 0)
        return std::nullopt;
    ContentLine out;
    const QByteArray head = line.left(colon);
    out.value = line.mid(colon + 1);
    int start = 0;
    bool first = true;
    while (start <= head.size()) {
        int end = indexOutsideQuotes(head, ';', start);
        if (end < 0)
            end = head.size();
        const QByteArray part = head.mid(start, end - start).trimmed();
        if (first) {
            const int dot = part.lastIndexOf('.');
            out.name = (dot >= 0 ? part.mid(dot + 1) : part).toUpper();
            first = false;
        } else if (!part.isEmpty()) {
            out.params.append(part);
        }
        start = end + 1;
    }
    if (out.name.isEmpty())
        return std::nullopt;
    return out;
}

bool headIsQuotedPrintable(const QByteArray &line)
{
    const int colon = indexOutsideQuotes(line, ':');
    return colon > 0 && line.left(colon).toUpper().contains("QUOTED-PRINTABLE");
}

// Lines end in CRLF, LF or a lone CR (old Mac exports): all three end one line.
QList<QByteArray> physicalLines(const QByteArray &data)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(data.mid(start, i - start));
        if (c == '\r' && i + 1 < data.size() && data.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    lines.append(data.mid(start));
    return lines;
}

// Physical lines joined into content lines: a line that starts with a blank continues
// the previous one (3.0, 4.0), and so does any line after a quoted-printable value
// that ends in "=" (2.1 soft line break).
QList<QByteArray> unfold(const QByteArray &data)
{
    QList<QByteArray> out;
    for (const QByteArray &line : physicalLines(data)) {
        if (!out.isEmpty()) {
            QByteArray &previous = out.last();
            if (previous.endsWith('=') && headIsQuotedPrintable(previous)) {
                previous.chop(1);
                previous += line.trimmed();
                continue;
            }
            if (line.startsWith(' ') || line.startsWith('\t')) {
                previous += line.mid(1);
                continue;
            }
        }
        out.append(line);
    }
    return out;
}

QByteArray decodeQuotedPrintable(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size());
    for (int i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c == '=' && i + 2 < in.size()) {
            bool ok = false;
            const int byte = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(byte));
                i += 2;
                continue;
            }
        }
        if (c == '=' && i == in.size() - 1)
            break; // a soft break left at the very end
        out.append(c);
    }
    return out;
}

QString decodeText(const ContentLine &line)
{
    const QByteArray bytes = line.isQuotedPrintable() ? decodeQuotedPrintable(line.value) : line.value;
    const QByteArray charset = line.charset();
    if (!charset.isEmpty() && charset.toUpper() != "UTF-8") {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

// Backslash escapes of 3.0 and 4.0 (2.1 writers use some of them too).
QString unescape(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar n = s.at(++i);
            out.append(n == QLatin1Char('n') || n == QLatin1Char('N') ? QChar(QLatin1Char('\n')) : n);
        } else {
            out.append(c);
        }
    }
    return out;
}

// Components of a structured value, split at ";" that no backslash escapes.
QStringList splitComponents(const QString &s)
{
    QStringList parts;
    QString current;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            current.append(c).append(s.at(++i));
        } else if (c == QLatin1Char(';')) {
            parts.append(unescape(current));
            current.clear();
        } else {
            current.append(c);
        }
    }
    parts.append(unescape(current));
    return parts;
}

bool hasCjk(const QString &s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x2E80; });
}

// N: family;given;additional;prefix;suffix. Chinese names read family first, unspaced.
QString nameFromComponents(const QStringList &n)
{
    const QString family = n.value(0).trimmed(), given = n.value(1).trimmed();
    if (hasCjk(family) || hasCjk(given))
        return family + given;
    QStringList parts;
    for (const QString &p : {given, family})
        if (!p.isEmpty())
            parts.append(p);
    return parts.join(QLatin1Char(' '));
}

QString phoneLabel(const ContentLine &line)
{
    QStringList types;
    for (const QByteArray &param : line.params) {
        const int eq = param.indexOf('=');
        const QByteArray key = eq < 0 ? QByteArray("TYPE") : param.left(eq).trimmed().toUpper();
        if (key != "TYPE")
            continue;
        QByteArray value = eq < 0 ? param : param.mid(eq + 1);
        value.replace('"', QByteArray());
        for (const QByteArray &t : value.split(',')) {
            const QString type = QString::fromUtf8(t.trimmed()).toLower();
            const bool isEncoding = type == QLatin1String("quoted-printable") || type == QLatin1String("base64")
                                    || type == QLatin1String("8bit");
            if (!type.isEmpty() && !isEncoding && !types.contains(type))
                types.append(type);
        }
    }
    return types.join(QLatin1Char(','));
}

QString phoneValue(const ContentLine &line)
{
    QString value = unescape(decodeText(line)).trimmed();
    if (value.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        value = value.mid(4).section(QLatin1Char(';'), 0, 0);
    return value;
}

// Address books exported on other systems may start with a byte-order mark; one of
// UTF-16 says the whole file is in that form.
QByteArray withoutByteOrderMark(const QByteArray &data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        return data.mid(3);
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(data.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return QString(decoder.decode(data.mid(2))).toUtf8();
    }
    return data;
}

// Reads the cards line by line: which card is open, and what of it is read so far.
class CardCollector
{
public:
    void feed(const ContentLine &line)
    {
        const QByteArray value = line.value.trimmed().toUpper();
        const bool agentBefore = std::exchange(m_afterAgent, line.name == "AGENT" && value.isEmpty());
        if (line.name == "BEGIN" && value == "VCARD")
            begin(agentBefore);
        else if (line.name == "END" && value == "VCARD")
            end();
        else if (m_inCard && m_nested == 0)
            field(line);
    }

    // The cards read; cards that broke off are counted in skipped.
    QList<Person> finish(int &skipped)
    {
        if (m_inCard)
            ++m_skipped; // cut off at the end
        skipped = m_skipped;
        return m_people;
    }

private:
    void begin(bool agentBefore)
    {
        if (m_inCard) {
            // Only an agent's card lies inside another.
            if (agentBefore) {
                ++m_nested;
                m_heldAgent = true;
                return;
            }
            // Any other begin means what is open broke off. When an agent's card
            // had ended, its end was really the outer card's (the agent's own was
            // missing): the outer card is whole. Otherwise the open card alone is
            // lost, never the cards after it.
            if (m_nested == 0 && m_heldAgent)
                keepCurrent();
            else
                ++m_skipped;
        }
        m_inCard = true;
        m_nested = 0;
        m_heldAgent = false;
        m_current = Person();
        m_fn.clear();
        m_n.clear();
    }

    void end()
    {
        if (!m_inCard)
            return; // a stray end closes nothing
        if (m_nested > 0) {
            --m_nested;
            return;
        }
        keepCurrent();
    }

    void keepCurrent()
    {
        m_current.name = m_fn.trimmed().isEmpty() ? nameFromComponents(m_n) : m_fn.trimmed();
        m_people.append(m_current);
        m_inCard = false;
    }

    void field(const ContentLine &line)
    {
        if (line.name == "FN") {
            m_fn = unescape(decodeText(line));
        } else if (line.name == "N") {
            m_n = splitComponents(decodeText(line));
        } else if (line.name == "TEL") {
            const QString number = phoneValue(line);
            if (!number.isEmpty())
                m_current.phones.append(PhoneNumber{phoneLabel(line), number});
        }
    }

    QList<Person> m_people;
    int m_skipped = 0;
    bool m_inCard = false;
    int m_nested = 0; // 2.1 may carry a card inside a card (AGENT); its lines are not ours
    bool m_afterAgent = false;
    bool m_heldAgent = false; // the open card has held an agent's card
    Person m_current;
    QString m_fn;
    QStringList m_n;
};

} // namespace

std::optional<QList<Person>> VCardReader::parse(const QByteArray &data, int *skippedCards)
{
    CardCollector cards;
    for (const QByteArray &raw : unfold(withoutByteOrderMark(data))) {
        if (raw.trimmed().isEmpty())
            continue;
        if (const std::optional<ContentLine> line = parseLine(raw))
            cards.feed(*line); // a stray line is skipped, not fatal
    }
    int skipped = 0;
    const QList<Person> people = cards.finish(skipped);
    if (skippedCards)
        *skippedCards = skipped;
    if (people.isEmpty())
        return std::nullopt;
    return people;
}

std::optional<QList<Person>> VCardReader::readFile(const QString &path, int *skippedCards)
{
    const std::optional<QByteArray> data = Sandbox::readFile(path, MaxFileSize);
    if (!data)
        return std::nullopt;
    return parse(*data, skippedCards);
}

QList<Person> VCardReader::readDirectory(const QString &directory)
{
    QList<Person> people;
    if (directory.isEmpty() || !QFileInfo(directory).isDir())
        return people;
    QStringList files;
    QDirIterator it(directory, {QStringLiteral("*.vcf"), QStringLiteral("*.vcard")}, QDir::Files | QDir::Readable,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Address books keep a folder per book, not deep trees.
        if (QDir(directory).relativeFilePath(path).count(QLatin1Char('/')) <= 3)
            files.append(path);
    }
    files.sort();
    for (const QString &path : files) {
        int skipped = 0;
        const std::optional<QList<Person>> found = readFile(path, &skipped);
        if (!found)
            SystemLog::log(lcServices(), QStringLiteral("Contacts: skipped an unreadable or damaged vCard file: %1")
                                             .arg(QFileInfo(path).fileName()));
        else
            people += *found;
        if (found && skipped > 0)
            SystemLog::log(lcServices(), QStringLiteral("Contacts: skipped %1 damaged card(s) in %2")
                                             .arg(skipped)
                                             .arg(QFileInfo(path).fileName()));
    }
    // Chinese names in the order of their readings, as an address book lists them.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    std::stable_sort(people.begin(), people.end(),
                     [&collator](const Person &a, const Person &b) { return collator.compare(a.name, b.name) < 0; });
    return people;
}

QString VCardReader::contactsDirectory()
{
    const QString chosen = qEnvironmentVariable("VEROLT_CONTACTS_DIR");
    if (!chosen.isEmpty())
        return chosen;
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    const QString base = !xdg.isEmpty() && QDir::isAbsolutePath(xdg)
                             ? QDir::cleanPath(xdg)
                             : QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/contacts");
}

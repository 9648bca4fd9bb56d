/*
 * Converts between QVariant trees and XML property-list text, and reads and writes such files.
 * Writing walks the tree recursively. Maps and hashes become dict elements with sorted keys, lists
 * become arrays, byte arrays become wrapped base64, and leaves become one-line elements, all
 * between a fixed header and footer. Any value that cannot be held fails the whole write. Reading
 * first strips bytes that XML readers refuse, then a Parser over QXmlStreamReader reads one
 * element per value, recursing into dict and array. It fails on any stray element, stray text or
 * nesting beyond a fixed depth. File helpers go through Sandbox and report their results as
 * optional values or store states.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/Sandbox.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// The reader never checks this header, and Parser accepts the root value with or without a plist
// element.
const QByteArray kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
const QByteArray kFooter = "</plist>\n";

// Deeper than any file of ours by far; a file nested deeper is not one of ours, and
// reading it would only spend the stack.
constexpr int kMaxDepth = 64;

// storableText runs first, so no character XML forbids reaches the output. & is replaced before <
// and >, so the & inside "&lt;" is not escaped a second time. Quotes are left as they are because
// text is only ever written as element content.
QByteArray escaped(const QString &text)
{
    QString s = PropertyList::storableText(text);
    s.replace(u'&', QStringLiteral("&amp;"));
    s.replace(u'<', QStringLiteral("&lt;"));
    s.replace(u'>', QStringLiteral("&gt;"));
    // A reader turns a raw carriage return into a line feed.
    s.replace(u'\r', QStringLiteral("&#13;"));
    return s.toUtf8();
}

QByteArray realText(double d)
{
    // NaN and the infinities get words that realValue reads back. Other values use the shortest
    // text that reads back to the same double, so 0.1 gives "0.1".
    if (std::isnan(d))
        return "nan";
    if (std::isinf(d))
        return d > 0 ? "+infinity" : "-infinity";
    QByteArray text = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    return text;
}

bool writeValue(QByteArray &out, const QVariant &value, int depth);

bool writeDictionary(QByteArray &out, const QVariant &value, int depth)
{
    const QByteArray indent(depth, '\t');
    QVariantMap map;
    // A hash is copied into a QVariantMap so its keys come out in sorted order, the same as for a
    // map.
    if (value.typeId() == QMetaType::QVariantMap) {
        map = value.toMap();
    } else {
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
    }
    if (map.isEmpty()) {
        out += indent + "<dict/>\n";
        return true;
    }
    out += indent + "<dict>\n";
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        out += indent + "\t<key>" + escaped(it.key()) + "</key>\n";
        // A value that cannot be written stops the walk here; out keeps the partial text, which
        // xmlDataWithObject then discards.
        if (!writeValue(out, it.value(), depth + 1))
            return false;
    }
    out += indent + "</dict>\n";
    return true;
}

bool writeArray(QByteArray &out, const QVariantList &list, int depth)
{
    const QByteArray indent(depth, '\t');
    if (list.isEmpty()) {
        out += indent + "<array/>\n";
        return true;
    }
    out += indent + "<array>\n";
    for (const QVariant &item : list) {
        if (!writeValue(out, item, depth + 1))
            return false;
    }
    out += indent + "</array>\n";
    return true;
}

QByteArray dataLines(const QByteArray &bytes, const QByteArray &indent)
{
    // Base64 is cut into lines of 68 characters: 100 bytes give 136 characters, which makes two
    // lines. leafValue strips whitespace before decoding, so these breaks and the tabs do no harm.
    const QByteArray base64 = bytes.toBase64();
    QByteArray out = indent + "<data>\n";
    for (qsizetype i = 0; i < base64.size(); i += 68)
        out += indent + base64.mid(i, 68) + "\n";
    return out + indent + "</data>\n";
}

// One leaf value as its element, or nothing for a value a property list cannot hold.
std::optional<QByteArray> leafElement(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString s = value.toString();
        // An absent text is not a value; only an empty one is.
        if (s.isNull())
            return std::nullopt;
        return "<string>" + escaped(s) + "</string>";
    }
    case QMetaType::Bool: return value.toBool() ? QByteArray("<true/>") : QByteArray("<false/>");
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    // Signed kinds go through toLongLong and unsigned ones through toULongLong, so
    // 18446744073709551615 is written exactly; integerValue reads it back the same way.
    case QMetaType::Short: return "<integer>" + QByteArray::number(value.toLongLong()) + "</integer>";
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort: return "<integer>" + QByteArray::number(value.toULongLong()) + "</integer>";
    case QMetaType::Double:
    case QMetaType::Float: return "<real>" + realText(value.toDouble()) + "</real>";
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return std::nullopt;
        // Dates are written in UTC in ISO form, and leafValue converts what it reads to UTC as
        // well.
        return "<date>" + date.toUTC().toString(Qt::ISODate).toLatin1() + "</date>";
    }
    default: return std::nullopt;
    }
}

// Writes one value at the given depth; false for a value a property list cannot hold.
bool writeValue(QByteArray &out, const QVariant &value, int depth)
{
    // Containers and data span several lines and indent their own lines; every other kind is one
    // line built by leafElement.
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: return writeDictionary(out, value, depth);
    case QMetaType::QVariantList:
    case QMetaType::QStringList: return writeArray(out, value.toList(), depth);
    case QMetaType::QByteArray: out += dataLines(value.toByteArray(), QByteArray(depth, '\t')); return true;
    default: break;
    }
    const std::optional<QByteArray> element = leafElement(value);
    if (!element)
        return false;
    out += QByteArray(depth, '\t') + *element + "\n";
    return true;
}

std::optional<QVariant> integerValue(const QString &text)
{
    // "-5" reads as a qlonglong. "18446744073709551615" overflows that and reads as a qulonglong.
    // "1.5" reads as neither, and the whole parse fails.
    const QString s = text.trimmed();
    bool ok = false;
    const qlonglong i = s.toLongLong(&ok);
    if (ok)
        return QVariant(i);
    const qulonglong u = s.toULongLong(&ok);
    if (ok)
        return QVariant(u);
    return std::nullopt;
}

std::optional<QVariant> realValue(const QString &text)
{
    // The text is lower-cased first, so "NaN" and "+Infinity" match; the words realText writes and
    // the shorter forms are all accepted.
    const QString s = text.trimmed().toLower();
    if (s == QLatin1String("nan"))
        return QVariant(std::nan(""));
    if (s == QLatin1String("+infinity") || s == QLatin1String("infinity") || s == QLatin1String("inf"))
        return QVariant(HUGE_VAL);
    if (s == QLatin1String("-infinity") || s == QLatin1String("-inf"))
        return QVariant(-HUGE_VAL);
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return QVariant(d);
}

// A leaf element's value from its name and text; nothing for an unknown element or a
// text that does not read as its kind.
std::optional<QVariant> leafValue(const QString &name, const QString &text)
{
    if (name == QLatin1String("string"))
        return QVariant(text.isNull() ? QStringLiteral("") : text);
    if (name == QLatin1String("integer"))
        return integerValue(text);
    if (name == QLatin1String("real"))
        return realValue(text);
    if (name == QLatin1String("date")) {
        QDateTime date = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        return QVariant(date.toUTC());
    }
    if (name == QLatin1String("data")) {
        QByteArray compact = text.toLatin1();
        // The line breaks and tabs that dataLines adds are removed first; the decode then aborts
        // on any other invalid character instead of skipping it.
        compact.replace(' ', "").replace('\t', "").replace('\n', "").replace('\r', "");
        const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return QVariant(*decoded);
    }
    return std::nullopt;
}

// Earlier builds wrote texts into the XML as they came, control characters, U+FFFE
// and U+FFFF included, and no XML reader takes such a document. Reading drops them as
// the writer now leaves them out, so the file reads whole. In UTF-8 no byte below 0x20
// is part of a longer sequence, and none but tab, line feed and carriage return may
// stand anywhere in a document.
qsizetype unstorableLength(const char *at, qsizetype left)
{
    const auto byte = [at](qsizetype i) { return uchar(at[i]); };
    // Returns how many bytes to drop at this position: 1 for a control byte other than tab, line
    // feed or carriage return, 3 for the UTF-8 form of U+FFFE or U+FFFF, and 0 to keep the byte.
    if (byte(0) < 0x20 && byte(0) != '\t' && byte(0) != '\n' && byte(0) != '\r')
        return 1;
    if (byte(0) == 0xEF && left >= 3 && byte(1) == 0xBF && (byte(2) == 0xBE || byte(2) == 0xBF))
        return 3;
    return 0;
}

QByteArray withoutUnstorableCharacters(const QByteArray &data)
{
    // A UTF-16 or UTF-32 document (never one of ours) has zero bytes all through it.
    if (data.size() < 2 || data.at(0) == 0 || data.at(1) == 0 || data.startsWith("\xFE\xFF")
        || data.startsWith("\xFF\xFE"))
        return data;
    // Only the runs between dropped bytes are copied: for "a\x01b" the byte at 1 is dropped, "a"
    // and then "b" are copied, giving "ab".
    QByteArray kept;
    qsizetype copiedTo = 0;
    for (qsizetype i = 0; i < data.size();) {
        const qsizetype drop = unstorableLength(data.constData() + i, data.size() - i);
        if (drop == 0) {
            ++i;
            continue;
        }
        kept.append(data.constData() + copiedTo, i - copiedTo);
        i += drop;
        copiedTo = i;
    }
    // copiedTo moves only when something is dropped, and then always past 0, so 0 means nothing
    // changed and the input is returned as it is.
    if (copiedTo == 0)
        return data;
    kept.append(data.constData() + copiedTo, data.size() - copiedTo);
    return kept;
}

class Parser
{
public:
    explicit Parser(const QByteArray &data) : m_xml(data) {}

    std::optional<QVariant> parse()
    {
        if (!nextElement())
            return std::nullopt;
        std::optional<QVariant> root;
        // The root may be wrapped in plist, which must then close right after the value, or it may
        // stand alone.
        if (m_xml.name() == QLatin1String("plist")) {
            if (!nextElement())
                return std::nullopt;
            root = value();
            if (!root || !closes(QStringLiteral("plist")))
                return std::nullopt;
        } else {
            root = value();
            if (!root)
                return std::nullopt;
        }
        // Nothing but the end of the document may follow.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement() || (m_xml.isCharacters() && !m_xml.isWhitespace()))
                return std::nullopt;
        }
        // hasError catches malformed XML found while reading the tail.
        if (m_xml.hasError())
            return std::nullopt;
        return root;
    }

private:
    // Moves to the next start element; false at an end element, the end or an error.
    bool nextElement()
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                return true;
            // dict and array loop on this call until it returns false and then check that the
            // current token is their own end element. Non-blank text or an error also ends the
            // loop, and that check then fails.
            if (m_xml.isEndElement())
                return false;
            if (m_xml.isCharacters() && !m_xml.isWhitespace())
                return false;
        }
        return false;
    }

    // After a value: the next token that matters must close `name`.
    bool closes(const QString &name)
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isEndElement())
                return m_xml.name() == name;
            if (m_xml.isStartElement() || (m_xml.isCharacters() && !m_xml.isWhitespace()))
                return false;
        }
        return false;
    }

    std::optional<QString> text()
    {
        // ErrorOnUnexpectedElement turns a child inside a leaf, such as <string><b/></string>,
        // into an error; otherwise the reader is left on the leaf's end element.
        const QString t = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            return std::nullopt;
        return t;
    }

    // Reads the value whose start element is current, up to and including its end.
    std::optional<QVariant> value(int depth = 0)
    {
        const QString name = m_xml.name().toString();
        // The root is depth 0 and each dict or array adds one level, so a value nested more than
        // kMaxDepth containers down fails the whole parse.
        if (depth > kMaxDepth)
            return std::nullopt;
        if (name == QLatin1String("dict"))
            return dict(depth);
        if (name == QLatin1String("array"))
            return array(depth);
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            const auto t = text();
            // true and false must be empty elements; any text inside them is rejected.
            if (!t || !t->trimmed().isEmpty())
                return std::nullopt;
            return QVariant(name == QLatin1String("true"));
        }
        const auto t = text();
        if (!t)
            return std::nullopt;
        return leafValue(name, *t);
    }

    std::optional<QVariant> dict(int depth)
    {
        QVariantMap map;
        while (nextElement()) {
            // Each entry is a key element followed by a value element. A key directly followed by
            // </dict> has no value and fails, and a repeated key keeps its last value.
            if (m_xml.name() != QLatin1String("key"))
                return std::nullopt;
            const auto key = text();
            if (!key || !nextElement())
                return std::nullopt;
            const auto v = value(depth + 1);
            if (!v)
                return std::nullopt;
            map.insert(*key, *v);
        }
        if (m_xml.hasError() || !m_xml.isEndElement() || m_xml.name() != QLatin1String("dict"))
            return std::nullopt;
        return QVariant(map);
    }

    std::optional<QVariant> array(int depth)
    {
        QVariantList list;
        while (nextElement()) {
            const auto v = value(depth + 1);
            if (!v)
                return std::nullopt;
            list.append(*v);
        }
        if (m_xml.hasError() || !m_xml.isEndElement() || m_xml.name() != QLatin1String("array"))
            return std::nullopt;
        return QVariant(list);
    }

    QXmlStreamReader m_xml;
};

} // namespace

QString PropertyList::storableText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        const char16_t u = c.unicode();
        const bool allowed =
            u == u'\t' || u == u'\n' || u == u'\r' || (u >= 0x20 && u < 0xD800) || (u >= 0xE000 && u <= 0xFFFD);
        if (allowed)
            out += c;
    }
    return out;
}

QByteArray PropertyList::xmlDataWithObject(const QVariant &root)
{
    QByteArray body;
    // An empty result is the failure signal; a successful one always carries the header and
    // footer, so it is never empty.
    if (!writeValue(body, root, 0))
        return QByteArray();
    return kHeader + body + kFooter;
}

std::optional<QVariant> PropertyList::objectWithXmlData(const QByteArray &data)
{
    if (data.isEmpty())
        return std::nullopt;
    return Parser(withoutUnstorableCharacters(data)).parse();
}

bool PropertyList::writeDictionaryToFile(const QVariantMap &dictionary, const QString &path, QString *error)
{
    const QByteArray data = xmlDataWithObject(dictionary);
    // error is filled only when a pointer is given; once writing starts, writeFileAtomically
    // handles it.
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("a value a property list cannot hold");
        return false;
    }
    return Sandbox::writeFileAtomically(path, data, error);
}

std::optional<QVariantMap> PropertyList::dictionaryWithContentsOfFile(const QString &path)
{
    const auto data = Sandbox::readFile(path);
    if (!data)
        return std::nullopt;
    return dictionaryWithXmlData(*data);
}

std::optional<QVariantMap> PropertyList::dictionaryWithXmlData(const QByteArray &data)
{
    const auto root = objectWithXmlData(data);
    // A well-formed property list whose root is not a dict, such as an array, reads as nothing
    // here.
    if (!root || root->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return root->toMap();
}

PropertyList::StoredDictionary PropertyList::readDictionaryStore(const QString &path)
{
    const Sandbox::StoreFile file = Sandbox::readStoreFile(path);
    StoredDictionary stored;
    switch (file.state) {
    // A missing file returns the default StoredDictionary with no cause set.
    case Sandbox::StoreFile::State::Missing: return stored;
    case Sandbox::StoreFile::State::Failed:
    case Sandbox::StoreFile::State::NotAFile:
        // A read failure stays Failed, while a path that is not a file counts as Damaged; both
        // carry the file's cause.
        stored.state = file.state == Sandbox::StoreFile::State::Failed ? StoredDictionary::State::Failed
                                                                       : StoredDictionary::State::Damaged;
        stored.cause = file.cause();
        return stored;
    case Sandbox::StoreFile::State::Read: break;
    }
    if (std::optional<QVariantMap> dictionary = dictionaryWithXmlData(file.data)) {
        stored.state = StoredDictionary::State::Read;
        stored.dictionary = std::move(*dictionary);
    } else {
        // Bytes that were read but do not parse to a dict count as Damaged, with a fixed cause.
        stored.state = StoredDictionary::State::Damaged;
        stored.cause = QStringLiteral("not a property-list dictionary");
    }
    return stored;
}

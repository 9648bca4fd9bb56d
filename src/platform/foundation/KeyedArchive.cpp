/*
 * Turns a map of named values into one self-checking block of bytes, and back. The writer encodes
 * each entry into its own buffer and counts only the entries it could encode. It puts that count
 * before the entries and wraps the payload in a magic, a version and a length, then appends a
 * shortened SHA-256 of the payload. The reader checks magic, version, exact total size and digest
 * before it looks inside. It then reads entries through a bounds-checked cursor and rejects the
 * whole archive on any bad entry or leftover byte.
 */
#include "platform/foundation/KeyedArchive.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QImage>
#include <QTimeZone>

// Layout (big-endian):
//   magic "VKA1", u16 version, u32 payload length, payload, 8 bytes of SHA-256(payload)
// payload: u32 count, then per entry: key (u32 length + UTF-8), u8 tag, value.
// Every length is checked against what is left before anything is allocated, so a
// damaged file cannot make the reader allocate or read past the end.

namespace {

constexpr char kMagic[4] = {'V', 'K', 'A', '1'};
constexpr quint16 kVersion = 1;
// Only the first 8 bytes of the payload's SHA-256 are stored after the payload and compared on
// reading.
constexpr int kDigestSize = 8;

enum Tag : quint8 {
    TagText = 1,
    TagImage = 2, // PNG bytes
    TagDate = 3,  // ms since the epoch, u8 UTC flag
    TagBool = 4,
    TagInteger = 5,
    TagReal = 6,
    TagBytes = 7,
};

QByteArray digest(const QByteArray &payload)
{
    return QCryptographicHash::hash(payload, QCryptographicHash::Sha256).left(kDigestSize);
}

void writeBytes(QDataStream &out, const QByteArray &bytes)
{
    // The length is a u32 in the stream's default big-endian order, the same prefix
    // Reader::readBytes expects before the bytes.
    out << quint32(bytes.size());
    out.writeRawData(bytes.constData(), int(bytes.size()));
}

// A cursor over the payload that refuses to read past its end.
class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}

    bool atEnd() const { return m_pos == m_data.size(); }

    template <typename T>
    bool read(T &value)
    {
        // The size check comes before any stream is built, so a quint32 read with 3 bytes left
        // returns false and leaves the position unchanged. The stream then sees a non-owning view
        // of exactly sizeof(T) bytes.
        if (m_data.size() - m_pos < qsizetype(sizeof(T)))
            return false;
        QDataStream in(QByteArray::fromRawData(m_data.constData() + m_pos, sizeof(T)));
        in >> value;
        m_pos += sizeof(T);
        return in.status() == QDataStream::Ok;
    }

    bool readBytes(QByteArray &bytes)
    {
        quint32 length = 0;
        // The claimed length is compared with what is left before mid copies anything, so a length
        // of 4000000000 in a 20-byte payload fails without allocating.
        if (!read(length) || m_data.size() - m_pos < qsizetype(length))
            return false;
        bytes = m_data.mid(m_pos, length);
        m_pos += length;
        return true;
    }

private:
    // Only a reference is held: the array the cursor was built over must outlive it.
    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

// Writes one value; false when the value is absent or of a kind we do not keep.
bool writeValue(QDataStream &out, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString s = value.toString();
        // A null text counts as absent and its entry is dropped; an empty text is kept.
        if (s.isNull())
            return false;
        out << quint8(TagText);
        writeBytes(out, s.toUtf8());
        return true;
    }
    case QMetaType::QImage: {
        const QImage image = value.value<QImage>();
        if (image.isNull())
            return false;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return false;
        out << quint8(TagImage);
        writeBytes(out, png);
        return true;
    }
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return false;
        // Only UTC is flagged; any other time spec is stored as 0 and reads back as local time at
        // the same instant.
        out << quint8(TagDate) << qint64(date.toMSecsSinceEpoch()) << quint8(date.timeSpec() == Qt::UTC ? 1 : 0);
        return true;
    }
    case QMetaType::Bool: out << quint8(TagBool) << quint8(value.toBool() ? 1 : 0); return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    // Every integer kind listed is widened to 8 signed bytes, so a UInt of 4294967295 is stored
    // exactly.
    case QMetaType::UShort: out << quint8(TagInteger) << qint64(value.toLongLong()); return true;
    case QMetaType::Double:
    // A Float is widened to double, written as 8 bytes, and reads back as a double.
    case QMetaType::Float: out << quint8(TagReal) << value.toDouble(); return true;
    case QMetaType::QByteArray:
        out << quint8(TagBytes);
        writeBytes(out, value.toByteArray());
        return true;
    // Any type not listed above is refused, and archivedDataWithValues leaves its entry out.
    default: return false;
    }
}

bool readText(Reader &in, QVariant &value)
{
    QByteArray utf8;
    if (!in.readBytes(utf8))
        return false;
    QString s = QString::fromUtf8(utf8);
    // The writer never stores a null text, so an empty stored text must come back as an empty
    // QString, not a null one.
    if (s.isNull())
        s = QStringLiteral("");
    value = s;
    return true;
}

bool readImage(Reader &in, QVariant &value)
{
    QByteArray png;
    if (!in.readBytes(png))
        return false;
    const QImage image = QImage::fromData(png, "PNG");
    // Bytes that do not decode as PNG make the whole archive unreadable, not just this entry.
    if (image.isNull())
        return false;
    value = image;
    return true;
}

bool readDate(Reader &in, QVariant &value)
{
    qint64 ms = 0;
    quint8 utc = 0;
    // A UTC flag other than 0 or 1 is taken as damage.
    if (!in.read(ms) || !in.read(utc) || utc > 1)
        return false;
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(ms, utc ? Qt::UTC : Qt::LocalTime);
    if (!date.isValid())
        return false;
    value = date;
    return true;
}

template <typename T>
bool readNumber(Reader &in, QVariant &value)
{
    T n = 0;
    if (!in.read(n))
        return false;
    value = n;
    return true;
}

bool readValue(Reader &in, QVariant &value)
{
    quint8 tag = 0;
    if (!in.read(tag))
        return false;
    switch (tag) {
    case TagText: return readText(in, value);
    case TagImage: return readImage(in, value);
    case TagDate: return readDate(in, value);
    case TagBool: {
        quint8 b = 0;
        if (!in.read(b) || b > 1)
            return false;
        value = bool(b);
        return true;
    }
    case TagInteger: return readNumber<qint64>(in, value);
    case TagReal: return readNumber<double>(in, value);
    case TagBytes: {
        QByteArray bytes;
        if (!in.readBytes(bytes))
            return false;
        value = bytes;
        return true;
    }
    // An unknown tag stops the read, since without a known size the entries after it could not be
    // found.
    default: return false;
    }
}

} // namespace

QByteArray KeyedArchive::archivedDataWithValues(const QVariantMap &values)
{
    QByteArray entries;
    quint32 count = 0;
    {
        QDataStream out(&entries, QIODevice::WriteOnly);
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            QByteArray entry;
            // Each entry is encoded into its own buffer so that a refused value leaves no orphan
            // key behind; count includes only the entries actually copied.
            QDataStream entryOut(&entry, QIODevice::WriteOnly);
            writeBytes(entryOut, it.key().toUtf8());
            if (!writeValue(entryOut, it.value()))
                continue;
            out.writeRawData(entry.constData(), int(entry.size()));
            ++count;
        }
    }
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        // The count goes before the entries but is known only after them, which is why the entries
        // are built in a separate buffer first.
        out << count;
        out.writeRawData(entries.constData(), int(entries.size()));
    }
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.writeRawData(kMagic, sizeof kMagic);
    out << kVersion;
    writeBytes(out, payload);
    const QByteArray check = digest(payload);
    out.writeRawData(check.constData(), int(check.size()));
    return data;
}

std::optional<QVariantMap> KeyedArchive::unarchiveValuesWithData(const QByteArray &data)
{
    if (!data.startsWith(QByteArray::fromRawData(kMagic, sizeof kMagic)))
        return std::nullopt;
    const QByteArray body = data.mid(sizeof kMagic);
    Reader header(body);
    quint16 version = 0;
    QByteArray payload;
    if (!header.read(version) || version != kVersion || !header.readBytes(payload))
        return std::nullopt;
    // After the version (2 bytes), the length (4) and the payload, exactly the digest must remain.
    // For example, a 100-byte payload needs a body of 114 bytes.
    if (body.size() - (sizeof version + sizeof(quint32) + payload.size()) != kDigestSize)
        return std::nullopt;
    if (body.right(kDigestSize) != digest(payload))
        return std::nullopt;

    Reader in(payload);
    quint32 count = 0;
    if (!in.read(count))
        return std::nullopt;
    QVariantMap values;
    // No space is reserved from count, so an inflated count just fails at the first read that runs
    // out of payload.
    for (quint32 i = 0; i < count; ++i) {
        QByteArray key;
        QVariant value;
        if (!in.readBytes(key) || !readValue(in, value))
            return std::nullopt;
        // A key met twice keeps its last value.
        values.insert(QString::fromUtf8(key), value);
    }
    // Bytes after the last counted entry mean the count and payload disagree, so the archive is
    // rejected.
    if (!in.atEnd())
        return std::nullopt;
    return values;
}

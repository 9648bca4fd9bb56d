// XML property lists as the phone writes them: dictionaries, arrays, texts, numbers,
// booleans, dates and data.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

class PropertyList
{
public:
    static QByteArray xmlDataWithObject(const QVariant &root);
    // Nothing when the data is not a well-formed property list.
    static std::optional<QVariant> objectWithXmlData(const QByteArray &data);

    // A dictionary file, written atomically; false when it could not be written or
    // holds a value a property list cannot.
    static bool writeDictionaryToFile(const QVariantMap &dictionary, const QString &path);
    // Nothing when the file is missing or is not a property-list dictionary.
    static std::optional<QVariantMap> dictionaryWithContentsOfFile(const QString &path);
};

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
    // The text as a property list keeps it: XML carries no control character but tab,
    // line feed and carriage return, no U+FFFE or U+FFFF and no lone surrogate, so the
    // writer leaves those out. A store that looks texts up by key maps its keys
    // through this, so that a key reads back as it is looked up.
    static QString storableText(const QString &text);

    // Empty when the value, or anything inside it, is one a property list cannot hold
    // (an absent text, an invalid date, a type other than those above).
    static QByteArray xmlDataWithObject(const QVariant &root);
    // Nothing when the data is not a well-formed property list.
    [[nodiscard]] static std::optional<QVariant> objectWithXmlData(const QByteArray &data);

    // A dictionary file, written atomically; false when it could not be written or
    // holds a value a property list cannot.
    [[nodiscard]] static bool writeDictionaryToFile(const QVariantMap &dictionary, const QString &path);
    // Nothing when the file is missing or is not a property-list dictionary.
    [[nodiscard]] static std::optional<QVariantMap> dictionaryWithContentsOfFile(const QString &path);
    [[nodiscard]] static std::optional<QVariantMap> dictionaryWithXmlData(const QByteArray &data);
};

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
    // Nothing when the data is not a well-formed property list. The characters the
    // writer leaves out are dropped here too: earlier builds wrote them raw.
    [[nodiscard]] static std::optional<QVariant> objectWithXmlData(const QByteArray &data);

    // A dictionary file, written atomically; false when it could not be written or
    // holds a value a property list cannot (error, when given, says which).
    [[nodiscard]] static bool writeDictionaryToFile(const QVariantMap &dictionary, const QString &path,
                                                    QString *error = nullptr);
    // Nothing when the file is missing or is not a property-list dictionary.
    [[nodiscard]] static std::optional<QVariantMap> dictionaryWithContentsOfFile(const QString &path);
    [[nodiscard]] static std::optional<QVariantMap> dictionaryWithXmlData(const QByteArray &data);

    // A store's dictionary file as found. Damaged: something is there that is not a
    // dictionary file (kept aside before the next write). Failed: it could not be read
    // now, so nothing may be decided from it, least of all to write over it.
    struct StoredDictionary
    {
        enum class State { Missing, Read, Damaged, Failed };
        State state = State::Missing;
        QVariantMap dictionary;
        QString cause; // of a failure or damage, for the log
    };
    static StoredDictionary readDictionaryStore(const QString &path);
};

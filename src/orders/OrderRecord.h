// Reading the fields of an order record as the order screens show them. The server
// sends most values as texts but may send a number where a text is expected; the
// customer then sees its decimal text rather than an empty field.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class OrderRecord
{
public:
    // A text as it is, a number as its decimal text; anything else (missing, null, a
    // list, an object, true or false) a null QString.
    static QString text(const QJsonObject &record, const QString &key);
    // The object entries of a list reply in their order; a reply that is no list, or
    // none, gives no entries (and an entry that is no object is skipped).
    static QList<QJsonObject> entries(const std::optional<QJsonDocument> &reply);
    // For log lines: the reply in compact JSON, or "(null)" when there was none.
    static QString describe(const std::optional<QJsonDocument> &reply);
};

// A reply as the transport hands it to a reader: the decoded document, or none when
// the body was empty or no JSON. Reader tests write their cases as JSON text.
#pragma once

#include <QByteArray>
#include <QJsonDocument>

#include <optional>

inline std::optional<QJsonDocument> decodedReply(const QByteArray &json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (doc.isNull())
        return std::nullopt;
    return doc;
}

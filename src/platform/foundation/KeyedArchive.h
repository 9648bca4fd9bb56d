// A keyed archive: named values (texts, images, dates, numbers) in one file format
// of our own. Absent values are simply not stored; a damaged or foreign archive
// reads as nothing.
#pragma once

#include <QByteArray>
#include <QVariantMap>
#include <optional>

class KeyedArchive
{
public:
    static QByteArray archivedDataWithValues(const QVariantMap &values);
    [[nodiscard]] static std::optional<QVariantMap> unarchiveValuesWithData(const QByteArray &data);
};

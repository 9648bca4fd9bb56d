// Internal: the requests and replies of the public place-search protocol that the
// place search and the geocoder speak (JSON, form-encoded queries).
#pragma once

#include "platform/map/PoiSearch.h"

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <optional>
#include <utility>

namespace PlaceProtocol {
// base + path + "?" + the pairs, every value escaped on its own ("+" included, which
// a form-decoding server would read as a space).
QUrl url(const QString &path, const QList<std::pair<QString, QString>> &query);
// nullopt: not a JSON array of places. Places without a usable position are skipped.
std::optional<QList<PoiInfo>> places(const QByteArray &body);
// nullopt: no place (an error object or not JSON).
std::optional<Placemark> placemark(const QByteArray &body);
} // namespace PlaceProtocol

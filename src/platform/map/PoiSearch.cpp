#include "platform/map/PoiSearch.h"

#include "BuildConfig.h"

namespace {
QString &baseOverride()
{
    static QString s;
    return s;
}
} // namespace

PoiSearch::PoiSearch(QObject *parent) : QObject(parent) {}
PoiSearch::~PoiSearch() = default;

QString PoiSearch::baseUrl()
{
    return baseOverride().isEmpty() ? QStringLiteral(VEROLT_PLACE_SEARCH_URL) : baseOverride();
}

void PoiSearch::setBaseUrlForTesting(const QString &url) { baseOverride() = url; }

bool PoiSearch::poiSearchInCity(const QString &, const QString &, int, int) { return false; }

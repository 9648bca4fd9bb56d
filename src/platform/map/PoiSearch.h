// Place search by keyword within a city over the public place-search protocol
// (GET <VEROLT_PLACE_SEARCH_URL>/search?q=&city=&format=json&limit=). That protocol
// has no pages, so page n of capacity c asks for n x c places and keeps the last c.
// Answers reach, on the main thread, the delegate that asked, if it is still the
// delegate then; an answer whose requester is gone (its QObject destroyed), was taken
// away or replaced, or whose search object is gone, is dropped.
#pragma once

#include "platform/map/GeoTypes.h"
#include "platform/ui/core/WeakDelegate.h"

#include <QList>
#include <QObject>
#include <QString>

struct PoiInfo
{
    QString address;
    QString name;
    CLLocationCoordinate2D pt;
};

class PoiSearch;

class PoiSearchDelegate
{
public:
    virtual ~PoiSearchDelegate() = default;
    virtual void onGetPoiResult(PoiSearch *, const QList<PoiInfo> &, int errorCode) {}
};

class PoiSearch : public QObject
{
    Q_OBJECT
public:
    enum ErrorCode {
        NoError = 0,
        NetworkError = 1, // no reply
        BadReply = 2,     // a reply that is not a list of places
        NotFound = 3      // the page holds no place
    };
    static constexpr int MaxResults = 50; // the most one request may ask of the protocol

    explicit PoiSearch(QObject *parent = nullptr);
    ~PoiSearch() override;

    void setDelegate(PoiSearchDelegate *delegate) { m_delegate = delegate; }
    PoiSearchDelegate *delegate() const { return m_delegate.get(); }

    // Page indexes count from 1 (0 is taken as 1). False, with no answer to come, for an
    // empty keyword, a capacity below 1, or a page beyond what the protocol can give.
    bool poiSearchInCity(const QString &city, const QString &keyword, int pageIndex, int pageCapacity);
    // Whether a page can be asked at all (the protocol gives at most MaxResults places).
    static bool canAskPage(int pageIndex, int pageCapacity);

    // The service's base address (build setting; tests point it elsewhere).
    static QString baseUrl();
    static void setBaseUrlForTesting(const QString &url);

private:
    WeakDelegate<PoiSearchDelegate> m_delegate;
};

// Reverse geocoding to placemarks (GET <base>/reverse?format=json&lat=&lon=).
struct Placemark
{
    QString locality;
    QString name;
    QString thoroughfare;
};

// What a map shows at a point. Annotations are not owned by the map: the host keeps
// them and removes them from the map before deleting them.
#pragma once

#include "platform/map/GeoTypes.h"

#include <QString>

class MapAnnotation
{
public:
    virtual ~MapAnnotation();
    virtual CLLocationCoordinate2D coordinate() const = 0;
    virtual QString title() const;
    virtual QString subtitle() const;
};

// The base for annotations that carry a title and a subtitle of their own.
class MapShape : public MapAnnotation
{
public:
    QString title() const override { return m_title; }
    void setTitle(const QString &t) { m_title = t; }
    QString subtitle() const override { return m_subtitle; }
    void setSubtitle(const QString &s) { m_subtitle = s; }

private:
    QString m_title;
    QString m_subtitle;
};

// A plain point; the map draws the kit's pin for it unless the delegate gives a view.
class PointAnnotation : public MapShape
{
public:
    PointAnnotation() = default;
    explicit PointAnnotation(CLLocationCoordinate2D c) : m_coordinate(c) {}
    CLLocationCoordinate2D coordinate() const override { return m_coordinate; }
    void setCoordinate(CLLocationCoordinate2D c) { m_coordinate = c; }

private:
    CLLocationCoordinate2D m_coordinate;
};

// The customer's own position, as the location service reports it and the map marks it.
class UserLocation : public MapAnnotation
{
public:
    UserLocation() = default;
    explicit UserLocation(CLLocationCoordinate2D c) : m_location(c), m_hasLocation(true) {}
    CLLocationCoordinate2D coordinate() const override { return m_location; }
    CLLocationCoordinate2D location() const { return m_location; }
    void setLocation(CLLocationCoordinate2D c)
    {
        m_location = c;
        m_hasLocation = true;
    }
    // False until the first fix.
    bool hasLocation() const { return m_hasLocation; }
    QString title() const override;

private:
    CLLocationCoordinate2D m_location;
    bool m_hasLocation = false;
};

// A position on the earth in degrees. The live session starts without one; until the
// first fix every reader sees 0/0, which is what the server is sent before any fix.
#pragma once

class Location
{
public:
    Location() = default;
    Location(double latitude, double longitude) : m_latitude(latitude), m_longitude(longitude), m_hasValue(true) {}

    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    bool hasValue() const { return m_hasValue; }

    bool operator==(const Location &other) const = default;

private:
    double m_latitude = 0.0;
    double m_longitude = 0.0;
    bool m_hasValue = false;
};

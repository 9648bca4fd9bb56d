// Small PNG portraits of drivers, drawn from shapes only (no text, so no fonts and
// no GUI application are needed), different for every photo path.
#pragma once

#include <QByteArray>
#include <QString>

class DriverPortrait
{
public:
    static constexpr int Size = 64;
    // PNG bytes of the portrait that belongs to this path.
    static QByteArray pngForPath(const QString &path);
};

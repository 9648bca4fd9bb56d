// Fonts in points. A point is one device-independent pixel, so every size goes
// through setPixelSize; the family is the app's (a CJK-capable sans) unless named.
#pragma once

#include <QFont>
#include <QString>

class Font
{
public:
    static QFont systemFontOfSize(double points);
    static QFont boldSystemFontOfSize(double points);
    static QFont fontWithName_size(const QString &family, double points);

    // The family every system font uses; Application sets it at start
    // (a CJK sans when one is installed, else the platform's default sans).
    static QString systemFamily();
    static void setSystemFamily(const QString &family);
    // Size in points of a font made here (pixelSize; pointSizeF when set the Qt way).
    static double pointSize(const QFont &font);
};

#include "platform/ui/core/Font.h"

#include <QFontInfo>
#include <QStringList>

namespace {
QString &familyStore()
{
    static QString family;
    return family;
}

QFont makeFont(const QString &family, double points, bool bold)
{
    QFont f;
    if (!family.isEmpty())
        f.setFamilies(QStringList{family});
    // Pixel sizes are whole numbers in Qt; the phone's fractional sizes round to the nearest.
    f.setPixelSize(qMax(1, qRound(points)));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}
} // namespace

QFont Font::systemFontOfSize(double points)
{
    return makeFont(familyStore(), points, false);
}
QFont Font::boldSystemFontOfSize(double points)
{
    return makeFont(familyStore(), points, true);
}
QFont Font::fontWithName_size(const QString &family, double points)
{
    return makeFont(family, points, false);
}
QString Font::systemFamily()
{
    return familyStore();
}
void Font::setSystemFamily(const QString &family)
{
    familyStore() = family;
}

double Font::pointSize(const QFont &font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    // A font sized the Qt way: what it measures on a 96-dpi-free phone screen is its pixel size.
    return QFontInfo(font).pixelSize();
}

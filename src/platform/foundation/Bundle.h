// The application bundle: files compiled into the program as resources.
// resources/images/<name> is ":/images/<name>", resources/bundle/<name> ":/bundle/<name>",
// resources/html/<name> ":/html/<name>".
#pragma once

#include <QImage>
#include <QString>

class Bundle
{
public:
    // The resource path of name.type under bundle/, or a null QString when there is none.
    static QString pathForResource(const QString &name, const QString &type);
    // The picture the app names by file name ("driver_default.png"; a name without an
    // extension means a PNG). The build turns the bundle's drawings into these pictures.
    // A null image (and one log line) when there is none.
    static QImage imageNamed(const QString &fileName);
    // The same picture for a screen of devicePixelRatio device pixels a point: from 1.5
    // on, the one drawn at twice the size (<name>@2x.png, its devicePixelRatio 2) where
    // the bundle has it, else the plain one.
    static QImage imageNamed(const QString &fileName, qreal devicePixelRatio);

    // Drops the picture from the cache (a screen that showed large pictures once lets
    // them go when it closes); the next imageNamed draws it again.
    static void forgetImageNamed(const QString &fileName);

    // Tests: look in this directory (with images/ and bundle/ inside) instead of the
    // compiled-in resources; an empty path goes back to them.
    static void setResourceRootForTesting(const QString &directory);
};

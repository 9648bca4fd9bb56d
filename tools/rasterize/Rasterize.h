#pragma once
// Turns the bundle's drawings (SVG) into the pictures the app loads (PNG), at build
// time: the app then decodes a PNG where it would otherwise parse and draw an SVG on
// the way to its first frame, and carries no SVG renderer at all.

#include <QImage>
#include <QString>

namespace Rasterize {

// The drawing at its document's own size times scale on a transparent ground; null
// when the file is missing, not a drawing, or has no size.
QImage drawing(const QString &svgPath, int scale = 1);

// Writes <outputDir>/<name>.png and, for screens of two device pixels a point,
// <outputDir>/<name>@2x.png for every <name>.svg given; false (and a line on standard
// error) at the first that cannot be drawn or written.
bool toDirectory(const QString &outputDir, const QStringList &svgPaths);

} // namespace Rasterize

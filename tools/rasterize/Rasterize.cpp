#include "Rasterize.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <utility>

QImage Rasterize::drawing(const QString &svgPath, int scale)
{
    if (!QFileInfo(svgPath).isFile() || scale < 1)
        return QImage();
    QSvgRenderer svg(svgPath);
    if (!svg.isValid() || svg.defaultSize().isEmpty())
        return QImage();
    QImage image(svg.defaultSize() * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // render without a target rectangle fills the whole image, so a 24×24 document at scale 2 is
    // stretched to 48×48.
    svg.render(&painter);
    painter.end();
    return image;
}

bool Rasterize::toDirectory(const QString &outputDir, const QStringList &svgPaths)
{
    if (!QDir().mkpath(outputDir)) {
        std::fprintf(stderr, "rasterize: cannot make %s\n", qPrintable(outputDir));
        return false;
    }
    for (const QString &path : svgPaths) {
        for (const auto &[scale, suffix] : {std::pair{1, ".png"}, std::pair{2, "@2x.png"}}) {
            const QImage image = drawing(path, scale);
            // completeBaseName drops only the last suffix, so "a.b.svg" becomes "a.b.png".
            const QString out = QDir(outputDir).filePath(QFileInfo(path).completeBaseName() + QLatin1String(suffix));
            if (image.isNull() || !image.save(out, "PNG")) {
                std::fprintf(stderr, "rasterize: cannot turn %s into %s\n", qPrintable(path), qPrintable(out));
                return false;
            }
        }
    }
    return true;
}

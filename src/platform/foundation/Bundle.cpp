#include "platform/foundation/Bundle.h"

#include "platform/foundation/SystemLog.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>

namespace {

QMutex &mutex()
{
    static QMutex m;
    return m;
}

QString &rootOverride()
{
    static QString root;
    return root;
}

QString root()
{
    QMutexLocker lock(&mutex());
    return rootOverride().isEmpty() ? QStringLiteral(":/") : rootOverride();
}

// Screens ask for the same pictures again and again (stars, pins); a QImage is
// implicitly shared, so handing out the cached one costs nothing.
QHash<QString, QImage> &cache()
{
    static QHash<QString, QImage> images;
    return images;
}

QImage readImage(const QString &path)
{
    if (!QFile::exists(path))
        return QImage();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg")) {
        // Drawn here rather than through an image reader, which would look through
        // every image-format plugin first. It comes out at its document's own size.
        QSvgRenderer svg(path);
        if (!svg.isValid() || svg.defaultSize().isEmpty())
            return QImage();
        QImage image(svg.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        return image;
    }
    // The name says the format; no plugin need guess it from the content.
    QImageReader reader(path, suffix.toLatin1());
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

} // namespace

QString Bundle::pathForResource(const QString &name, const QString &type)
{
    if (name.isEmpty())
        return QString();
    const QString file = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    const QString path = root() + QStringLiteral("bundle/") + file;
    return QFileInfo(path).isFile() ? path : QString();
}

QImage Bundle::imageNamed(const QString &fileName)
{
    const QString dir = root() + QStringLiteral("images/");
    const QString cacheKey = dir + fileName;
    {
        QMutexLocker lock(&mutex());
        const auto it = cache().constFind(cacheKey);
        if (it != cache().constEnd())
            return *it;
    }

    QImage image;
    if (!fileName.isEmpty()) {
        const QFileInfo info(fileName);
        QStringList candidates{fileName};
        // Like the phone, a name without an extension means a PNG.
        if (info.suffix().isEmpty())
            candidates << fileName + QStringLiteral(".png");
        const QString base = info.suffix().isEmpty() ? fileName : fileName.left(fileName.size() - info.suffix().size() - 1);
        candidates << base + QStringLiteral(".svg");
        for (const QString &candidate : std::as_const(candidates)) {
            image = readImage(dir + candidate);
            if (!image.isNull())
                break;
        }
    }
    if (image.isNull()) {
        SystemLog::log(QStringLiteral("Bundle: no image named \"%1\"").arg(fileName));
        return image;
    }
    QMutexLocker lock(&mutex());
    cache().insert(cacheKey, image);
    return image;
}

void Bundle::forgetImageNamed(const QString &fileName)
{
    const QString key = root() + QStringLiteral("images/") + fileName;
    QMutexLocker lock(&mutex());
    cache().remove(key);
}

void Bundle::setResourceRootForTesting(const QString &directory)
{
    QMutexLocker lock(&mutex());
    rootOverride() = directory.isEmpty() ? QString() : (directory.endsWith(u'/') ? directory : directory + u'/');
    cache().clear();
}

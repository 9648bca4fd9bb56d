/*
 * Finds files among the compiled-in resources, or in a test directory, and loads named pictures
 * with a process-wide cache. One mutex guards both the root override and the cache. imageNamed
 * looks in the cache, then tries the candidate files, and caches only pictures that loaded;
 * forgetImageNamed and setResourceRootForTesting drop entries.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/FoundationLog.h"
#include "platform/foundation/SystemLog.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>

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
    // An empty override means the compiled-in resources under ":/".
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
    // The name says the format: no image-format plugin is loaded and asked whether it
    // wants the file (which a reader otherwise does for every plugin installed).
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    // With both switched off, only the plugin named by the suffix is used; a file whose bytes do
    // not match its suffix reads as a null image.
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

QString Bundle::pathForResource(const QString &name, const QString &type)
{
    if (name.isEmpty())
        return QString();
    const QString file = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    const QString path = root() + QStringLiteral("bundle/") + file;
    // Only a regular file counts: ("help", "html") gives ":/bundle/help.html" when that file
    // exists, and a folder of that name gives a null string.
    return QFileInfo(path).isFile() ? path : QString();
}

QImage Bundle::imageNamed(const QString &fileName)
{
    return imageNamed(fileName, 1);
}

QImage Bundle::imageNamed(const QString &fileName, qreal devicePixelRatio)
{
    const QString dir = root() + QStringLiteral("images/");
    const bool twice = devicePixelRatio >= 1.5;
    // The key keeps plain and doubled pictures apart: "star.png" at ratio 2 is cached as
    // ":/images/star.png@2x", and at ratio 1.25 as ":/images/star.png".
    const QString cacheKey = dir + fileName + (twice ? QStringLiteral("@2x") : QString());
    {
        // The lock covers only the lookup, so two threads may both read the same picture; the
        // later insert replaces the earlier one.
        QMutexLocker lock(&mutex());
        const auto it = cache().constFind(cacheKey);
        if (it != cache().constEnd())
            return *it;
    }

    QImage image;
    if (!fileName.isEmpty()) {
        const QFileInfo info(fileName);
        // "pin" tries "pin" first, then "pin.png"; "pin.png" is tried only as itself.
        QStringList candidates{fileName};
        // Like the phone, a name without an extension means a PNG.
        if (info.suffix().isEmpty())
            candidates << fileName + QStringLiteral(".png");
        for (const QString &candidate : std::as_const(candidates)) {
            if (twice && candidate.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
                image = readImage(dir + candidate.chopped(4) + QStringLiteral("@2x.png"));
                if (!image.isNull()) {
                    image.setDevicePixelRatio(2);
                    break;
                }
            }
            image = readImage(dir + candidate);
            if (!image.isNull())
                break;
        }
    }
    // Failures are never cached, so every later call for a missing name reads the disk again and
    // logs again.
    if (image.isNull()) {
        SystemLog::log(lcFoundation(), QStringLiteral("Bundle: no image named \"%1\"").arg(fileName));
        return image;
    }
    QMutexLocker lock(&mutex());
    cache().insert(cacheKey, image);
    return image;
}

void Bundle::forgetImageNamed(const QString &fileName)
{
    // The key is built as imageNamed builds it, so both the plain and the @2x entries are dropped.
    const QString key = root() + QStringLiteral("images/") + fileName;
    QMutexLocker lock(&mutex());
    cache().remove(key);
    cache().remove(key + QStringLiteral("@2x"));
}

void Bundle::setResourceRootForTesting(const QString &directory)
{
    QMutexLocker lock(&mutex());
    // A slash is added when missing, so that root() + "images/" forms a path; the cache is emptied
    // along with the change.
    rootOverride() = directory.isEmpty() ? QString() : (directory.endsWith(u'/') ? directory : directory + u'/');
    cache().clear();
}

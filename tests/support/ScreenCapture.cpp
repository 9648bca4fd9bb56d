#include "ScreenCapture.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>

QImage ScreenCapture::grab(Window *window)
{
    if (!window)
        return QImage();
    QCoreApplication::sendPostedEvents();
    return window->grab().toImage();
}

QImage ScreenCapture::grab(ViewController *controller)
{
    if (!controller)
        return QImage();
    View *v = controller->view();
    if (Window *w = v->window())
        return grab(w);
    return grab(v);
}

QImage ScreenCapture::grab(View *view)
{
    if (!view)
        return QImage();
    QCoreApplication::sendPostedEvents();
    return view->grab().toImage();
}

QString ScreenCapture::outputDirectory()
{
    QString dir = qEnvironmentVariable("VEROLT_TEST_OUTPUT");
    if (dir.isEmpty()) {
        // The build directory is the one that holds CMakeCache.txt above the test program.
        QDir d(QCoreApplication::applicationDirPath());
        QString found;
        for (int i = 0; i < 6; ++i) {
            if (QFileInfo::exists(d.filePath(QStringLiteral("CMakeCache.txt")))) {
                found = d.absolutePath();
                break;
            }
            if (!d.cdUp())
                break;
        }
        if (found.isEmpty())
            found = QCoreApplication::applicationDirPath();
        dir = found + QStringLiteral("/test-output");
    }
    QDir().mkpath(dir);
    return dir;
}

QString ScreenCapture::save(const QImage &image, const QString &name)
{
    if (image.isNull())
        return QString();
    const QString path = outputDirectory() + QLatin1Char('/') + name + QStringLiteral(".png");
    return image.save(path, "PNG") ? path : QString();
}

QColor ScreenCapture::colorAt(const QImage &image, const QPointF &point)
{
    const QPoint p = point.toPoint();
    if (!image.rect().contains(p))
        return QColor();
    return image.pixelColor(p);
}

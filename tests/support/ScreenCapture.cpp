#include "ScreenCapture.h"

#include "platform/ui/core/View.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/navigation/Window.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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

QImage ScreenCapture::shown(Window *window)
{
    if (!window || !window->isVisible())
        return QImage();
    // Queued layouts may ask for more paints; the update request paints what is dirty,
    // the way the event loop would, without marking the whole window dirty first.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents();
    QBackingStore *store = window->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return QImage();
    return static_cast<const QImage *>(device)->copy();
}

namespace {

struct Difference
{
    int count = 0;
    QRect area;
};

// Smoothing may round an edge differently when only part of it is painted again;
// what is left behind or missing differs by far more.
Difference compare(const QImage &shownImage, const QImage &rendered)
{
    constexpr int tolerance = 48;
    Difference d;
    for (int y = 0; y < rendered.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(shownImage.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(rendered.constScanLine(y));
        for (int x = 0; x < rendered.width(); ++x) {
            if (qAbs(qRed(a[x]) - qRed(b[x])) > tolerance || qAbs(qGreen(a[x]) - qGreen(b[x])) > tolerance
                || qAbs(qBlue(a[x]) - qBlue(b[x])) > tolerance) {
                d.area |= QRect(x, y, 1, 1);
                ++d.count;
            }
        }
    }
    return d;
}

} // namespace

QString ScreenCapture::shownDiffersFromRender(Window *window, const QString &name)
{
    QString first = differenceFromRender(window, name);
    if (first.isEmpty())
        return first;
    // A change that came in while the shown picture was read (a reply posted from the
    // network thread, the platform's own update timer) is painted by the next update;
    // paint left behind stays wrong however long the window is given. So a difference
    // counts only when it is still there after the pending updates have run.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return differenceFromRender(window, name);
}

QString ScreenCapture::differenceFromRender(Window *window, const QString &name)
{
    const QImage painted = shown(window);
    if (painted.isNull())
        return QString();
    const QImage shownImage = painted.convertToFormat(QImage::Format_RGB32);
    const QImage rendered = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shownImage.size() != rendered.size()) {
        return QStringLiteral("the window shows %1 x %2 pixels, a render of it is %3 x %4")
            .arg(shownImage.width())
            .arg(shownImage.height())
            .arg(rendered.width())
            .arg(rendered.height());
    }
    const Difference d = compare(shownImage, rendered);
    if (!d.count)
        return QString();
    save(shownImage, name + QStringLiteral("-shown"));
    save(rendered, name + QStringLiteral("-render"));
    return QStringLiteral("the window shows %1 pixels other than a full render of it, within (%2, %3, %4 x %5); "
                          "see %6-shown.png and %6-render.png")
        .arg(d.count)
        .arg(d.area.x())
        .arg(d.area.y())
        .arg(d.area.width())
        .arg(d.area.height())
        .arg(name);
}

#include "ui/PhotoLoader.h"

#include "net/HTTPClient.h"
#include "net/OnMainThread.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ImageCache.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Image.h"
#include "ui/UiLog.h"
#include "ui/Utils.h"

#include <QHash>
#include <QVariant>

#include <atomic>
#include <memory>

namespace {

// The address an image view is waiting for; replaced on every hand-out of its cell.
const char *const kWantedPhoto = "veroltWantedPhoto";
// The address whose photo the view shows now; none while it shows the default.
const char *const kShownPhoto = "veroltShownPhoto";

// Whether a view still waits for the photo it last asked for, readable from the
// cache's workers: each new wish of a view ends the one before, and so does its end.
// The table itself is the main thread's.
std::shared_ptr<std::atomic_bool> newWish(ImageView *view)
{
    static QHash<ImageView *, std::shared_ptr<std::atomic_bool>> wishes;
    std::shared_ptr<std::atomic_bool> &slot = wishes[view];
    if (slot)
        *slot = false;
    else
        QObject::connect(view, &QObject::destroyed, [view] {
            if (const auto gone = wishes.take(view))
                *gone = false;
        });
    slot = std::make_shared<std::atomic_bool>(true);
    return slot;
}

} // namespace

bool PhotoLoader::wantsDownload(const QString &photoPath)
{
    return !photoPath.isEmpty() && !photoPath.contains(QStringLiteral("driver_default."));
}

QUrl PhotoLoader::urlForPhotoPath(const QString &photoPath)
{
    return HTTPClient::photoURLForPath(photoPath);
}

void PhotoLoader::load(const QString &photoPath, const QString &logPrefix, QObject *context,
                       std::function<void(const QImage &photo)> completion, std::function<bool()> stillWanted)
{
    const QUrl url = urlForPhotoPath(photoPath);
    SystemLog::log(lcUi(), logPrefix + url.toString());
    ImageCache::shared().imageForURL(url, TimeoutMs, onMainThread<QImage>(context, std::move(completion)),
                                     std::move(stillWanted));
}

void PhotoLoader::showDriverPhoto(ImageView *view, const QString &photoPath, const QString &logPrefix)
{
    const bool wanted = wantsDownload(photoPath);
    // A list reload hands most cells out again for the same order: the photo they show
    // stays, rather than blinking through the default picture and a new download.
    if (wanted && view->property(kShownPhoto).toString() == photoPath) {
        view->setProperty(kWantedPhoto, photoPath);
        return;
    }
    view->setProperty(kWantedPhoto, wanted ? QVariant(photoPath) : QVariant());
    newWish(view);
    // A photo the cache holds shows at once, without the default picture in between.
    const QImage ready = wanted ? ImageCache::shared().cachedImage(urlForPhotoPath(photoPath)) : QImage();
    if (!ready.isNull()) {
        view->setImage(Image(roundPhoto(ready)));
        view->setProperty(kShownPhoto, photoPath);
        return;
    }
    view->setImage(Image(defaultRoundPhoto()));
    view->setProperty(kShownPhoto, QVariant());
    if (!wanted)
        return;
    const std::shared_ptr<std::atomic_bool> wish = newWish(view);
    load(
        photoPath, logPrefix, view,
        [view, photoPath](const QImage &photo) {
            if (view->property(kWantedPhoto).toString() != photoPath || photo.isNull())
                return;
            view->setImage(Image(roundPhoto(photo)));
            view->setProperty(kShownPhoto, photoPath);
        },
        [wish] { return wish->load(); });
}

QImage PhotoLoader::defaultRoundPhoto()
{
    return roundPhoto(Bundle::imageNamed(QStringLiteral("driver_default.png")));
}

QImage PhotoLoader::roundPhoto(const QImage &photo)
{
    return Utils::circleImage_withParam(photo, CircleParam);
}

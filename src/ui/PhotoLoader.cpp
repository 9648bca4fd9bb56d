#include "ui/PhotoLoader.h"

#include "net/HTTPClient.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UrlSession.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "ui/UiLog.h"
#include "ui/Utils.h"

#include <QPointer>
#include <QVariant>

namespace {

// The address an image view is waiting for; replaced on every hand-out of its cell.
const char *const kWantedPhoto = "veroltWantedPhoto";
// The address whose photo the view shows now; none while it shows the default.
const char *const kShownPhoto = "veroltShownPhoto";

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
                       std::function<void(const QImage &photo)> completion)
{
    const QUrl url = urlForPhotoPath(photoPath);
    SystemLog::log(lcUi(), logPrefix + url.toString());
    QPointer<QObject> guard(context);
    UrlSession::sharedSession().dataTaskWithURL(
        url,
        [guard, completion = std::move(completion)](const std::optional<QByteArray> &data) {
            // Decoding is the costly part and needs no screen: it stays on the worker.
            QImage photo;
            if (data && !data->isEmpty())
                photo = QImage::fromData(*data);
            MainQueue::async([guard, completion, photo] {
                if (guard)
                    completion(photo);
            });
        },
        TimeoutMs);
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
    view->setImage(Image(defaultRoundPhoto()));
    view->setProperty(kShownPhoto, QVariant());
    view->setProperty(kWantedPhoto, wanted ? QVariant(photoPath) : QVariant());
    if (!wanted)
        return;
    load(photoPath, logPrefix, view, [view, photoPath](const QImage &photo) {
        if (view->property(kWantedPhoto).toString() != photoPath || photo.isNull())
            return;
        view->setImage(Image(roundPhoto(photo)));
        view->setProperty(kShownPhoto, photoPath);
    });
}

QImage PhotoLoader::defaultRoundPhoto()
{
    return roundPhoto(Bundle::imageNamed(QStringLiteral("driver_default.png")));
}

QImage PhotoLoader::roundPhoto(const QImage &photo)
{
    return Utils::circleImage_withParam(photo, CircleParam);
}

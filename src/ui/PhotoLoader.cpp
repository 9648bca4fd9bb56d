#include "ui/PhotoLoader.h"

#include "net/HTTPClient.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UrlSession.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "ui/Utils.h"

#include <QPointer>
#include <QVariant>

namespace {

// The address an image view is waiting for; replaced on every hand-out of its cell.
const char *const kWantedPhoto = "veroltWantedPhoto";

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
    SystemLog::log(logPrefix + url.toString());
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
    view->setImage(Image(defaultRoundPhoto()));
    if (!wantsDownload(photoPath)) {
        view->setProperty(kWantedPhoto, QVariant());
        return;
    }
    view->setProperty(kWantedPhoto, photoPath);
    load(photoPath, logPrefix, view, [view, photoPath](const QImage &photo) {
        if (view->property(kWantedPhoto).toString() != photoPath)
            return;
        view->setImage(Image(photo.isNull() ? defaultRoundPhoto() : roundPhoto(photo)));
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

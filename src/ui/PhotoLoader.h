// Drivers' photos for the order lists and an order's driver map, through the app's
// picture cache (each address fetched once, decoded off the main thread at the size
// shown), each fetch with a 10 s time-out, from an address escaped the way every
// driver photo is.
//
// Table cells are reused while photos are on their way, so a photo is bound to the
// image view that asked for it together with the address it asked for: when a cell
// is handed out again for another order, the earlier photo no longer lands on it.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class ImageView;

class PhotoLoader
{
public:
    static constexpr int TimeoutMs = 10000;
    // The inset of the white ring that every driver photo in these screens gets.
    static constexpr double CircleParam = 3.0;

    // Whether an order's "driverPhotoUrl" names a photo worth fetching: present, not
    // empty and not the server's own default picture.
    static bool wantsDownload(const QString &photoPath);
    // Absolute when it begins with "http://", else under ImageBaseURL; escaped.
    static QUrl urlForPhotoPath(const QString &photoPath);

    // Fetches the photo; completion gets the decoded picture, or a null image when
    // nothing came or it was no picture. It runs on the main thread, and only while
    // context lives. logPrefix starts the log line that names the address. A fetch
    // still waiting for its turn is dropped once stillWanted answers no; it is asked
    // on a worker thread.
    static void load(const QString &photoPath, const QString &logPrefix, QObject *context,
                     std::function<void(const QImage &photo)> completion, std::function<bool()> stillWanted = {});

    // The photo at once when the cache holds it, else the default round picture and,
    // when the path wants a download, the photo round-cropped, provided the view still asks for this path by then. A
    // view that already shows the photo of this path keeps it.
    static void showDriverPhoto(ImageView *view, const QString &photoPath, const QString &logPrefix);

    // "driver_default.png" round-cropped as the lists show it.
    static QImage defaultRoundPhoto();
    static QImage roundPhoto(const QImage &photo);
};

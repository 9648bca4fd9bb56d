// Pictures of outside origin (drivers' photos), fetched once per address: a small
// memory cache of decoded pictures, the fetched files on disk under the cache folder,
// and the server's cache headers deciding how long either may be used ("no-store" and
// "no-cache" keep nothing, "max-age" less the "Age" a cache in between has held it, or
// "Expires" set the age; a "max-age" that is no number keeps nothing; no header: a week).
//
// A second request for an address already on its way joins it; at most six addresses
// are fetched at a time and the rest wait their turn. An address that failed answers
// "nothing" at once until a pause has passed. Pictures are decoded off the main
// thread at the size the app shows at most (MaxSide), never at the file's full size,
// and never on the URL session's worker. What decoding would cost is judged from the
// picture's header before a pixel is decoded.
#pragma once

#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>

class ImageCache
{
public:
    using Completion = std::function<void(const QImage &image)>;
    // Asked before a waiting fetch starts: when no one still wants the picture, the
    // fetch is dropped (the completion then gets a null image).
    using StillWanted = std::function<bool()>;

    // The format of what image servers send (PNG, JPEG, GIF), told by its first bytes;
    // empty for anything else. A reader given the format loads the one plugin it needs
    // (none for PNG); one left to find out asks every image-format plugin installed,
    // which maps them all (and an SVG engine) for good.
    static QByteArray formatOf(const QByteArray &bytes);
    // Decodes bytes of any such format whole, when their header says the picture is no
    // larger than largest; else (or when the header cannot be read) a null image, no
    // pixel of it decoded.
    static QImage decodeWhole(const QByteArray &bytes, QSize largest);

    // The longest side a picture is decoded at: the full-screen photo of the driver
    // centre is 320 points wide.
    static constexpr int MaxSide = 320;
    // A picture that cannot be decoded at a reduced size (PNG and GIF are read pixel by
    // pixel, a progressive JPEG holds all its coefficients) is refused above this many
    // pixels; a sequential JPEG, decoded at down to an eighth of its sides, above the
    // second number. Real photos stay far below either: within the reply's 4 MiB only a
    // flat picture reaches such sizes.
    static constexpr qint64 MaxFullDecodePixels = 4096ll * 4096;
    static constexpr qint64 MaxReducedDecodePixels = 8192ll * 8192;
    static constexpr int ConcurrentFetches = 6;
    static constexpr qint64 RetryPauseMs = 30000;
    static constexpr qint64 FreshnessWithoutHeadersMs = 7ll * 24 * 3600 * 1000;
    static constexpr int MemoryEntries = 48;
    static constexpr qint64 MemoryBytes = 6ll * 1024 * 1024;
    static constexpr qint64 DiskBudget = 32ll * 1024 * 1024;

    static ImageCache &shared();

    // The picture in memory and still fresh, else a null image. Any thread.
    QImage cachedImage(const QUrl &url);
    // The completion runs exactly once: at once on the caller's thread when the memory
    // has the picture (or the address failed a moment ago), else on a worker thread.
    // A null image: nothing usable came.
    void imageForURL(const QUrl &url, int timeoutMs, Completion completion, StillWanted stillWanted = {});

    // Decodes by content, at most MaxSide on the longer side; null when it is no picture
    // or too large to decode (judged from its header, before decoding).
    static QImage decode(const QByteArray &bytes);
    // How long a fetched picture may be used, in ms from now: 0 when not at all.
    static qint64 freshnessMs(const QList<std::pair<QByteArray, QByteArray>> &headers, qint64 nowEpochMs);

    // Tests: forgets everything (memory, failures, files, the count of network fetches);
    // forgets what a new start of the app would not have (memory, failures).
    void clearForTesting();
    void forgetMemoryForTesting();
    int fetchCountForTesting() const;
    int failuresHeldForTesting() const; // addresses whose failure is remembered
    QString diskFolder() const;

private:
    ImageCache();
    struct Private;
    struct Reading;
    Private *d;
};

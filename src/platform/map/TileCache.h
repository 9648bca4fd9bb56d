// Map tiles by (zoom, x, y): a memory cache of ready pixmaps for painting (a few of
// the maps' screenfuls), a bounded disk cache in the cache folder's tiles/, and fetches through the URL session from
// the tile address template (build setting VEROLT_TILE_URL, with {z}, {x}, {y}).
// Lookups never wait: a miss starts a load (disk first, then network, off the main
// thread) and the tile is announced with tileArrived() on the main thread. A tile is
// judged by the size its header claims and decoded on the cache folder's disk pool,
// never on the URL session's worker.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSizeF>
#include <QString>

class TileCache : public QObject
{
    Q_OBJECT
public:
    static TileCache &shared();

    // The ready tile, else a null pixmap; requestIfMissing starts a load for a miss.
    QPixmap tile(int z, int x, int y, bool requestIfMissing = true);
    // Puts a tile into the memory and disk caches (tests and the benchmark prefill).
    void insert(int z, int x, int y, const QImage &image);

    QString urlTemplate() const { return m_template; }
    void setUrlTemplate(const QString &tmpl);
    static QString defaultUrlTemplate();
    static QString diskDirectory();

    int memoryCapacity() const { return m_capacity; }
    // Sizes the memory cache to hold ScreensInMemory screenfuls of a map of this size
    // (the largest map seen decides); the disk keeps the rest.
    void fitMemoryToView(QSizeF viewSize);
    static constexpr int ScreensInMemory = 3;
    static constexpr int DefaultMemoryCapacity = 36;
    void setMemoryCapacity(int tiles);
    // A picture larger than this on either side is no tile: refused before decoding
    // (tiles are 256 pixels, 512 for a dense screen).
    static constexpr int MaxTileSide = 512;
    // Bytes on disk kept at most; the oldest files go first.
    static constexpr qint64 DiskBudget = 64ll * 1024 * 1024;
    void clearMemory();
    int pendingCount() const { return m_pending.size(); }

signals:
    void tileArrived(int z, int x, int y);

private:
    TileCache();
    static quint64 key(int z, int x, int y);
    void load(int z, int x, int y);
    void arrived(int z, int x, int y, const QImage &image, bool failed);
    void touch(quint64 k);

    QString m_template;
    int m_capacity = DefaultMemoryCapacity;
    QHash<quint64, QPixmap> m_memory;
    QList<quint64> m_lru; // least recently used first
    QSet<quint64> m_pending;
    QHash<quint64, qint64> m_failedAt; // ms on the app clock
};

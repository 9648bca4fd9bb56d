#include "platform/map/TileCache.h"

#include "BuildConfig.h"
#include "platform/foundation/Sandbox.h"

TileCache &TileCache::shared()
{
    static TileCache *c = new TileCache;
    return *c;
}

TileCache::TileCache() : m_template(defaultUrlTemplate()) {}
QString TileCache::defaultUrlTemplate() { return QStringLiteral(VEROLT_TILE_URL); }
QString TileCache::diskDirectory() { return Sandbox::libraryDirectory() + QStringLiteral("Caches/tiles/"); }
quint64 TileCache::key(int z, int x, int y) { return (quint64(z) << 58) | (quint64(x) << 29) | quint64(y); }
QPixmap TileCache::tile(int, int, int, bool) { return QPixmap(); }
void TileCache::insert(int, int, int, const QImage &) {}
void TileCache::setUrlTemplate(const QString &t) { m_template = t; }
void TileCache::setMemoryCapacity(int tiles) { m_capacity = tiles; }
void TileCache::clearMemory() { m_memory.clear(); m_lru.clear(); }
void TileCache::load(int, int, int) {}
void TileCache::arrived(int, int, int, const QImage &, bool) {}
void TileCache::touch(quint64) {}

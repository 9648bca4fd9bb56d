// Map tiles of the stand-in: 256-pixel web-mercator tiles (XYZ numbering) drawn from
// the gazetteer's Hangzhou: land, West Lake and the Qiantang river as water, the
// streets as lines, their names from zoom 15 on. The same tile always comes out the
// same, byte for byte.
#pragma once

#include <QByteArray>
#include <optional>

class TileRenderer
{
public:
    static constexpr int Size = 256;
    static constexpr int MaxZoom = 19;
    // PNG of tile (z, x, y); nullopt for a tile that does not exist.
    static std::optional<QByteArray> png(int z, int x, int y);
    // Parses "/tiles/{z}/{x}/{y}.png"; false when the path is not a tile's.
    static bool parsePath(const QString &path, int *z, int *x, int *y);
};

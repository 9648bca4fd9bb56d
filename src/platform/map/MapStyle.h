// The look of the map kit, kept apart from its behaviour: the light grid that stands in
// for a missing tile, the scale bar, the kit's pin, the customer's mark and the title
// bubble. Each piece reads its own struct from MapStyle::standard(); no map source
// names a colour or a font size of its own.
#pragma once

#include <QColor>

struct MapGridStyle
{
    QColor land = QColor(242, 239, 233); // the map's ground, also under a missing tile
    QColor line = QColor(222, 218, 210);
    int linesPerTile = 4;
};

struct MapScaleStyle
{
    QColor halo = QColor(255, 255, 255, 200);
    QColor ink = QColor(60, 60, 60);
    double fontSize = 10;
    double maxLength = 80; // points
};

struct MapPinStyle
{
    QColor color = QColor(231, 76, 60);
    QColor shadow = QColor(0, 0, 0, 45);
    QColor dot = Qt::white;
};

struct MapUserMarkStyle
{
    QColor halo = QColor(0, 122, 255, 50);
    QColor shadow = QColor(0, 0, 0, 40);
    QColor ring = Qt::white;
    QColor dot = QColor(0, 122, 255);
};

struct MapCalloutStyle
{
    QColor background = Qt::white;
    QColor border = QColor(0, 0, 0, 60);
    QColor title = QColor(33, 33, 33);
    QColor subtitle = QColor(110, 110, 110);
    double titleSize = 14;
    double subtitleSize = 11;
    double padding = 10;
    double cornerRadius = 7;
};

struct MapStyle
{
    MapGridStyle grid;
    MapScaleStyle scale;
    MapPinStyle pin;
    MapUserMarkStyle userMark;
    MapCalloutStyle callout;

    static const MapStyle &standard()
    {
        static const MapStyle style;
        return style;
    }
};

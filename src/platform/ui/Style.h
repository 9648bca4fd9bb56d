// The look of the widgets, kept apart from their behaviour: colours, fonts and metrics
// of an iOS 7-era phone (flat bars, grey grouped tables, centred alerts, sheets from
// the bottom). Widgets read Style::standard(); nothing else hard-codes a colour.
#pragma once

#include <QColor>

struct BarStyle
{
    double statusBarHeight = 20;
    double navigationBarHeight = 44;
    double tabBarHeight = 49;
    QColor navigationBarColor = QColor(0xF7, 0xF7, 0xF7);
    QColor navigationTitleColor = Qt::black;
    QColor navigationTintColor = QColor(0x00, 0x7A, 0xFF); // back button, bar items
    QColor tabBarColor = QColor(0xF7, 0xF7, 0xF7);
    QColor tabSelectedColor = QColor(0x00, 0x7A, 0xFF);
    QColor tabUnselectedColor = QColor(0x92, 0x92, 0x92);
    QColor hairlineColor = QColor(0, 0, 0, 0x4D);
    QColor badgeColor = QColor(0xFF, 0x3B, 0x30);
    double titleFontSize = 17;
    double barItemFontSize = 17;
    double tabTitleFontSize = 10;
    double tabImageSize = 30;
};

struct TableStyle
{
    double rowHeight = 44;
    double plainHeaderHeight = 22;
    double groupedHeaderHeight = 35; // first section header of a grouped table
    double groupedFooterHeight = 10;
    double groupedTitleHeaderHeight = 55;
    QColor plainBackground = Qt::white;
    QColor groupedBackground = QColor(0xEF, 0xEF, 0xF4);
    QColor cellBackground = Qt::white;
    QColor separatorColor = QColor(0xC8, 0xC7, 0xCC);
    double separatorInset = 15;
    QColor selectionGray = QColor(0xD9, 0xD9, 0xD9);
    QColor plainHeaderBackground = QColor(0xF7, 0xF7, 0xF7);
    QColor groupedHeaderTextColor = QColor(0x6D, 0x6D, 0x72);
    QColor detailTextColor = QColor(0x8E, 0x8E, 0x93);
    QColor value2TitleColor = QColor(0x00, 0x7A, 0xFF);
    QColor accessoryColor = QColor(0xC7, 0xC7, 0xCC);
    QColor checkmarkColor = QColor(0x00, 0x7A, 0xFF);
    QColor deleteButtonColor = QColor(0xFF, 0x3B, 0x30);
    double textFontSize = 18;
    double detailFontSize = 14; // subtitle style; value styles use the text size - 2
    double headerFontSize = 14;
};

struct DialogStyle
{
    QColor dimColor = QColor(0, 0, 0, 0x66);
    QColor alertBackground = QColor(0xF8, 0xF8, 0xF8);
    QColor buttonColor = QColor(0x00, 0x7A, 0xFF);
    QColor destructiveColor = QColor(0xFF, 0x3B, 0x30);
    QColor separatorColor = QColor(0xC8, 0xC7, 0xCC);
    QColor pressedColor = QColor(0xE0, 0xE0, 0xE0);
    double alertWidth = 270;
    double alertCornerRadius = 7;
    double buttonHeight = 44;
    double sheetMargin = 8;
    double sheetCornerRadius = 4;
    double titleFontSize = 17;
    double messageFontSize = 14;
    double sheetTitleFontSize = 13;
    double buttonFontSize = 17;
};

struct HudStyle
{
    QColor background = QColor(0x20, 0x20, 0x20, 0xF5);
    QColor foreground = Qt::white;
    double cornerRadius = 14;
    double minimumSide = 100;
    double fontSize = 16;
    double successErrorSeconds = 1.5; // how long a success or error form stays
};

struct ControlStyle
{
    QColor systemTint = QColor(0x00, 0x7A, 0xFF);
    QColor disabledTitle = QColor(0x8E, 0x8E, 0x93);
    QColor placeholderColor = QColor(0xC7, 0xC7, 0xCD);
    QColor fieldBorder = QColor(0xCC, 0xCC, 0xCC);
    QColor searchBarBackground = QColor(0xC9, 0xC9, 0xCE);
    QColor statusBarText = Qt::black;
    double controlFontSize = 15;
    double fieldFontSize = 17;
};

struct Style
{
    BarStyle bar;
    TableStyle table;
    DialogStyle dialog;
    HudStyle hud;
    ControlStyle control;

    static const Style &standard();
};

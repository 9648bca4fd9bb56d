// The look of the widgets, kept apart from their behaviour: colours, fonts and metrics
// of an iOS 7-era phone (flat bars, grey grouped tables, centred alerts, sheets from
// the bottom). Each widget reads its own struct from Style::standard(); no widget
// source names a colour or a font size of its own. Bar heights live in Screen, since
// screens lay out against them too.
#pragma once

#include <QColor>

// The system colours the widget styles are made of.
namespace SystemColor {
inline const QColor Tint = QColor(0x00, 0x7A, 0xFF);
inline const QColor Destructive = QColor(0xFF, 0x3B, 0x30);
inline const QColor Separator = QColor(0xC8, 0xC7, 0xCC);
inline const QColor SecondaryText = QColor(0x8E, 0x8E, 0x93);
inline const QColor Text = QColor(Qt::black);
inline const QColor TextOnDark = QColor(Qt::white);
inline const QColor Surface = QColor(Qt::white); // fields, cells, sheets
inline const QColor BarBackground = QColor(0xF7, 0xF7, 0xF7);
inline const QColor Hairline = QColor(0, 0, 0, 0x4D);
inline const QColor Pressed = QColor(0xE0, 0xE0, 0xE0);
} // namespace SystemColor

struct NavigationBarStyle
{
    QColor background = SystemColor::BarBackground;
    QColor titleColor = SystemColor::Text;
    QColor tintColor = SystemColor::Tint;         // back button, bar items
    QColor onDarkColor = SystemColor::TextOnDark; // title and items on a dark bar
    QColor hairlineColor = SystemColor::Hairline;
    double titleFontSize = 17;
    double itemFontSize = 17;
    double margin = 8;
    double backTitleInset = 18;
    double backMinimumWidth = 60;
    double backMaximumWidth = 110;
    double backChevronWidth = 2.6;
};

struct TabBarStyle
{
    QColor background = SystemColor::BarBackground;
    QColor selectedColor = SystemColor::Tint;
    QColor unselectedColor = QColor(0x92, 0x92, 0x92);
    QColor unselectedOnDarkColor = QColor(0xA0, 0xA0, 0xA0);
    QColor hairlineColor = SystemColor::Hairline;
    QColor badgeColor = SystemColor::Destructive;
    QColor badgeTextColor = SystemColor::TextOnDark;
    double titleFontSize = 10;
    double badgeFontSize = 13;
    double badgeHeight = 18;
    double imageSize = 30;
};

struct StatusBarStyle
{
    QColor textColor = SystemColor::Text;
    QColor textOnDarkColor = SystemColor::TextOnDark; // over a dark navigation bar
    double fontSize = 12;
};

struct LabelStyle
{
    QColor textColor = SystemColor::Text;
    double fontSize = 17;
};

struct ButtonStyle
{
    double titleFontSize = 15;
    QColor customTitleColor = SystemColor::TextOnDark;
    QColor systemTitleColor = SystemColor::Tint;
    QColor disabledTitleColor = SystemColor::SecondaryText;
    double systemHighlightedAlpha = 0.25; // a system button's title and image while pressed
    double disabledImageAlpha = 0.5;
    QColor pressedImageShade = QColor(0, 0, 0, 90); // over a custom button's pictures
    QColor pressedFillShade = QColor(0, 0, 0, 40);  // over a plain coloured custom button
};

struct TextFieldStyle
{
    QColor textColor = SystemColor::Text;
    QColor background = SystemColor::Surface; // rounded and alert fields
    QColor placeholderColor = QColor(0xC7, 0xC7, 0xCD);
    QColor roundedBorderColor = QColor(0xCC, 0xCC, 0xCC);
    QColor lineBorderColor = QColor(0x33, 0x33, 0x33);
    QColor bezelBorderColor = QColor(0x99, 0x99, 0x99);
    QColor bezelShadowColor = QColor(0x55, 0x55, 0x55);
    QColor clearButtonColor = QColor(0xB3, 0xB3, 0xB8);
    QColor clearCrossColor = SystemColor::Surface;
    double fontSize = 17;
    double roundedCornerRadius = 6;
};

struct TextViewStyle
{
    QColor background = SystemColor::Surface;
    double fontSize = 12;
};

struct SearchBarStyle
{
    QColor background = QColor(0xC9, 0xC9, 0xCE);
    QColor bottomLineColor = QColor(0xB2, 0xB2, 0xB2);
    QColor fieldBackground = SystemColor::Surface;
    QColor glassColor = SystemColor::SecondaryText;
    double fieldFontSize = 14;
    double fieldHeight = 28;
    double fieldCornerRadius = 5;
    double fieldMargin = 8;
};

struct SegmentedControlStyle
{
    QColor tintColor = SystemColor::Tint;
    QColor defaultBehind = SystemColor::Surface; // the cut-out title with nothing opaque behind
    double fontSize = 13;
    double cornerRadius = 4;
    double pressedAlpha = 0.2;
};

struct ActivityIndicatorStyle
{
    QColor whiteColor = SystemColor::TextOnDark;
    QColor grayColor = QColor(0x80, 0x80, 0x80);
    double largeSide = 37;
    double side = 20;
};

// How one cell style sets its two labels.
struct CellTextStyle
{
    double textFontSize = 18;
    bool textBold = false;
    QColor textColor = SystemColor::Text;
    double detailFontSize = 12;
    bool detailBold = false;
    QColor detailColor = SystemColor::Text;
};

struct TableStyle
{
    double rowHeight = 44;
    double plainHeaderHeight = 22;
    double groupedHeaderHeight = 35;   // first section header of a grouped table
    double groupedSpacerHeight = 17.5; // an untitled header or footer between groups
    double groupedTitleHeaderHeight = 55;
    double groupedTitleFooterHeight = 40;
    QColor plainBackground = SystemColor::Surface;
    QColor groupedBackground = QColor(0xEF, 0xEF, 0xF4);
    QColor separatorColor = SystemColor::Separator;
    double separatorInset = 15;
    QColor plainHeaderBackground = SystemColor::BarBackground;
    QColor plainHeaderTextColor = QColor(0x33, 0x33, 0x33);
    double plainHeaderFontSize = 15;
    QColor groupedHeaderTextColor = QColor(0x6D, 0x6D, 0x72);
    double groupedHeaderFontSize = 14;
    double groupedFooterFontSize = 13;
    double titleMargin = 15;
};

struct TableCellStyle
{
    QColor background = SystemColor::Surface;
    QColor selectionGray = QColor(0xD9, 0xD9, 0xD9);
    QColor accessoryColor = QColor(0xC7, 0xC7, 0xCC);
    QColor checkmarkColor = SystemColor::Tint;
    QColor deleteButtonColor = SystemColor::Destructive;
    double deleteFontSize = 17;
    double deleteWidth = 74;
    double accessoryWidth = 33;
    double margin = 15;
    double value2TitleWidth = 76;
    // The four styles: the default one, and the others made from it.
    CellTextStyle defaultText;
    CellTextStyle value1 = derived(defaultText, 17, false, 17, false, SystemColor::SecondaryText);
    CellTextStyle value2 =
        withTextColor(derived(defaultText, 12, true, 15, true, SystemColor::Text), SystemColor::Tint);
    CellTextStyle subtitle = derived(defaultText, defaultText.textFontSize, false, 12, false, SystemColor::Text);

    static CellTextStyle derived(CellTextStyle base, double textSize, bool textBold, double detailSize, bool detailBold,
                                 const QColor &detailColor)
    {
        base.textFontSize = textSize;
        base.textBold = textBold;
        base.detailFontSize = detailSize;
        base.detailBold = detailBold;
        base.detailColor = detailColor;
        return base;
    }
    static CellTextStyle withTextColor(CellTextStyle base, const QColor &c)
    {
        base.textColor = c;
        return base;
    }
};

// What alerts and action sheets share; each adds its own shape.
struct DialogBaseStyle
{
    QColor dimColor = QColor(0, 0, 0, 0x66);
    QColor background = QColor(0xF8, 0xF8, 0xF8);
    QColor titleColor = SystemColor::Text;
    QColor buttonColor = SystemColor::Tint;
    QColor destructiveColor = SystemColor::Destructive;
    QColor separatorColor = SystemColor::Separator;
    QColor pressedColor = SystemColor::Pressed;
    double buttonHeight = 44;
    double buttonFontSize = 17;
};

struct AlertStyle : DialogBaseStyle
{
    double width = 270;
    double cornerRadius = 7;
    double padding = 16;
    double fieldHeight = 30;
    double titleFontSize = 17;
    double messageFontSize = 14;
    QColor fieldBackground = SystemColor::Surface;
    double fieldFontSize = 14;
};

struct ActionSheetStyle : DialogBaseStyle
{
    ActionSheetStyle()
    {
        titleColor = QColor(0x8F, 0x8F, 0x8F);
        buttonFontSize = 19;
    }
    QColor cancelBackground = SystemColor::Surface;
    double margin = 8;
    double cornerRadius = 4;
    double titleHeight = 44;
    double titleFontSize = 13;
};

struct HudStyle
{
    QColor background = QColor(0x20, 0x20, 0x20, 0xF5);
    QColor foreground = SystemColor::TextOnDark;
    double cornerRadius = 14;
    double minimumSide = 100;
    double fontSize = 16;
    double successErrorSeconds = 1.5; // how long a success or error form stays
};

// What a web view shows until its page draws.
struct WebViewStyle
{
    QColor background = SystemColor::Surface;
};

// The share sheet: a row of targets with icon and name on the alert's panel, a
// separate cancel button below as in the action sheet.
struct ShareSheetStyle : DialogBaseStyle
{
    ShareSheetStyle() { titleColor = QColor(0x55, 0x55, 0x55); }
    double titleFontSize = 15;
    double titleHeight = 40;
    double margin = 8;
    double cornerRadius = 4;
    double targetRowHeight = 96;
    double iconSide = 54;
    double iconTop = 10;
    double nameGap = 6; // between an icon and its name
    QColor nameColor = QColor(0x33, 0x33, 0x33);
    double nameFontSize = 13;
    double pressedInset = 4;
    double pressedCornerRadius = 6;
    QColor cancelBackground = SystemColor::Surface;
    double cancelFontSize = 19;
};

// The text message composer: a recipients row over the message body.
struct MessageComposeStyle
{
    QColor background = SystemColor::Surface;
    QColor recipientsLabelColor = SystemColor::SecondaryText;
    double recipientsFontSize = 15;
    QColor separatorColor = SystemColor::Separator;
    double bodyFontSize = 16;
};

// The contact picker's list.
struct PeoplePickerStyle
{
    QColor background = SystemColor::Surface;
    double rowHeight = 56;
    QColor emptyTextColor = SystemColor::SecondaryText;
    double emptyFontSize = 16;
};

// The ring around what the keyboard focus is on: drawn inside the view's rectangle in
// two tones so that it reads on white fields and on saturated buttons alike.
struct FocusRingStyle
{
    QColor color = SystemColor::Tint;
    QColor innerColor = SystemColor::Surface;
    double width = 2.5;
    double innerWidth = 1;
    double cornerRadius = 4; // for views with square corners
};

struct Style
{
    NavigationBarStyle navigationBar;
    TabBarStyle tabBar;
    StatusBarStyle statusBar;
    LabelStyle label;
    ButtonStyle button;
    TextFieldStyle textField;
    TextViewStyle textView;
    SearchBarStyle searchBar;
    SegmentedControlStyle segmentedControl;
    ActivityIndicatorStyle activityIndicator;
    TableStyle table;
    TableCellStyle cell;
    AlertStyle alert;
    ActionSheetStyle actionSheet;
    HudStyle hud;
    WebViewStyle webView;
    ShareSheetStyle shareSheet;
    MessageComposeStyle messageCompose;
    PeoplePickerStyle peoplePicker;
    FocusRingStyle focusRing;
    double applicationFontSize = 14; // Qt's own font, for text drawn outside these widgets

    static const Style &standard();
    // Whether light text reads better on c than dark text: true for dark and for
    // saturated colours (the bars' and the status bar's one rule).
    static bool isDark(const QColor &c);
};

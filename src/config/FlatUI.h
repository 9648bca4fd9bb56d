// The palette: colours made afresh from their hexadecimal codes on every call.
#pragma once

#include <QColor>
#include <QString>

// Static colour helpers with no instances and no state; every accessor below returns a fresh
// QColor.
class FlatUI
{
public:
    // Accepts an optional "#" followed by three, six or eight hex digits, read as RGB, RRGGBB or
    // RRGGBBAA. Three and six digits yield an opaque colour, and scanning stops at the first
    // character that is not a hex digit.
    static QColor colorFromHexCode(const QString &hexString);
    // Mixes channel by channel, with weight percentBlend on the foreground and 1 − percentBlend on
    // the background; the result is always opaque.
    static QColor blendedColorWithForegroundColor_backgroundColor_percentBlend(const QColor &foreground,
                                                                               const QColor &background,
                                                                               double percentBlend);

    // Each accessor parses its six-digit code anew on every call, so nothing is cached and every
    // result is opaque.
    static QColor turquoiseColor() { return colorFromHexCode(QStringLiteral("1ABC9C")); }
    static QColor greenSeaColor() { return colorFromHexCode(QStringLiteral("16A085")); }
    static QColor emerlandColor() { return colorFromHexCode(QStringLiteral("2ECC71")); }
    static QColor nephritisColor() { return colorFromHexCode(QStringLiteral("27AE60")); }
    static QColor peterRiverColor() { return colorFromHexCode(QStringLiteral("3498DB")); }
    static QColor belizeHoleColor() { return colorFromHexCode(QStringLiteral("2980B9")); }
    static QColor amethystColor() { return colorFromHexCode(QStringLiteral("9B59B6")); }
    static QColor wisteriaColor() { return colorFromHexCode(QStringLiteral("8E44AD")); }
    static QColor wetAsphaltColor() { return colorFromHexCode(QStringLiteral("34495E")); }
    static QColor midnightBlueColor() { return colorFromHexCode(QStringLiteral("2C3E50")); }
    static QColor sunflowerColor() { return colorFromHexCode(QStringLiteral("F1C40F")); }
    static QColor tangerineColor() { return colorFromHexCode(QStringLiteral("F39C12")); }
    static QColor carrotColor() { return colorFromHexCode(QStringLiteral("E67E22")); }
    static QColor pumpkinColor() { return colorFromHexCode(QStringLiteral("D35400")); }
    static QColor alizarinColor() { return colorFromHexCode(QStringLiteral("E74C3C")); }
    static QColor pomegranateColor() { return colorFromHexCode(QStringLiteral("C0392B")); }
    static QColor cloudsColor() { return colorFromHexCode(QStringLiteral("ECF0F1")); }
    static QColor silverColor() { return colorFromHexCode(QStringLiteral("BDC3C7")); }
    static QColor concreteColor() { return colorFromHexCode(QStringLiteral("95A5A6")); }
    static QColor asbestosColor() { return colorFromHexCode(QStringLiteral("7F8C8D")); }

    // The app's own colours, parsed the same way; changing a code here changes what each call of
    // that accessor returns.
    static QColor customRedColor() { return colorFromHexCode(QStringLiteral("FF0000")); }
    static QColor customOrangeColor() { return colorFromHexCode(QStringLiteral("FF8C00")); }
    static QColor customBackgroundColor() { return colorFromHexCode(QStringLiteral("E0EEEE")); }
    static QColor customNavigationBarTintColor() { return colorFromHexCode(QStringLiteral("1E90FF")); }
    static QColor customTabbarBarTintColor() { return colorFromHexCode(QStringLiteral("1F1F1F")); }
    static QColor customShortcutBackgroungColor() { return colorFromHexCode(QStringLiteral("00BFFF")); }
    // Shares its code with customShortcutBackgroungColor, so the two return equal colours until
    // one of the codes is changed.
    static QColor customOnKeyPointBackgroundColor() { return colorFromHexCode(QStringLiteral("00BFFF")); }
    static QColor customInvitationTextColor() { return colorFromHexCode(QStringLiteral("FFA500")); }
    static QColor customInvitationCodeColor() { return colorFromHexCode(QStringLiteral("00B2EE")); }
};

/*
 * Turns hexadecimal colour codes into QColor values and mixes two colours linearly. Both functions
 * are static and keep no state, so the header's palette accessors can call colorFromHexCode afresh
 * on every call.
 */
#include "FlatUI.h"

QColor FlatUI::colorFromHexCode(const QString &hexString)
{
    QString s = hexString;
    s.remove(QLatin1Char('#'));
    // Three digits double each one: "#abc" becomes "aabbcc", and then gains "ff" below, so three-
    // and six-digit codes both come out opaque.
    if (s.size() == 3)
        s = QString(s[0]) + s[0] + s[1] + s[1] + s[2] + s[2];
    if (s.size() == 6)
        s += QStringLiteral("ff");

    // Scan like the phone's hex scanner: leading hex digits only, clamped to 32 bits.
    quint64 v = 0;
    for (QChar c : s) {
        int d = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d = c.unicode() - '0';
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            d = c.unicode() - 'a' + 10;
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            d = c.unicode() - 'A' + 10;
        if (d < 0)
            break;
        v = v * 16 + quint64(d);
        // Nine or more hex digits pin v at 0xFFFFFFFF, which reads as opaque white.
        if (v > 0xFFFFFFFFull)
            v = 0xFFFFFFFFull;
    }
    // Bytes are taken from the top: v = 0xAABBCCFF gives red 0xAA/255, green 0xBB/255, blue
    // 0xCC/255 and alpha 1.
    const auto component = [v](int shift) { return double(float(double((v >> shift) & 255u) / 255.0)); };
    return QColor::fromRgbF(float(component(24)), float(component(16)), float(component(8)), float(component(0)));
}

QColor FlatUI::blendedColorWithForegroundColor_backgroundColor_percentBlend(const QColor &foreground,
                                                                            const QColor &background,
                                                                            double percentBlend)
{
    // Colours held as HSV, CMYK or another non-RGB spec are converted to RGB first, so both inputs
    // are mixed in the same channels.
    const auto rgb = [](const QColor &c, double out[3]) {
        if (c.spec() == QColor::Rgb || c.spec() == QColor::ExtendedRgb) {
            out[0] = c.redF();
            out[1] = c.greenF();
            out[2] = c.blueF();
        } else {
            const QColor r = c.toRgb();
            out[0] = r.redF();
            out[1] = r.greenF();
            out[2] = r.blueF();
        }
    };
    double f[3], b[3];
    rgb(foreground, f);
    rgb(background, b);
    // With p = 1 the result is the foreground, with p = 0 the background, and with 0.25 a quarter
    // of the way from background to foreground; alpha is always 1, whatever the inputs carry.
    const double p = percentBlend;
    return QColor::fromRgbF(float(f[0] * p + b[0] * (1 - p)), float(f[1] * p + b[1] * (1 - p)),
                            float(f[2] * p + b[2] * (1 - p)), 1.0f);
}

/*
 * Draws a cartoon driver face whose looks depend only on the path. The MD5 of the path's UTF-8
 * bytes chooses background hue, jacket, skin, hair colour and hairline, so the same path always
 * gives the same picture. The figure is drawn at fixed coordinates and the result is encoded as
 * PNG.
 */
#include "DriverPortrait.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

QByteArray DriverPortrait::pngForPath(const QString &path)
{
    const QByteArray h = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5);
    auto byte = [&h](int i) { return int(quint8(h.at(i))); };

    QImage img(Size, Size, QImage::Format_ARGB32_Premultiplied);
    // byte × 360 / 256 maps 0–255 onto hues 0–358, for example 128 → 180.
    img.fill(QColor::fromHsv(byte(0) * 360 / 256, 60, 235));
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Uniform jacket in one of a few dark colours.
        static const QColor jackets[] = {QColor(40, 60, 110), QColor(30, 30, 35), QColor(70, 80, 90),
                                         QColor(20, 90, 80)};
        // Byte 1 modulo 4 picks one of the four jacket colours.
        p.setBrush(jackets[byte(1) % 4]);
        p.drawEllipse(QRectF(8, 44, 48, 40));
        const QColor skin = QColor::fromHsv(25, 70 + byte(2) % 50, 200 + byte(3) % 40);
        p.setBrush(skin);
        p.drawRect(QRectF(27, 38, 10, 8));
        p.drawEllipse(QRectF(18, 14, 28, 30));
        // Hair.
        p.setBrush(QColor(25 + byte(4) % 40, 20, 15));
        QPainterPath hair;
        hair.moveTo(18, 28);
        hair.cubicTo(16, 8, 48, 8, 46, 28);
        // Bytes 5 and 6 move the two inner ends of the hairline down by up to 3 pixels.
        hair.lineTo(44, 22 + byte(5) % 4);
        hair.cubicTo(38, 16, 26, 16, 20, 22 + byte(6) % 4);
        hair.closeSubpath();
        p.drawPath(hair);
        p.setBrush(QColor(30, 30, 30));
        p.drawEllipse(QRectF(25, 27, 3.5, 3.5));
        p.drawEllipse(QRectF(36, 27, 3.5, 3.5));
        p.setPen(QPen(QColor(150, 60, 60), 1.5));
        p.setBrush(Qt::NoBrush);
        // Qt angles are in sixteenths of a degree. Starting at 200° and sweeping 140° gives the
        // lower arc of a smile.
        p.drawArc(QRectF(27, 32, 10, 6), 200 * 16, 140 * 16);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return png;
}

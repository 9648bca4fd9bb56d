// The payment QR code as a picture: the text's UTF-8 bytes encoded by libqrencode at
// the smallest version that fits, level L, dark modules black on a transparent square
// with a quiet zone of three modules. Safe to call from any thread.
#pragma once

#include <QImage>
#include <QString>

class QRCodeImage
{
public:
    static constexpr int DefaultSize = 200;

    // A size x size image; a null image when the text is empty or cannot be encoded.
    static QImage imageWithText(const QString &text, int size = DefaultSize);
};

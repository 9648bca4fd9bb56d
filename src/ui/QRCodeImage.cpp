#include "ui/QRCodeImage.h"

#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <memory>

namespace {

constexpr int kMarginModules = 3;

struct QRcodeDeleter
{
    void operator()(QRcode *code) const { QRcode_free(code); }
};

} // namespace

QImage QRCodeImage::imageWithText(const QString &text, int size)
{
    if (text.isEmpty() || size <= 0)
        return QImage();

    const QByteArray bytes = text.toUtf8();
    std::unique_ptr<QRcode, QRcodeDeleter> code(QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1));
    if (!code || code->width <= 0)
        return QImage();

    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);

    const int width = code->width;
    // Not rounded: modules keep one size and the code fills the square exactly, so a
    // module edge may fall inside a pixel.
    const double module = double(size) / double(width + 2 * kMarginModules);

    // One path for all dark modules, filled once: neighbouring modules then share their
    // edge pixels without the faint seams that separate anti-aliased fills would leave.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const unsigned char *cell = code->data;
    for (int row = 0; row < width; ++row) {
        for (int column = 0; column < width; ++column, ++cell) {
            if (*cell & 1) {
                path.addRect(
                    QRectF((column + kMarginModules) * module, (row + kMarginModules) * module, module, module));
            }
        }
    }

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path, Qt::black);
    painter.end();
    return image;
}

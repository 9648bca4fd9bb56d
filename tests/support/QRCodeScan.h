// Reading a QR code back from a picture with zbar, to compare what the customer's
// camera would read with what the server handed out.
#pragma once

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

namespace QRCodeScan {

// The text of the QR code in the picture, "" when zbar reads none. The picture goes on
// white paper at four times its size so that transparent modules read as light.
inline QString text(const QImage &code)
{
    QTemporaryDir dir;
    QImage paper(code.width() * 4, code.height() * 4, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(QRect(QPoint(0, 0), paper.size()), code);
    painter.end();
    const QString path = dir.path() + QStringLiteral("/code.png");
    paper.save(path);
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), path});
    zbar.waitForFinished(30000);
    QByteArray out = zbar.readAllStandardOutput();
    if (out.endsWith('\n'))
        out.chop(1);
    return QString::fromUtf8(out);
}

} // namespace QRCodeScan

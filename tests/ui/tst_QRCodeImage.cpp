// The payment QR picture: geometry of the modules, the transparent quiet zone, the
// limits of what can be encoded, and a real scanner reading the text back.
#include "ui/QRCodeImage.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What a phone camera would see: the code on white paper, large enough for the scanner.
QString scan(const QImage &code, const QString &directory)
{
    const int scale = 4;
    QImage paper(code.width() * scale, code.height() * scale, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(QRect(QPoint(0, 0), paper.size()), code);
    painter.end();
    const QString path = directory + QStringLiteral("/code.png");
    if (!paper.save(path))
        return QStringLiteral("<not saved>");

    QProcess zbar;
    // Binary: the bytes of the code as they are, with no guess at their character set.
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), path});
    if (!zbar.waitForFinished(30000))
        return QStringLiteral("<zbarimg did not finish>");
    QByteArray out = zbar.readAllStandardOutput();
    if (out.endsWith('\n'))
        out.chop(1); // zbarimg ends each symbol with a newline of its own
    return QString::fromUtf8(out);
}

int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace

class TestQRCodeImage : public QObject
{
    Q_OBJECT

private slots:
    void nothingToEncodeGivesNoImage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("absent") << QString();
        QTest::newRow("empty") << QStringLiteral("");
        // 2953 bytes is all that the largest code holds at level L in 8-bit mode.
        QTest::newRow("one byte over capacity") << QString(2954, QLatin1Char('a'));
    }

    void nothingToEncodeGivesNoImage()
    {
        QFETCH(QString, text);
        QVERIFY(QRCodeImage::imageWithText(text).isNull());
    }

    void largestCodeStillRenders()
    {
        const QImage image = QRCodeImage::imageWithText(QString(2953, QLatin1Char('a')));
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(200, 200));
    }

    // 20 bytes do not fit version 1 (17 bytes at level L), so the code is version 2 of
    // 25 modules; with 3 modules of margin each side a module is 200 / 31 = 6.45 px and
    // the first one starts at 19.35 px.
    void modulesFillTheSquareAfterAThreeModuleMargin()
    {
        const QImage image = QRCodeImage::imageWithText(QStringLiteral("abcdefghijklmnopqrst"));
        QCOMPARE(image.size(), QSize(200, 200));
        QVERIFY(image.hasAlphaChannel());

        // The margin is transparent, the corners included.
        for (int i = 0; i < 19; ++i) {
            QCOMPARE(alphaAt(image, i, 100), 0);
            QCOMPARE(alphaAt(image, 100, i), 0);
            QCOMPARE(alphaAt(image, 199 - i, 199 - i), 0);
        }
        // Pixel 19 is only partly covered by the first module, pixel 20 wholly.
        QVERIFY(alphaAt(image, 19, 22) > 0);
        QVERIFY(alphaAt(image, 19, 22) < 255);
        QCOMPARE(image.pixel(20, 22), qRgba(0, 0, 0, 255));
        // The finder pattern's top row is 7 modules wide: it ends at 19.35 + 7 * 6.45
        // = 64.5 px, followed by its light separator (a version-1 code would still be
        // dark there).
        QCOMPARE(image.pixel(63, 22), qRgba(0, 0, 0, 255));
        QVERIFY(alphaAt(image, 64, 22) > 0);
        for (int x = 65; x < 70; ++x)
            QCOMPARE(alphaAt(image, x, 22), 0);
        // The last module ends at 200 - 19.35 px.
        QCOMPARE(image.pixel(179, 22), qRgba(0, 0, 0, 255));
        QCOMPARE(alphaAt(image, 181, 22), 0);
    }

    // Neighbouring dark modules share their edge pixels without a lighter seam.
    void darkModulesJoinWithoutSeams()
    {
        const QImage image = QRCodeImage::imageWithText(QStringLiteral("abcdefghijklmnopqrst"));
        for (int x = 20; x < 64; ++x)
            QCOMPARE(image.pixel(x, 22), qRgba(0, 0, 0, 255));
    }

    void scannerReadsTheTextBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii payment code") << QStringLiteral("PAY13800000000X7Q2");
        QTest::newRow("digits only") << QStringLiteral("6228480402564890018");
        QTest::newRow("mixed case") << QStringLiteral("aBcD-EfGh_1234");
        QTest::newRow("chinese") << QStringLiteral("付款码：张三-138 0000 0000");
        QTest::newRow("url") << QStringLiteral("http://127.0.0.1:8765/pay?code=K7Q2&amount=58.00");
        QTest::newRow("long") << QString(120, QLatin1Char('Z')) + QStringLiteral("支付");
    }

    void scannerReadsTheTextBack()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QFAIL("zbarimg (zbar-tools) is needed to read the codes back");
        QFETCH(QString, text);
        const QImage image = QRCodeImage::imageWithText(text);
        QVERIFY(!image.isNull());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(scan(image, dir.path()), text);
    }

    void rendersOffTheMainThread()
    {
        QImage image;
        QThread *thread = QThread::create([&image] { image = QRCodeImage::imageWithText(QStringLiteral("PAY1")); });
        thread->start();
        QVERIFY(thread->wait(30000));
        delete thread;
        QCOMPARE(image, QRCodeImage::imageWithText(QStringLiteral("PAY1")));
    }
};

QTEST_GUILESS_MAIN(TestQRCodeImage)
#include "tst_QRCodeImage.moc"

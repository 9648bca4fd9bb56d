// A driver card paints a picture of itself until its parts are asked for: the picture
// must show what the parts draw, for every kind of record and after a new record.
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Image.h"
#include "ui/DriverAnnotation.h"
#include "ui/DriverAnnotationView.h"

#include "UiTestDriver.h"

#include <QtTest>

namespace {
DriverInfo driver(const QString &status, float level, const QString &name, const QString &number)
{
    return DriverInfo(Image::imageNamed(QStringLiteral("driver_default.png")).toQImage(), name, status, level,
                      QStringLiteral("8年"), 1234, QStringLiteral("300米"), QStringLiteral("13900000000"), 30.25f,
                      120.15f, number);
}

QImage drawn(DriverAnnotationView &view)
{
    QImage image(124, 54, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(242, 239, 233)); // the map's land under the card
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
} // namespace

class TestDriverCardPicture : public QObject
{
    Q_OBJECT
private slots:
    void pictureMatchesTheParts_data()
    {
        QTest::addColumn<bool>("pinLayout");
        QTest::addColumn<QString>("status");
        QTest::addColumn<float>("level");
        QTest::addColumn<QString>("name");
        QTest::newRow("free, wide") << true << "1" << 7.9f << "王师傅";
        QTest::newRow("busy, wide, long name") << true << "2" << 10.0f << "欧阳师傅很长很长的名字";
        QTest::newRow("free, narrow") << false << "1" << 3.0f << "李师傅";
        QTest::newRow("no status, no name, narrow") << false << QString() << -1.0f << QString();
    }
    void pictureMatchesTheParts()
    {
        QFETCH(bool, pinLayout);
        QFETCH(QString, status);
        QFETCH(float, level);
        QFETCH(QString, name);
        DriverAnnotation first(driver(status, level, name, QStringLiteral("HZ0012")));
        DriverAnnotation second(driver(status == "1" ? "2" : "1", level + 3, name + "乙", QStringLiteral("HZ7")));

        // A new record on a card still drawn from its picture, and on one with its parts.
        DriverAnnotationView pictured(&first, QStringLiteral("driverAnnotation"), pinLayout);
        DriverAnnotationView built(&first, QStringLiteral("driverAnnotation"), pinLayout);
        QVERIFY(built.nameLabel());
        QCOMPARE(drawn(pictured), drawn(built));
        pictured.setDDriverInf(second.dDriverInfo());
        built.setDDriverInf(second.dDriverInfo());
        const QImage picture = drawn(pictured);
        QCOMPARE(picture, drawn(built));
        DriverAnnotationView old(&first, QStringLiteral("driverAnnotation"), pinLayout);
        QVERIFY(picture != drawn(old));

        // Parts asked for later take over from the picture without a change on screen.
        QVERIFY(pictured.ratingView());
        QCOMPARE(pictured.nameLabel()->text(), built.nameLabel()->text());
        QCOMPARE(drawn(pictured), picture);
    }

    // A crowded map trusts what a card says of itself: what it calls solid hides what
    // lies under it, and outside its details it looks like the backdrop it shares.
    void whatTheCardSaysOfItsLookHolds_data() { pictureMatchesTheParts_data(); }
    void whatTheCardSaysOfItsLookHolds()
    {
        QFETCH(bool, pinLayout);
        QFETCH(QString, status);
        QFETCH(float, level);
        QFETCH(QString, name);
        DriverAnnotation record(driver(status, level, name, QStringLiteral("HZ0012")));
        DriverAnnotationView card(&record, QStringLiteral("driverAnnotation"), pinLayout);
        const QImage picture = card.mapPicture().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage backdrop = card.backdropPicture().toImage().convertToFormat(QImage::Format_ARGB32);
        const QRect solid = card.opaqueRect(), details = card.detailRect();
        QVERIFY(solid.width() > 60 && solid.height() > 30);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (solid.contains(x, y))
                    QVERIFY2(qAlpha(picture.pixel(x, y)) == 255, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                if (!details.contains(x, y))
                    QVERIFY2(picture.pixel(x, y) == backdrop.pixel(x, y),
                             qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
    }
};

VEROLT_UI_TEST_MAIN(TestDriverCardPicture)
#include "tst_DriverCardPicture.moc"

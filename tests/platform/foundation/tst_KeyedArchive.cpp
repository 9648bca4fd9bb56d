/*
 * Tests the binary archive that KeyedArchive writes from a QVariantMap and reads back, where each
 * read result is checked for truth before use. Texts, an image, a UTC date, numbers and a bool
 * round-trip. Null texts, null images, invalid dates and invalid variants are left out, while an
 * empty text is kept. Anything but one whole, unaltered archive reads as no result.
 */
#include "platform/foundation/KeyedArchive.h"

#include <QDateTime>
#include <QImage>
#include <QRandomGenerator>
#include <QtTest>

class TestKeyedArchive : public QObject
{
    Q_OBJECT
private:
    // Builds a 20×10 transparent image with one opaque red pixel per column at row x % 10. Every
    // call yields the same pixels, so a fresh call serves as the expected value after reading.
    static QImage sampleImage()
    {
        QImage image(20, 10, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, x % 10, qRgba(255, 0, 0, 255));
        return image;
    }

    // "Sex" holds an empty text and "Ver" a null one, and the two must read back differently.
    static QVariantMap sampleRecord()
    {
        return {
            {"ClientId", QStringLiteral("42")},
            {"Name", QStringLiteral("张三")},
            {"Protocol", QStringLiteral("tok")},
            {"Sex", QStringLiteral("")},
            {"Tel", QStringLiteral("13800000000")},
            {"Ver", QString()},
            {"Image", sampleImage()},
            {"SignTime", QDateTime::fromMSecsSinceEpoch(1767268800123, Qt::UTC)},
            {"Count", 7},
            {"Level", 4.5},
            {"Flag", true},
        };
    }

private slots:
    void roundTrip()
    {
        const auto values = KeyedArchive::unarchiveValuesWithData(KeyedArchive::archivedDataWithValues(sampleRecord()));
        QVERIFY(values);
        QCOMPARE(values->value("ClientId"), QVariant(QStringLiteral("42")));
        QCOMPARE(values->value("Name").toString(), QStringLiteral("张三"));
        QCOMPARE(values->value("Tel").toString(), QStringLiteral("13800000000"));
        // "Count" went in as an int and is compared through toLongLong, so only the value is
        // pinned, not the integer type the reader returns.
        QCOMPARE(values->value("Count").toLongLong(), 7);
        QCOMPARE(values->value("Level").toDouble(), 4.5);
        QCOMPARE(values->value("Flag").toBool(), true);

        const QDateTime signTime = values->value("SignTime").toDateTime();
        QCOMPARE(signTime.toMSecsSinceEpoch(), 1767268800123);
        // Both the instant, to the millisecond, and the UTC time spec must survive.
        QCOMPARE(signTime.timeSpec(), Qt::UTC);

        const QImage image = values->value("Image").value<QImage>();
        QCOMPARE(image.size(), QSize(20, 10));
        // Converting to ARGB32 first keeps the check independent of the format the reader chose,
        // so only size and pixels decide it.
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32), sampleImage());
    }

    void absentAndEmptyTextsStayApart()
    {
        const auto values = KeyedArchive::unarchiveValuesWithData(KeyedArchive::archivedDataWithValues(sampleRecord()));
        QVERIFY(values);
        QVERIFY(!values->contains("Ver"));
        QVERIFY(values->contains("Sex"));
        QVERIFY(!values->value("Sex").toString().isNull());
        QVERIFY(values->value("Sex").toString().isEmpty());
    }

    void absentValuesAreNotStored()
    {
        // Every value here is null or invalid, so nothing is stored. The result must still be a
        // valid, empty map, not a failed read.
        const QVariantMap in{{"Image", QImage()}, {"SignTime", QDateTime()}, {"Nothing", QVariant()}};
        const auto values = KeyedArchive::unarchiveValuesWithData(KeyedArchive::archivedDataWithValues(in));
        QVERIFY(values);
        QVERIFY(values->isEmpty());
    }

    void localTimeKeepsItsInstant()
    {
        const QDateTime local = QDateTime(QDate(2026, 3, 1), QTime(8, 30, 15, 250), Qt::LocalTime);
        const auto values = KeyedArchive::unarchiveValuesWithData(KeyedArchive::archivedDataWithValues({{"t", local}}));
        QVERIFY(values);
        // QDateTime equality compares instants, so this holds even if the reader returns the time
        // in another spec.
        QCOMPARE(values->value("t").toDateTime(), local);
    }

    void foreignDataReadsAsNothing_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("ClientId=42\n");
        QTest::newRow("magic only") << QByteArray("VKA1");
        QTest::newRow("plist") << QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
        QByteArray wrongVersion = KeyedArchive::archivedDataWithValues({{"a", QStringLiteral("b")}});
        // Overwrites the byte at index 5 of a real archive with 2 and leaves the rest intact; the
        // reader must still refuse it.
        wrongVersion[5] = 2;
        QTest::newRow("other version") << wrongVersion;
        QByteArray trailing = KeyedArchive::archivedDataWithValues({{"a", QStringLiteral("b")}});
        // One extra byte after a complete archive must fail too, so the reader has to account for
        // every byte.
        trailing += "x";
        QTest::newRow("trailing bytes") << trailing;
    }
    void foreignDataReadsAsNothing()
    {
        QFETCH(QByteArray, data);
        QVERIFY(!KeyedArchive::unarchiveValuesWithData(data));
    }

    void everyTruncationReadsAsNothing()
    {
        const QByteArray full = KeyedArchive::archivedDataWithValues(sampleRecord());
        // Tries every proper prefix, from 0 bytes to size − 1; the failure message names the
        // prefix length that was accepted.
        for (qsizetype n = 0; n < full.size(); ++n)
            QVERIFY2(!KeyedArchive::unarchiveValuesWithData(full.left(n)), qPrintable(QString::number(n)));
    }

    void everyFlippedByteReadsAsNothing()
    {
        const QByteArray full = KeyedArchive::archivedDataWithValues(sampleRecord());
        for (qsizetype i = 0; i < full.size(); ++i) {
            QByteArray damaged = full;
            // XOR with 0x5a changes four bits of one byte at a time. The test passes only if a
            // change at every position, first byte through last, is rejected.
            damaged[i] = char(damaged[i] ^ 0x5a);
            QVERIFY2(!KeyedArchive::unarchiveValuesWithData(damaged), qPrintable(QString::number(i)));
        }
    }

    void randomBytesNeverCrash()
    {
        // The fixed seed yields the same 2000 inputs on each run, so a crash reproduces. Lengths
        // run from 0 to 199 bytes.
        QRandomGenerator rng(20261214);
        const QByteArray valid = KeyedArchive::archivedDataWithValues(sampleRecord());
        for (int round = 0; round < 2000; ++round) {
            QByteArray data(int(rng.bounded(200)), Qt::Uninitialized);
            for (char &c : data)
                c = char(rng.bounded(256));
            // Half of them behind a valid head, so that the reader gets past the magic.
            if (round % 2)
                data.prepend(valid.left(int(rng.bounded(int(valid.size())))));
            (void)KeyedArchive::unarchiveValuesWithData(data); // only: no crash
        }
    }
};

QTEST_GUILESS_MAIN(TestKeyedArchive)
#include "tst_KeyedArchive.moc"

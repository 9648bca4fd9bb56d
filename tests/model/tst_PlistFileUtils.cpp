// The address history file: save, replace, remove, and what a missing or foreign
// file does.
#include "model/PlistFileUtils.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"

#include <QtTest>

namespace {

QVariantMap entry(const QString &address, const QString &location)
{
    return {{QStringLiteral("address"), address}, {QStringLiteral("location"), location}};
}

const QString kWensan = QStringLiteral("文三路100号");

} // namespace

class TestPlistFileUtils : public QObject
{
    Q_OBJECT

private slots:
    void init() { Sandbox::removeFile(PlistFileUtils::getFilePath()); }

    void pathIsTestPlistInDocuments()
    {
        QCOMPARE(PlistFileUtils::getFilePath(), Sandbox::documentsDirectory() + QStringLiteral("test.plist"));
    }

    void saveIntoMissingFileMakesOneEntry()
    {
        QVERIFY(!PlistFileUtils::getData().has_value());
        QVERIFY(PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(kWensan, "30.274100,120.155100"), kWensan));
        const std::optional<QVariantMap> data = PlistFileUtils::getData();
        QVERIFY(data.has_value());
        QCOMPARE(data->keys(), QStringList{kWensan});
        QCOMPARE(data->value(kWensan).toMap(), entry(kWensan, "30.274100,120.155100"));
        const QFile::Permissions p = QFile::permissions(PlistFileUtils::getFilePath());
        QCOMPARE(p & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
    }

    void secondSaveUnderTheSameAddressReplacesTheFirst()
    {
        PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(kWensan, "1.000000,2.000000"), kWensan);
        PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry("西湖", "3.000000,4.000000"), "西湖");
        PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(kWensan, "5.000000,6.000000"), kWensan);
        const QVariantMap data = PlistFileUtils::getData().value();
        QCOMPARE(data.size(), 2);
        QCOMPARE(data.value(kWensan).toMap().value("location").toString(), QStringLiteral("5.000000,6.000000"));
    }

    void absentValueRemovesTheKey()
    {
        PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(kWensan, "1.000000,2.000000"), kWensan);
        QVERIFY(PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(QVariant(), kWensan));
        QVERIFY(PlistFileUtils::getData().value().isEmpty());
    }

    void removeFromMissingFileMakesNoFile()
    {
        PlistFileUtils::removeBookWithKey(kWensan);
        QVERIFY(!Sandbox::fileExists(PlistFileUtils::getFilePath()));
    }

    void removeKeepsTheOtherEntries()
    {
        PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(kWensan, "1.000000,2.000000"), kWensan);
        PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry("西湖", "3.000000,4.000000"), "西湖");
        PlistFileUtils::removeBookWithKey(kWensan);
        PlistFileUtils::removeBookWithKey(QStringLiteral("nowhere"));
        const QVariantMap data = PlistFileUtils::getData().value();
        QCOMPARE(data.keys(), QStringList{QStringLiteral("西湖")});
    }

    void foreignFileReadsAsNoneAndIsReplacedBySave_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not xml") << QByteArray("address=somewhere");
        QTest::newRow("array plist") << PropertyList::xmlDataWithObject(QVariantList{QStringLiteral("a")});
        QTest::newRow("cut off") << PropertyList::xmlDataWithObject(QVariantMap{{"k", "v"}}).left(60);
    }

    void foreignFileReadsAsNoneAndIsReplacedBySave()
    {
        QFETCH(QByteArray, content);
        QVERIFY(Sandbox::writeFileAtomically(PlistFileUtils::getFilePath(), content));
        QVERIFY(!PlistFileUtils::getData().has_value());
        PlistFileUtils::removeBookWithKey(kWensan);
        QCOMPARE(Sandbox::readFile(PlistFileUtils::getFilePath()).value(), content);

        QVERIFY(PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(kWensan, "1.000000,2.000000"), kWensan));
        QCOMPARE(PlistFileUtils::getData().value().size(), 1);
    }

    void valueAPropertyListCannotHoldFailsAndKeepsTheFile()
    {
        PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry(kWensan, "1.000000,2.000000"), kWensan);
        const QByteArray before = Sandbox::readFile(PlistFileUtils::getFilePath()).value();
        QVERIFY(!PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(QVariant::fromValue(QPointF(1, 2)), "bad"));
        QCOMPARE(Sandbox::readFile(PlistFileUtils::getFilePath()).value(), before);
    }
};

QTEST_GUILESS_MAIN(TestPlistFileUtils)
#include "tst_PlistFileUtils.moc"

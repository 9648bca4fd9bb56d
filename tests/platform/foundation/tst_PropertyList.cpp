/*
 * Tests PropertyList, which turns QVariant trees into XML property lists and back, together with
 * the file helpers built on it. xmlDataWithObject must produce exactly the expected bytes and
 * returns empty bytes for values a plist cannot hold. objectWithXmlData reads other writers'
 * layouts but rejects malformed, non-UTF-8 or too deeply nested input. Texts pass through
 * storableText, which drops what XML cannot carry. File tests run inside a SandboxScope and check
 * owner-only permissions, and that a failed write leaves the old file as it was.
 */
#include "core/SandboxScope.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"

#include <QDateTime>
#include <QtTest>

class TestPropertyList : public QObject
{
    Q_OBJECT
private slots:
    void writesThePhonesXml()
    {
        // The same text serves as key and value, so escaping is checked in both places.
        const QVariantMap entry{{"address", QStringLiteral("西湖 & <断桥>")},
                                {"location", QStringLiteral("30.274100,120.155100")}};
        const QVariantMap root{{"西湖 & <断桥>", entry}, {"empty", QVariantMap()}, {"n", 5}, {"ok", true}};
        // Keys come out in QVariantMap order, so the ASCII keys precede the non-ASCII one. Each
        // level is indented by one tab, the empty map is written self-closed, and &, < and > are
        // escaped in keys and strings alike.
        const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                    "<plist version=\"1.0\">\n"
                                    "<dict>\n"
                                    "\t<key>empty</key>\n"
                                    "\t<dict/>\n"
                                    "\t<key>n</key>\n"
                                    "\t<integer>5</integer>\n"
                                    "\t<key>ok</key>\n"
                                    "\t<true/>\n"
                                    "\t<key>西湖 &amp; &lt;断桥&gt;</key>\n"
                                    "\t<dict>\n"
                                    "\t\t<key>address</key>\n"
                                    "\t\t<string>西湖 &amp; &lt;断桥&gt;</string>\n"
                                    "\t\t<key>location</key>\n"
                                    "\t\t<string>30.274100,120.155100</string>\n"
                                    "\t</dict>\n"
                                    "</dict>\n"
                                    "</plist>\n";
        // Compared as QString so a mismatch prints as readable text.
        QCOMPARE(QString::fromUtf8(PropertyList::xmlDataWithObject(root)), QString::fromUtf8(expected));
    }

    void everyKindRoundTrips()
    {
        const QDateTime date(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
        const QVariantMap root{
            {"text", QStringLiteral("a\"b'c")},
            {"emptyText", QStringLiteral("")},
            {"int", qlonglong(-12)},
            {"big", qlonglong(9007199254740993LL)},
            {"real", 4.5},
            {"yes", true},
            {"no", false},
            {"date", date},
            {"data", QByteArray("\x00\x01\xff binary", 10)},
            {"list", QVariantList{QStringLiteral("x"), 1, QVariantList{}, QVariantMap{{"k", QStringLiteral("v")}}}},
            {"nested", QVariantMap{{"inner", QVariantMap{{"deep", QStringLiteral("d")}}}}},
        };
        const auto back = PropertyList::objectWithXmlData(PropertyList::xmlDataWithObject(root));
        QVERIFY(back);
        const QVariantMap map = back->toMap();
        QCOMPARE(map.value("text").toString(), QStringLiteral("a\"b'c"));
        // An empty text must come back non-null, not as an absent value.
        QVERIFY(!map.value("emptyText").toString().isNull());
        QCOMPARE(map.value("emptyText").toString(), QStringLiteral(""));
        QCOMPARE(map.value("int").toLongLong(), -12);
        QCOMPARE(map.value("big").toLongLong(), 9007199254740993LL);
        QCOMPARE(map.value("real").toDouble(), 4.5);
        // The type is checked too: a bool must not come back as the integer 1.
        QCOMPARE(map.value("yes").typeId(), int(QMetaType::Bool));
        QCOMPARE(map.value("yes").toBool(), true);
        QCOMPARE(map.value("no").toBool(), false);
        QCOMPARE(map.value("date").toDateTime(), date);
        QCOMPARE(map.value("data").toByteArray(), QByteArray("\x00\x01\xff binary", 10));
        const QVariantList list = map.value("list").toList();
        QCOMPARE(list.size(), 4);
        QCOMPARE(list.at(3).toMap().value("k").toString(), QStringLiteral("v"));
        QCOMPARE(map.value("nested").toMap().value("inner").toMap().value("deep").toString(), QStringLiteral("d"));
    }

    void readsWhatOthersWrite()
    {
        // Another writer's layout: no DOCTYPE, other indentation, wrapped data.
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                               "<key>a</key><string>x</string>"
                               "<key>d</key><data>\n  AAEC\n  Aw==\n</data>"
                               "<key>r</key><real>1e3</real>"
                               "</dict></plist>";
        const auto root = PropertyList::objectWithXmlData(xml);
        QVERIFY(root);
        // AAEC and Aw== join to the four bytes 00 01 02 03, so the line breaks and spaces are
        // skipped before decoding; 1e3 reads as 1000.
        QCOMPARE(root->toMap().value("d").toByteArray(), QByteArray("\x00\x01\x02\x03", 4));
        QCOMPARE(root->toMap().value("r").toDouble(), 1000.0);
    }

    void notAPropertyList_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("hello");
        QTest::newRow("json") << QByteArray("{\"a\":1}");
        QTest::newRow("other xml") << QByteArray("<html><body/></html>");
        QTest::newRow("unclosed") << QByteArray("<plist version=\"1.0\"><dict><key>a</key><string>x</string>");
        // A dictionary needs keys and values strictly alternating, so a dangling key and a keyless
        // value both fail.
        QTest::newRow("key without value") << QByteArray("<plist><dict><key>a</key></dict></plist>");
        QTest::newRow("value without key") << QByteArray("<plist><dict><string>x</string></dict></plist>");
        QTest::newRow("bad integer") << QByteArray("<plist><integer>12a</integer></plist>");
        QTest::newRow("bad date") << QByteArray("<plist><date>yesterday</date></plist>");
        // A string element may hold only text, so a child element rejects the whole document.
        QTest::newRow("element in string") << QByteArray("<plist><string>a<b/></string></plist>");
        QTest::newRow("two roots") << QByteArray("<plist><string>a</string><string>b</string></plist>");
        // A plist element needs exactly one value: none (this row) and two (the row above) both
        // fail.
        QTest::newRow("empty plist") << QByteArray("<plist version=\"1.0\"></plist>");
        // 200,000 levels must be refused, while the 60 levels of nestingAsDeepAsOursIsRead must be
        // accepted, so any depth limit lies between the two.
        QTest::newRow("200,000 nested arrays") << QByteArray("<plist>") + QByteArray("<array>").repeated(200000)
                                                      + QByteArray("</array>").repeated(200000)
                                                      + QByteArray("</plist>");
        // A lone 0xff byte is not valid UTF-8, and the whole document is refused for it.
        QTest::newRow("not UTF-8") << QByteArray("<plist><string>a\xffb</string></plist>");
    }

    // Earlier builds wrote texts as they came, only &, < and > escaped: what XML cannot
    // carry is dropped while reading, as the writer now drops it, and the rest reads.
    void rawTextsOfEarlierBuildsRead_data()
    {
        // Each row's bytes are used as both key and string, and kept is what both must read as.
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("kept");
        QTest::newRow("control characters") << QByteArray("a\x01\x1f"
                                                          "b\x0b")
                                            << QStringLiteral("ab");
        // Length 3 is given so the NUL stays inside the array.
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << QStringLiteral("ab");
        QTest::newRow("noncharacters") << QByteArray("\xef\xbf\xbe"
                                                     "a\xef\xbf\xbf")
                                       << QStringLiteral("a");
        // Only the control byte is dropped; the Chinese text on both sides reads unchanged.
        QTest::newRow("Chinese around them") << QByteArray("文三路\x02"
                                                           "100号")
                                             << QStringLiteral("文三路100号");
    }
    void rawTextsOfEarlierBuildsRead()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, kept);
        // raw goes in unescaped, as key and as string, so the reader sees the bytes exactly as
        // given.
        const QByteArray xml = "<plist><dict><key>" + raw + "</key><string>" + raw + "</string></dict></plist>";
        const auto read = PropertyList::objectWithXmlData(xml);
        QVERIFY(read);
        QCOMPARE(read->toMap(), (QVariantMap{{kept, kept}}));
    }

    // Only what XML can carry goes into the file; the rest is left out, and the file
    // stays readable whatever texts it was given.
    void textsReadBackAsTheStoreKeepsThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        // Tab, CR and LF are kept, a lone CR included, while the other control characters, NUL
        // among them, are dropped.
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringLiteral("a\r\nb");
        QTest::newRow("lone CR") << QStringLiteral("a\rb") << QStringLiteral("a\rb");
        QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a\tb");
        QTest::newRow("control characters") << QStringLiteral("a\u0001\u001Fb\u0000") << QStringLiteral("ab");
        QTest::newRow("noncharacters") << QStringLiteral("a\uFFFEb\uFFFF") << QStringLiteral("ab");
        // Unpaired surrogates at either end are dropped, whereas a proper surrogate pair, as in
        // the next row, is kept whole.
        QTest::newRow("lone surrogates") << QChar(0xDC00) + QStringLiteral("a") + QChar(0xD800) << QStringLiteral("a");
        QTest::newRow("pair") << QStringLiteral("\U0001F600") << QStringLiteral("\U0001F600");
        // Markup characters, "]]>" included, are kept through escaping rather than dropped.
        QTest::newRow("markup") << QStringLiteral("<&>]]>") << QStringLiteral("<&>]]>");
    }
    void textsReadBackAsTheStoreKeepsThem()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        // storableText alone and a full write and read, with text as both key and value, must
        // agree on the kept text.
        QCOMPARE(PropertyList::storableText(text), kept);
        const auto back = PropertyList::objectWithXmlData(PropertyList::xmlDataWithObject(QVariantMap{{text, text}}));
        QVERIFY(back);
        QCOMPARE(back->toMap(), (QVariantMap{{kept, kept}}));
    }

    void nestingAsDeepAsOursIsRead()
    {
        QVariant v = QStringLiteral("x");
        // Wraps the string in 60 single-element lists, one level per round.
        for (int i = 0; i < 60; ++i)
            v = QVariantList{v};
        QVERIFY(PropertyList::objectWithXmlData(PropertyList::xmlDataWithObject(v)));
    }
    void notAPropertyList()
    {
        QFETCH(QByteArray, data);
        QVERIFY(!PropertyList::objectWithXmlData(data));
    }

    void dictionaryFile()
    {
        SandboxScope scope;
        const QString path = Sandbox::documentsDirectory() + "test.plist";
        // Before anything is written the file does not exist, and the read gives no result.
        QVERIFY(!PropertyList::dictionaryWithContentsOfFile(path));

        const QVariantMap dict{{"k", QVariantMap{{"address", QStringLiteral("k")}}}};
        QVERIFY(PropertyList::writeDictionaryToFile(dict, path));
        QCOMPARE(PropertyList::dictionaryWithContentsOfFile(path), std::optional<QVariantMap>(dict));
        // The mask 0x0fff keeps the user, group and other bits and drops the owner bits. The file
        // must therefore be readable and writable by its user and closed to group and others.
        QCOMPARE(QFile(path).permissions() & 0x0fff, QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    void fileWhoseRootIsNotADictionary_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Both are valid plists, but dictionaryWithContentsOfFile requires a dictionary root and
        // must return nothing for them, as for garbage.
        QTest::newRow("array root") << PropertyList::xmlDataWithObject(QVariantList{QStringLiteral("a")});
        QTest::newRow("string root") << PropertyList::xmlDataWithObject(QStringLiteral("a"));
        QTest::newRow("not a plist") << QByteArray("garbage");
    }
    void fileWhoseRootIsNotADictionary()
    {
        QFETCH(QByteArray, content);
        SandboxScope scope;
        const QString path = Sandbox::documentsDirectory() + "test.plist";
        // Written raw with writeFileAtomically, bypassing the dictionary writer.
        QVERIFY(Sandbox::writeFileAtomically(path, content));
        QVERIFY(!PropertyList::dictionaryWithContentsOfFile(path));
    }

    void valueAPlistCannotHoldFailsAndKeepsTheOldFile_data()
    {
        QTest::addColumn<QVariant>("bad");
        // A null QString fails, although an empty text round-trips in everyKindRoundTrips.
        QTest::newRow("absent text") << QVariant(QString());
        QTest::newRow("invalid date") << QVariant(QDateTime());
        QTest::newRow("point") << QVariant(QPoint(1, 2));
        QTest::newRow("invalid variant") << QVariant();
        // A QSize two levels down, in a map inside a list, must fail the whole write.
        QTest::newRow("deep inside a list") << QVariant(QVariantList{1, QVariantMap{{"x", QVariant(QSize(1, 1))}}});
    }
    void valueAPlistCannotHoldFailsAndKeepsTheOldFile()
    {
        QFETCH(QVariant, bad);
        SandboxScope scope;
        const QString path = Sandbox::documentsDirectory() + "test.plist";
        const QVariantMap good{{"a", QStringLiteral("b")}};
        QVERIFY(PropertyList::writeDictionaryToFile(good, path));
        const auto before = Sandbox::readFile(path);

        // Empty bytes are how xmlDataWithObject reports a value it cannot write.
        QVERIFY(PropertyList::xmlDataWithObject(QVariantMap{{"bad", bad}}).isEmpty());
        QVERIFY(!PropertyList::writeDictionaryToFile(QVariantMap{{"a", QStringLiteral("c")}, {"bad", bad}}, path));
        // The file must still hold the earlier bytes with "a" as "b"; the failed write that would
        // have set "c" left no trace.
        QCOMPARE(Sandbox::readFile(path), before);
    }
};

QTEST_GUILESS_MAIN(TestPropertyList)
#include "tst_PropertyList.moc"

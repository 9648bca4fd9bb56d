// Reading address books out of vCard files as desktop address books and phones write
// them: the three versions with their encodings, folding and escapes, files with
// several cards, and damaged files that must be skipped without taking the rest along.
#include "core/LogCapture.h"
#include "platform/services/VCardReader.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

Q_DECLARE_METATYPE(QList<PhoneNumber>)

namespace {

// Rows written with plain newlines are turned into CRLF lines, so both line ends are exercised.
QByteArray crlf(const QByteArray &lines)
{
    QByteArray out = lines;
    out.replace("\n", "\r\n");
    return out;
}

QStringList names(const QList<Person> &people)
{
    QStringList out;
    for (const Person &p : people)
        out << p.name;
    return out;
}

QStringList numbers(const Person &person)
{
    QStringList out;
    for (const PhoneNumber &n : person.phones)
        out << n.value;
    return out;
}

// On failure, QVERIFY inside this void helper returns only from the helper, not from the test.
void write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The sample address book of the local run, found from this source file or, when the
// compiler recorded a relative path, upwards from the test program.
QString sampleAddressBook()
{
    // The search starts three levels above this source's folder, then from the test program's
    // folder, then from the working directory. From each start it walks upwards until cdUp fails
    // at the root; li-na.vcf marks the folder.
    QStringList starts{QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../.."),
                       QCoreApplication::applicationDirPath(), QDir::currentPath()};
    for (const QString &start : starts) {
        for (QDir d(start);;) {
            if (QFileInfo(d.filePath(QStringLiteral("resources/contacts/li-na.vcf"))).isFile())
                return d.filePath(QStringLiteral("resources/contacts"));
            if (!d.cdUp())
                break;
        }
    }
    return QString();
}

} // namespace

class TestVCardReader : public QObject
{
    Q_OBJECT

private slots:
    void readsOneCard_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("phones");
        QTest::addColumn<QStringList>("labels");

        // A line starting with whitespace continues the previous one, minus that first character,
        // so two leading blanks leave one blank inside the name. TYPE values come out lower-case
        // and comma-joined.
        QTest::newRow("3.0 folded name, typed numbers")
            << crlf("BEGIN:VCARD\nVERSION:3.0\nFN:Zhang\n  Wei\nTEL;TYPE=CELL,VOICE:138-0013-8000\n"
                    "TEL;TYPE=work:0571 8765 4321\nEND:VCARD\n")
            << "Zhang Wei" << QStringList{"138-0013-8000", "0571 8765 4321"} << QStringList{"cell,voice", "work"};
        // A tab folds a line just as a blank does. A number without parameters gets an empty
        // label, not a missing one.
        QTest::newRow("3.0 folded with a tab, number without parameters")
            << crlf("BEGIN:VCARD\nVERSION:3.0\nFN:张\n\t伟\nTEL:13800138000\nEND:VCARD\n") << "张伟"
            << QStringList{"13800138000"} << QStringList{""};
        // In 2.1, '=' at the end of a line is a soft break that joins the encoded bytes across
        // lines. Bare parameters such as CELL and PREF become the label just as a TYPE list does.
        QTest::newRow("2.1 quoted-printable UTF-8 with a soft line break, bare types")
            << crlf("BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E6=9D=8E=\n=E5=A8=9C\n"
                    "TEL;CELL;PREF:139-5710-2222\nTEL;HOME:0571-8888-1234\nEND:VCARD\n")
            << "李娜" << QStringList{"139-5710-2222", "0571-8888-1234"} << QStringList{"cell,pref", "home"};
        // QUOTED-PRINTABLE written as a bare parameter, without ENCODING=, must still be decoded;
        // this row also keeps plain newlines.
        QTest::newRow("2.1 bare QUOTED-PRINTABLE parameter") << QByteArray(
            "BEGIN:VCARD\nVERSION:2.1\nFN;QUOTED-PRINTABLE;CHARSET=UTF-8:=E7=8E=8B =E8=8A=B3\nEND:VCARD\n")
                                                             << "王 芳" << QStringList{} << QStringList{};
        // In 4.0 the tel: prefix of a URI value is dropped, the quotes around the type list are
        // removed, and PREF=1 stays out of the label.
        QTest::newRow("4.0 number as a URI, quoted types") << crlf(
            "BEGIN:VCARD\nVERSION:4.0\nFN:王芳\nTEL;VALUE=uri;TYPE=\"cell,voice\";PREF=1:tel:+86-186-5710-3333\n"
            "END:VCARD\n") << "王芳" << QStringList{"+86-186-5710-3333"}
                                                           << QStringList{"cell,voice"};
        // The escapes for comma, semicolon and backslash are undone in the name.
        QTest::newRow("escapes in the name")
            << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:Doe\\, John\\; Jr\\\\\nEND:VCARD\n") << "Doe, John; Jr\\"
            << QStringList{} << QStringList{};
        // With no FN, the name is built from N. Here the family name comes first with no blank
        // between the parts, and the empty trailing fields add nothing.
        QTest::newRow("no FN: the structured name, Chinese order")
            << QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:刘;洋;;;\nTEL:150 5710 7788\nEND:VCARD\n") << "刘洋"
            << QStringList{"150 5710 7788"} << QStringList{""};
        // Here the given name comes first, followed by a blank. The escaped semicolon stays inside
        // the family part instead of splitting it.
        QTest::newRow("no FN: the structured name, given name first")
            << QByteArray("BEGIN:VCARD\nVERSION:2.1\nN:Smith\\;Jones;Anna\nEND:VCARD\n") << "Anna Smith;Jones"
            << QStringList{} << QStringList{};
        // Property names match regardless of case, and a group prefix such as item1. is ignored.
        QTest::newRow("grouped, lower-case property names")
            << QByteArray("begin:vcard\nversion:3.0\nfn:Li Lei\nitem1.tel;type=cell:13900001111\nend:vcard\n")
            << "Li Lei" << QStringList{"13900001111"} << QStringList{"cell"};
        // The card nested after AGENT adds neither a person nor its number to the holder. The
        // holder's number after the nested END is still read.
        QTest::newRow("a nested 2.1 agent card is not a person of its own")
            << QByteArray("BEGIN:VCARD\nVERSION:2.1\nFN:Boss\nAGENT:\nBEGIN:VCARD\nFN:Aide\nTEL:1\nEND:VCARD\n"
                          "TEL:13911112222\nEND:VCARD\n")
            << "Boss" << QStringList{"13911112222"} << QStringList{""};
    }
    void readsOneCard()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, name);
        QFETCH(QStringList, phones);
        QFETCH(QStringList, labels);
        // parse gives no value for data without a usable card, and otherwise a list of people.
        const std::optional<QList<Person>> people = VCardReader::parse(data);
        QVERIFY(people);
        QCOMPARE(people->size(), 1);
        QCOMPARE(people->first().name, name);
        QCOMPARE(numbers(people->first()), phones);
        QStringList gotLabels;
        for (const PhoneNumber &n : people->first().phones)
            gotLabels << n.label;
        QCOMPARE(gotLabels, labels);
    }

    // None of these rows holds a complete card, so parse must return no value at all rather than
    // an empty list.
    void damagedDataYieldsNothing_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no card") << QByteArray("hello\nworld\n");
        QTest::newRow("cut off inside a card") << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:半张\nTEL:1380");
        QTest::newRow("end without begin") << QByteArray("FN:x\nEND:VCARD\n");
        // The explicit length keeps the bytes after the embedded NULs.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    }
    void damagedDataYieldsNothing()
    {
        QFETCH(QByteArray, data);
        QVERIFY(!VCardReader::parse(data));
    }

    // One broken card costs that card only.
    void everyWholeCardIsKept_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("expected");
        // The number of cards that were begun but thrown away because they were never finished.
        QTest::addColumn<int>("skipped");
        const QByteArray a = "BEGIN:VCARD\nVERSION:3.0\nFN:A\nTEL:1\nEND:VCARD\n";
        // A card cut off at the end of the data is dropped and counted as skipped.
        QTest::newRow("the last card cut off") << a + "BEGIN:VCARD\nFN:B\nTEL:13" << QStringList{"A"} << 1;
        // A card whose END is missing before the next BEGIN is dropped; the following whole card
        // is still kept.
        QTest::newRow("a card without its end before the next")
            << QByteArray("BEGIN:VCARD\nFN:B\nTEL:2\n") + a << QStringList{"A"} << 1;
        const QByteArray b = "BEGIN:VCARD\nVERSION:3.0\nFN:B\nTEL:2\nEND:VCARD\n";
        // The holder card carries an AGENT card that is opened but never closed here.
        const QByteArray boss = "BEGIN:VCARD\nVERSION:2.1\nFN:Boss\nTEL:3\nAGENT:\nBEGIN:VCARD\nFN:Aide\nTEL:4\n";
        // One END after the unclosed agent card is enough to keep its holder, and nothing counts
        // as skipped.
        QTest::newRow("an agent's card without its end")
            << boss + "END:VCARD\n" + a + b << QStringList{"Boss", "A", "B"} << 0;
        // With no END at all, the holder and its agent card are lost and counted as one skipped
        // card.
        QTest::newRow("an agent's card and its holder cut off before the next")
            << boss + a + b << QStringList{"A", "B"} << 1;
        // With both ENDs, only the holder becomes a person.
        QTest::newRow("a whole agent's card") << boss + "END:VCARD\nEND:VCARD\n" + a << QStringList{"Boss", "A"} << 0;
        QByteArray crEnds = a + b;
        // Every newline becomes a bare CR, so lines end with CR alone.
        crEnds.replace('\n', '\r');
        QTest::newRow("CR line ends") << crEnds << QStringList{"A", "B"} << 0;
        QTest::newRow("CRLF line ends") << crlf(a + b) << QStringList{"A", "B"} << 0;
        // An END outside any card is ignored and not counted as skipped.
        QTest::newRow("a stray end") << QByteArray("END:VCARD\n") + a + "END:VCARD\n" << QStringList{"A"} << 0;
        QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBF") + a << QStringList{"A"} << 0;
        const QString card = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张三\r\nTEL:1\r\nEND:VCARD\r\n");
        QByteArray le("\xFF\xFE"), be("\xFE\xFF");
        // Each character becomes one 16-bit unit after the byte-order mark: low byte first for LE,
        // high byte first for BE. Every character in the card fits in one unit.
        for (QChar c : card) {
            le += char(c.unicode() & 0xFF), le += char(c.unicode() >> 8);
            be += char(c.unicode() >> 8), be += char(c.unicode() & 0xFF);
        }
        QTest::newRow("UTF-16 LE with its mark") << le << QStringList{"张三"} << 0;
        QTest::newRow("UTF-16 BE with its mark") << be << QStringList{"张三"} << 0;
        // A phone's 2.1 export: a byte-order mark, quoted-printable UTF-8 names, soft
        // line breaks, a folded base64 photo closed by an empty line.
        QTest::newRow("a phone's 2.1 export")
            << QByteArray("\xEF\xBB\xBF")
                   + crlf("BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0;=E4=B8=89;;;\n"
                          "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0=E4=B8=89\nTEL;CELL:138-0000-0001\n"
                          "END:VCARD\nBEGIN:VCARD\nVERSION:2.1\n"
                          "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E6=9D=8E;=E5=9B=9B;;;\n"
                          "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E6=9D=8E=\n=E5=9B=9B\n"
                          "TEL;CELL;PREF:+86 139 0000 0002\n"
                          "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=A4=87=\n=E6=B3=A8\n"
                          "PHOTO;ENCODING=BASE64;JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\n HBwgJC4nICIsIxwcKDcpLDAx\n\n"
                          "END:VCARD\n")
            << QStringList{"张三", "李四"} << 0;
    }
    void everyWholeCardIsKept()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, expected);
        QFETCH(int, skipped);
        // The count starts at -1, so the test fails if parse never writes it.
        int skippedCards = -1;
        const auto people = VCardReader::parse(data, &skippedCards);
        QVERIFY(people);
        QCOMPARE(names(*people), expected);
        QCOMPARE(skippedCards, skipped);
    }

    void theSampleAddressBookHoldsAllThreeVersions()
    {
        const QString dir = sampleAddressBook();
        QVERIFY2(!dir.isEmpty(), "resources/contacts not found above the test or its source");
        LogCapture log;
        const QList<Person> people = VCardReader::readDirectory(dir);
        // Every file of the sample book must be read without a single log line.
        QVERIFY(log.lines().isEmpty());
        // Listed by reading: Chen, Li, Liu, Wang, Zhang, Zhao.
        QCOMPARE(names(people), (QStringList{"陈静", "李娜", "刘洋", "王芳", "张伟", "赵磊 (无号码)"}));
        for (const Person &p : people) {
            if (p.name == QStringLiteral("张伟"))
                QCOMPARE(numbers(p), (QStringList{"0571-8765-4321", "138-0013-8000"}));
            if (p.name == QStringLiteral("李娜"))
                QCOMPARE(numbers(p), (QStringList{"0571-8888-1234", "139-5710-2222"}));
            if (p.name.startsWith(QStringLiteral("赵磊")))
                QVERIFY(p.phones.isEmpty());
        }
    }

    void aDamagedFileIsSkippedWithALogLineAndTheRestIsRead()
    {
        QTemporaryDir dir;
        write(dir.filePath("good.vcf"), "BEGIN:VCARD\nVERSION:3.0\nFN:好人\nTEL:13800000001\nEND:VCARD\n");
        write(dir.filePath("broken.vcf"), "BEGIN:VCARD\nVERSION:3.0\nFN:坏");
        write(dir.filePath("half.vcf"), "BEGIN:VCARD\nFN:完整\nEND:VCARD\nBEGIN:VCARD\nFN:断");
        // A named pipe with a vCard suffix must neither stop the reading nor add a person.
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("pipe.vcf")).constData(), 0600) == 0);
        // Subfolders are read too, and the .vcard suffix counts as well as .vcf.
        QDir().mkpath(dir.filePath("book/sub"));
        write(dir.filePath("book/sub/also.vcard"), "BEGIN:VCARD\nVERSION:4.0\nFN:深处\nEND:VCARD\n");
        // A file with another suffix is not read, even though its content is a valid card.
        write(dir.filePath("notes.txt"), "BEGIN:VCARD\nFN:不是通讯录\nEND:VCARD\n");
        LogCapture log;
        const QList<Person> people = VCardReader::readDirectory(dir.path());
        QStringList got = names(people);
        got.sort();
        QCOMPARE(got, (QStringList{"好人", "完整", "深处"}));
        // Each damaged file gets exactly one log line that names it.
        QCOMPARE(log.lines().filter("broken.vcf").size(), 1);
        // A file whose second card is cut off still gives its whole card and still gets a log
        // line.
        QCOMPARE(log.lines().filter("half.vcf").size(), 1);
    }

    void aMissingDirectoryIsAnEmptyBook()
    {
        QVERIFY(VCardReader::readDirectory(QStringLiteral("/nonexistent/contacts")).isEmpty());
    }

    void theCustomersFolderUnlessOneIsNamed()
    {
        // The current values are saved so they can be put back at the end.
        const QByteArray oldDir = qgetenv("VEROLT_CONTACTS_DIR");
        const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
        qunsetenv("VEROLT_CONTACTS_DIR");
        qputenv("XDG_DATA_HOME", "/home/x/.data");
        // With no override set, contactsDirectory is XDG_DATA_HOME followed by /contacts.
        QCOMPARE(VCardReader::contactsDirectory(), QStringLiteral("/home/x/.data/contacts"));
        qputenv("VEROLT_CONTACTS_DIR", "/srv/book");
        // A set VEROLT_CONTACTS_DIR takes precedence over XDG_DATA_HOME and is returned as it
        // stands.
        QCOMPARE(VCardReader::contactsDirectory(), QStringLiteral("/srv/book"));
        qputenv("VEROLT_CONTACTS_DIR", oldDir);
        qputenv("XDG_DATA_HOME", oldXdg);
    }
};

QTEST_GUILESS_MAIN(TestVCardReader)
#include "tst_VCardReader.moc"

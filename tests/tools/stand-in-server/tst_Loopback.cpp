// The stand-in listens on loopback only, in-process and as a program.
#include "WireClient.h"

#include "stand-in-server/StandInServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <thread>

// Works with StandInServer objects and the built program directly, not through the shared test
// case.
class tst_Loopback : public QObject
{
    Q_OBJECT

    // The program of the same build: tools/stand-in-server/ under the build tree this
    // test sits in.
    static QString program()
    {
        // Starts at the test binary's folder and climbs at most four levels, checking five folders
        // in all. An empty result makes the program tests skip.
        QDir dir(QCoreApplication::applicationDirPath());
        for (int up = 0; up < 5; ++up) {
            const QFileInfo candidate(dir.filePath("tools/stand-in-server/verolt-stand-in"));
            if (candidate.isExecutable())
                return candidate.canonicalFilePath();
            if (!dir.cdUp())
                break;
        }
        return QString();
    }

private slots:
    void hosts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("IPv4 loopback") << "127.0.0.1" << true;
        QTest::newRow("IPv6 loopback") << "::1" << true;
        QTest::newRow("localhost") << "localhost" << true;
        QTest::newRow("every address") << "0.0.0.0" << false;
        QTest::newRow("every IPv6 address") << "::" << false;
        QTest::newRow("a LAN address") << "192.168.1.10" << false;
        QTest::newRow("another loopback-looking name") << "127.0.0.1.example.com" << false;
        QTest::newRow("empty") << "" << false;
    }
    // A refused host must also make start fail and leave the server not running.
    void hosts()
    {
        QFETCH(QString, host);
        QFETCH(bool, accepted);
        QCOMPARE(StandInServer::isLoopbackHost(host), accepted);
        if (!accepted) {
            StandInServer s;
            QVERIFY(!s.start(host, 0));
            QVERIFY(!s.isRunning());
        }
    }

    void ephemeralPortAndAFreshStart()
    {
        StandInServer a;
        // Port 0 asks the system for a free port; port() then returns the one actually bound.
        QVERIFY(a.start("127.0.0.1", 0));
        QVERIFY(a.port() != 0);
        QVERIFY(a.baseUrl().startsWith("http://127.0.0.1:"));
        // A port in use is refused, not shared.
        StandInServer b;
        // b asks for a's port while a holds it, and must fail.
        QVERIFY(!b.start("127.0.0.1", a.port()));
        a.stop();
        QVERIFY(!a.isRunning());
        // After stop nothing listens, so the request gets no answer: status 0.
        QCOMPARE(wire::get(a.port(), "/velmarn/APPLink/001/IOSclient.json").status, 0);
    }

    void stopCutsASlowAnswerShort()
    {
        // On the heap, so the server can be destroyed at a chosen moment while a request is still
        // in flight.
        auto *s = new StandInServer;
        QVERIFY(s->start());
        // 600000 ms is ten minutes, far longer than the test may wait.
        s->setFault("IOSclient.json", Fault::slow(600000));
        // The caller blocks on the slow answer, so it gets its own thread; the port is copied in,
        // since the server is deleted before the join.
        std::thread caller([port = s->port()] { wire::get(port, "/velmarn/APPLink/001/IOSclient.json"); });
        QTest::qWait(200); // let the request reach the server
        delete s;          // must not wait ten minutes
        // The join returns only once the request has ended, which here means destruction cut the
        // slow answer short.
        caller.join();
    }

    void programRefusesOtherHosts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("every address") << "0.0.0.0";
        QTest::newRow("a LAN address") << "10.0.0.1";
    }
    // Refused hosts end the program with exit code 2 and a message on stderr.
    void programRefusesOtherHosts()
    {
        QFETCH(QString, host);
        if (program().isEmpty())
            QSKIP("verolt-stand-in is not built beside this test");
        QProcess p;
        p.start(program(), {"--host", host, "--port", "0"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardError().contains("only 127.0.0.1 or ::1"));
    }

    // Every way the program can be told to answer badly is named in its help.
    void programHelpNamesEveryFaultMode()
    {
        if (program().isEmpty())
            QSKIP("verolt-stand-in is not built beside this test");
        QProcess p;
        p.start(program(), {"--help"});
        QVERIFY(p.waitForFinished(10000));
        const QString help = QString::fromUtf8(p.readAllStandardOutput());
        const QStringList listed = help.section(QStringLiteral("Fault modes: "), 1)
                                       .section(QLatin1Char('.'), 0, 0)
                                       .split(QStringLiteral(", "));
        // Goes through every integer from None to Custom; each mode but None must have a name
        // other than "none", and that name must appear in the help.
        for (int m = int(FaultMode::None); m <= int(FaultMode::Custom); ++m) {
            const QString name = FaultModes::name(FaultMode(m));
            QVERIFY2(m == int(FaultMode::None) || name != QLatin1String("none"), qPrintable(QString::number(m)));
            QVERIFY2(listed.contains(name), qPrintable(name + QStringLiteral(" missing from: ") + listed.join(',')));
        }
    }

    // Seed 7 is fixed; the program prints its port, serves requests, and exits with 0 on
    // terminate.
    void programAnswersAndStopsOnTerm()
    {
        if (program().isEmpty())
            QSKIP("verolt-stand-in is not built beside this test");
        QProcess p;
        p.start(program(), {"--port", "0", "--seed", "7"});
        QVERIFY(p.waitForStarted());
        QByteArray out;
        QVERIFY(QTest::qWaitFor(
            [&] {
                out += p.readAllStandardOutput();
                return out.contains("verolt-stand-in: port ");
            },
            10000));
        const int at = out.indexOf("verolt-stand-in: port ") + 22;
        const quint16 port = out.mid(at, out.indexOf('\n', at) - at).toUShort();
        QVERIFY(port != 0);
        QCOMPARE(wire::get(port, "/velmarn/APPLink/001/IOSclient.json").status, 200);
        const QByteArray code = wire::get(port, "/__control/sms?tel=1").body;
        QVERIFY(code.contains("\"tel\""));
        // On Unix, QProcess::terminate sends SIGTERM; a normal exit with code 0 shows the program
        // handled it.
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }
};

// Builds main() around a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_Loopback)
#include "tst_Loopback.moc"

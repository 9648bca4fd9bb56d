// verolt-stand-in: the stand-in order server as a program, for the local run.
#include "StandInServer.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <pthread.h>

// Reads the option as seconds in floating point and returns whole milliseconds, truncated: "1.5"
// gives 1500, "0.0004" gives 0. Text that is not a number, or a negative value, prints a message
// and clears *ok; it never sets *ok to true, so callers can chain several calls and test the flag
// once.
static qint64 secondsOption(const QCommandLineParser &p, const QString &name, bool *ok)
{
    bool good = false;
    const double s = p.value(name).toDouble(&good);
    if (!good || s < 0) {
        std::fprintf(stderr, "--%s wants a number of seconds (0 = only on request)\n", qPrintable(name));
        *ok = false;
        return 0;
    }
    return qint64(s * 1000);
}

int main(int argc, char **argv)
{
    // Signals are taken by sigwait below; the server's threads inherit the mask.
    sigset_t stopSignals;
    // The mask has to be blocked before QGuiApplication and the server exist, since threads
    // started earlier would keep the old mask and could take SIGINT, SIGTERM or SIGHUP themselves
    // instead of leaving it to sigwait.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Map tiles carry street names, and text needs a font database: a GUI application
    // on the offscreen platform, which never opens a window or needs a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is picked when the application object is built, which is why QT_QPA_PLATFORM is
    // set on the line before.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("verolt-stand-in"));
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral(
            "Stand-in for the Verolt order server, on loopback only. SMS codes are printed to the log\n"
            "(where phone numbers show their last four digits only).\n"
            "Control (loopback only): /__control/sms?tel=T, sign-in?tel=T, orders?tel=T, advance?order=ID,\n"
            "refuse?order=ID, history?tel=T&count=N (N finished past orders), answer-feedback?tel=T&text=X,\n"
            "time?advance=MS, requests,\n"
            "fault?op=OP&mode=M[&ms=N][&times=N][&status=S&body=B], clear-faults.\n"
            "Fault modes: %1.")
            .arg(FaultModes::names().join(QStringLiteral(", "))));
    p.addHelpOption();
    p.addOption({QStringLiteral("host"), QStringLiteral("Address to bind: 127.0.0.1 or ::1."), QStringLiteral("host"),
                 QStringLiteral("127.0.0.1")});
    p.addOption({QStringLiteral("port"), QStringLiteral("Port (0 picks a free one)."), QStringLiteral("port"),
                 QString::number(StandInServer::DefaultPort)});
    p.addOption({QStringLiteral("seed"), QStringLiteral("Seed of drivers, codes and tokens."), QStringLiteral("n"),
                 QStringLiteral("1")});
    p.addOption({QStringLiteral("dispatch-seconds"), QStringLiteral("Dispatching until a driver takes the order."),
                 QStringLiteral("s"), QStringLiteral("15")});
    p.addOption({QStringLiteral("arrive-seconds"), QStringLiteral("Driver on the way until arrival."),
                 QStringLiteral("s"), QStringLiteral("30")});
    p.addOption({QStringLiteral("start-seconds"), QStringLiteral("Arrived until the service starts."),
                 QStringLiteral("s"), QStringLiteral("20")});
    p.addOption({QStringLiteral("finish-seconds"), QStringLiteral("In service until finished."), QStringLiteral("s"),
                 QStringLiteral("40")});
    p.addOption({QStringLiteral("code-seconds"), QStringLiteral("Lifetime of an SMS code."), QStringLiteral("s"),
                 QStringLiteral("120")});
    p.addOption({QStringLiteral("feedback-seconds"), QStringLiteral("Time until the operator answers feedback."),
                 QStringLiteral("s"), QStringLiteral("30")});
    // process() handles --help and rejects unknown options by printing and exiting, so the lines
    // below only see options that parsed.
    p.process(app);

    const QString host = p.value(QStringLiteral("host"));
    // Checked before anything is bound; a refused host ends with exit code 2, the code used for
    // every bad argument, while 1 is kept for a failed listen.
    if (!StandInServer::isLoopbackHost(host)) {
        std::fprintf(stderr, "verolt-stand-in: refusing to bind %s: only 127.0.0.1 or ::1\n", qPrintable(host));
        return 2;
    }
    bool ok = true;
    // Port 0 passes this check and lets the system choose; the port actually bound is printed once
    // listening succeeds.
    const uint port = p.value(QStringLiteral("port")).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "verolt-stand-in: bad --port\n");
        return 2;
    }
    OrderServerSettings settings;
    settings.seed = p.value(QStringLiteral("seed")).toUInt(&ok);
    if (!ok) {
        std::fprintf(stderr, "verolt-stand-in: bad --seed\n");
        return 2;
    }
    // Each call can only clear ok, so every bad duration prints its own message before the single
    // check below ends the program; ok is still true here because the seed check returned on
    // failure.
    settings.life.dispatchMs = secondsOption(p, QStringLiteral("dispatch-seconds"), &ok);
    settings.life.arriveMs = secondsOption(p, QStringLiteral("arrive-seconds"), &ok);
    settings.life.startMs = secondsOption(p, QStringLiteral("start-seconds"), &ok);
    settings.life.finishMs = secondsOption(p, QStringLiteral("finish-seconds"), &ok);
    settings.codeLifetimeMs = secondsOption(p, QStringLiteral("code-seconds"), &ok);
    settings.feedbackAnswerMs = secondsOption(p, QStringLiteral("feedback-seconds"), &ok);
    if (!ok)
        return 2;

    StandInServer server(settings);
    // Each line is flushed at once because stdout is fully buffered when it is a pipe rather than
    // a terminal, so a process reading the log would otherwise see lines late.
    server.setLogPrinter([](const QString &line) {
        std::fprintf(stdout, "%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    });
    if (!server.start(host, quint16(port))) {
        std::fprintf(stderr, "verolt-stand-in: cannot listen on %s port %u (already in use?)\n", qPrintable(host),
                     port);
        return 1;
    }
    std::fprintf(stdout, "verolt-stand-in: port %u\n", unsigned(server.port()));
    std::fflush(stdout);

    int sig = 0;
    // The main thread never runs the Qt event loop; it blocks here until one of the three blocked
    // signals arrives, and which one it was is not used.
    sigwait(&stopSignals, &sig);
    // The server is stopped before the final message, so "stopped" is printed only after stop()
    // has returned.
    server.stop();
    std::fprintf(stdout, "verolt-stand-in: stopped\n");
    return 0;
}

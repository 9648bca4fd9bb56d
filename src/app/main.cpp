#include "app/AppDelegate.h"
#include "app/FirstFrameProbe.h"
#include "config/Settings.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/application/Application.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

// The app takes no arguments of its own beyond these; Qt's (-platform, -style, ...) are
// taken out by QApplication.
struct CommandLine
{
    QCommandLineParser parser;
    QCommandLineOption help;
    QCommandLineOption version;

    CommandLine() : help(parser.addHelpOption()), version(parser.addVersionOption())
    {
        // "-stylesheet" is one of Qt's options, not -s -t -y ... -h (help).
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.setApplicationDescription(
            QStringLiteral(
                "The customer client of a designated-driving service.\n"
                "Order server: %1\n"
                "Log categories (switch them with QT_LOGGING_RULES, e.g. \"verolt.*=false;verolt.net=true\"):\n"
                "  verolt.app, verolt.ordering, verolt.orders, verolt.account, verolt.service,\n"
                "  verolt.ui, verolt.net, verolt.model, verolt.platform.foundation,\n"
                "  verolt.platform.ui, verolt.platform.map, verolt.platform.services,\n"
                "  verolt.urlsession")
                .arg(ServerBaseURL));
    }

    static QStringList arguments(int argc, char **argv)
    {
        QStringList list;
        for (int i = 0; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }
};

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("verolt"));
    QCoreApplication::setApplicationVersion(ClientVersionString);

    // Help and version need no display: answered before Qt's platform starts, and so
    // before any window. Unknown options are judged once QApplication has taken its own.
    {
        CommandLine cli;
        cli.parser.parse(CommandLine::arguments(argc, argv));
        if (cli.parser.isSet(cli.help) || cli.parser.isSet(QStringLiteral("help-all"))) {
            // With no application object yet, the parser cannot name the program.
            print(stdout, cli.parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("verolt")));
            return 0;
        }
        if (cli.parser.isSet(cli.version)) {
            print(stdout, QStringLiteral("verolt %1\norder server: %2\n").arg(ClientVersionString, ServerBaseURL));
            return 0;
        }
    }

    // The app's few regular expressions (the log's mask, a header or two) run seldom
    // and on short lines: interpreted, they leave the compiler of the regex engine's
    // JIT (about 0.2 MiB) out of the resident memory.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT"))
        qputenv("QT_ENABLE_REGEXP_JIT", "0");

    // The build's service keys never reach a log line.
    SystemLog::addSecret(MapKitKey);
    SystemLog::addSecret(GeocoderKey);
    return Application::ApplicationMain(argc, argv, []() -> ApplicationDelegate * {
        CommandLine cli;
        const QStringList rest = QCoreApplication::arguments();
        if (!cli.parser.parse(rest) || !cli.parser.positionalArguments().isEmpty()) {
            const QString why =
                cli.parser.errorText().isEmpty()
                    ? QStringLiteral("Unexpected argument '%1'.").arg(cli.parser.positionalArguments().first())
                    : cli.parser.errorText();
            print(stderr, QStringLiteral("verolt: %1\nTry 'verolt --help'.\n").arg(why));
            return nullptr;
        }
        FirstFrameProbe::installIfRequested();
        return new AppDelegate();
    });
}

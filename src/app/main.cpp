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
        // Qt's own options, which QApplication takes, are known here too, so that a
        // command line is judged before Qt's platform starts: without a display that
        // start ends the process, and an unknown option must be told first.
        for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                 "geometry", "qwindowicon", "icon", "qwindowtitle", "title", "session", "display",
                                 "name", "visual", "style", "stylesheet", "dialogs", "qmljsdebugger"})
            addQtOption(name, true);
        for (const char *name : {"reverse", "sync", "nograb", "dograb", "widgetcount", "testability"})
            addQtOption(name, false);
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

    void addQtOption(const char *name, bool takesValue)
    {
        QCommandLineOption option(QString::fromLatin1(name));
        if (takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // Why the command line cannot be run, or nothing when it can.
    QString refusal() const
    {
        if (!parser.errorText().isEmpty())
            return parser.errorText();
        if (!parser.positionalArguments().isEmpty())
            return QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
        return QString();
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

    // Help, version and a refusal need no display: answered before Qt's platform
    // starts, and so before any window.
    {
        CommandLine cli;
        const bool parsed = cli.parser.parse(CommandLine::arguments(argc, argv));
        if (cli.parser.isSet(cli.help) || cli.parser.isSet(QStringLiteral("help-all"))) {
            // With no application object yet, the parser cannot name the program.
            print(stdout, cli.parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("verolt")));
            return 0;
        }
        if (cli.parser.isSet(cli.version)) {
            print(stdout, QStringLiteral("verolt %1\norder server: %2\n").arg(ClientVersionString, ServerBaseURL));
            return 0;
        }
        if (const QString why = cli.refusal(); !parsed || !why.isEmpty()) {
            print(stderr, QStringLiteral("verolt: %1\nTry 'verolt --help'.\n").arg(why));
            return 2;
        }
    }

    // The app's few regular expressions (the text-message recipients, a header or two) run seldom
    // and on short lines: interpreted, they leave the compiler of the regex engine's
    // JIT (about 0.2 MiB) out of the resident memory.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT"))
        qputenv("QT_ENABLE_REGEXP_JIT", "0");

    // The build's service keys never reach a log line.
    SystemLog::addSecret(MapKitKey);
    SystemLog::addSecret(GeocoderKey);
    return Application::ApplicationMain(argc, argv, []() -> ApplicationDelegate * {
        FirstFrameProbe::installIfRequested();
        return new AppDelegate();
    });
}

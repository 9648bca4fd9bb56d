// What a hostile reply costs the log. A reply under its cap whose one value under a
// masked name is 4 MiB long is logged as the screens log it (Json::describe in a line on
// the main thread), as the synchronous GET logs it (the whole text), and as a URL; the
// target is under 100 ms a line with no part of the secret in it. Beside them: a reply
// of millions of tiny values, and lines at the length limit written to be hard to mask.
// Lines are written to /dev/null through Qt's message handler, as the app writes them.
#include "platform/foundation/Json.h"
#include "platform/foundation/ProcessStatus.h"
#include "platform/foundation/SystemLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcBench, "verolt.bench")

constexpr int kRuns = 9;
constexpr double kTargetMs = 100;
const QString kSecretLetter = QStringLiteral("S");

FILE *devNull = nullptr;

void writeToDevNull(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::fputs(message.toUtf8().constData(), devNull);
    std::fputc('\n', devNull);
}

struct Figures
{
    double medianMs = 0;
    double maxMs = 0;
    qsizetype lineLength = 0;
    bool secretShown = false;
};

// Runs `logOnce` kRuns times; each run logs one line, caught by the sink.
Figures measure(const std::function<void()> &logOnce)
{
    QString last;
    SystemLog::setSinkForTesting([&last](const QString &line) { last = line; });
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        logOnce();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    SystemLog::setSinkForTesting(nullptr);
    std::sort(ms.begin(), ms.end());
    // Eight letters of the secret in a row would be a part of it in the line.
    return {ms[ms.size() / 2], ms.back(), last.size(), last.contains(kSecretLetter.repeated(8))};
}

void report(const char *name, const Figures &f, bool targeted)
{
    std::printf("%-46s median %8.2f ms  max %8.2f ms  line %5lld chars  secret %s%s\n", name, f.medianMs, f.maxMs,
                static_cast<long long>(f.lineLength), f.secretShown ? "SHOWN" : "hidden",
                targeted ? (f.medianMs < kTargetMs && !f.secretShown ? "  [target met]" : "  [TARGET MISSED]") : "");
}

QByteArray versionReplyWithLongToken()
{
    QJsonObject reply{{"verName", "http://127.0.0.1:8765/velmarn/download/verolt.apk"},
                      {"verCode", "3.15"},
                      {"protocol", kSecretLetter.repeated(4 * 1024 * 1024)},
                      {"result", 1}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// A line at the limit that makes the mask try every form at every character.
QString hardLine(const QString &unit)
{
    QString line;
    while (line.size() + unit.size() <= SystemLog::MaxLineLength)
        line += unit;
    return line;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    devNull = std::fopen("/dev/null", "w");
    qInstallMessageHandler(writeToDevNull);

    const QByteArray body = versionReplyWithLongToken();
    const QString bodyText = QString::fromUtf8(body);
    const QString url = QStringLiteral("ahtml:http://127.0.0.1:8765/velmarn/x.do?ver=3.150000&clientTel=13812345678"
                                       "&protocol=")
                        + kSecretLetter.repeated(4 * 1024 * 1024);
    QJsonArray tiny;
    for (int i = 0; i < 4 * 1024 * 1024 - 1; ++i)
        tiny.append(0);
    const QJsonDocument tinyValues(tiny); // "[0,0,...]": 8 MiB, at the cap
    const QList<QString> hard{
        hardLine(QStringLiteral("\"protocol\":\"\\\"")), hardLine(QStringLiteral("protocol=")),
        hardLine(QStringLiteral("\\\"tel\\\": ")),       hardLine(QStringLiteral("1 ")),
        hardLine(QStringLiteral("%EF%BC%91%20")),        hardLine(QStringLiteral("138 1234 5678 ")),
        hardLine(QStringLiteral("\"key\"  :  \""))};
    const long peakBefore = ProcessStatus::value("VmHWM:");

    std::printf("reply of %lld bytes, one value of 4 MiB under \"protocol\"; %d runs each\n",
                static_cast<long long>(body.size()), kRuns);

    std::optional<QJsonDocument> decoded;
    const Figures decode = measure([&] { decoded = Json::decode(body); });
    std::printf("%-46s median %8.2f ms  max %8.2f ms  (on the URL session's worker)\n", "decoding the reply",
                decode.medianMs, decode.maxMs);

    report("describe + log (screens, main thread)", measure([&] {
               SystemLog::log(lcBench(), QStringLiteral("版本更新 dic = %1").arg(Json::describe(decoded)));
           }),
           true);
    report("the reply's whole text (synchronous GET)", measure([&] { SystemLog::log(lcBench(), bodyText); }), true);
    report("a URL with a 4 MiB token", measure([&] { SystemLog::log(lcBench(), url); }), true);
    report("describe + log, 4 Mi tiny values (8 MiB)",
           measure([&] { SystemLog::log(lcBench(), QStringLiteral("array = ") + Json::describe(tinyValues)); }), false);

    for (const QString &line : hard) {
        const QByteArray name = "hard line: " + line.left(12).toUtf8() + "...";
        report(name.constData(), measure([&] { SystemLog::log(lcBench(), line); }), false);
    }

    std::printf("peak resident: %ld KiB with the inputs built, %ld KiB after logging\n", peakBefore,
                ProcessStatus::value("VmHWM:"));
    std::fclose(devNull);
    return 0;
}

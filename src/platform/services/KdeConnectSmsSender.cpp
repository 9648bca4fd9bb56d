/*
 * Sends text messages by running the KDE Connect command-line client. A blocking listing run finds
 * the device, taking the first output line that looks like a device id. sendText then builds a
 * SendRun that sends to the numbers one at a time through sendOne, which starts a self-deleting
 * process watched by a timer. The caller's done hears true after the last number, false at the
 * first failure, or false posted to the main queue when there is nothing to send.
 */
#include "platform/services/KdeConnectSmsSender.h"

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/Timer.h"
#include "platform/services/ServicesLog.h"

#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

namespace {

bool isDeviceId(const QString &text)
{
    // Letters, digits, underscore and dash, 1 to 128 of them; empty lines or any other text on a
    // listing line do not match and are skipped.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_\\-]{1,128}$"));
    return re.match(text).hasMatch();
}

// One message to one number; the process deletes itself when it ends.
void sendOne(const QString &program, const QStringList &arguments, std::function<void(bool)> finished)
{
    auto *process = new QProcess();
    auto *guard = new Timer(process);
    // Shared flag: finished and errorOccurred can both report, and only the first report reaches
    // deleteLater and the caller.
    auto reported = std::make_shared<bool>(false);
    auto report = [process, guard, reported, finished](bool ok) {
        if (*reported)
            return;
        *reported = true;
        // Stops the timeout so it cannot kill a process that has already reported and is queued
        // for deletion.
        guard->invalidate();
        process->deleteLater();
        finished(ok);
    };
    QObject::connect(process, &QProcess::finished, process, [report](int code, QProcess::ExitStatus status) {
        const bool ok = status == QProcess::NormalExit && code == 0;
        if (!ok)
            SystemLog::log(lcServices(), QStringLiteral("sms: the phone did not take the message (exit %1)").arg(code));
        report(ok);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [report](QProcess::ProcessError error) {
        // Only a failed start goes without a finished signal; other errors, a crash or the
        // timeout's kill, are followed by finished, which reports them there.
        if (error == QProcess::FailedToStart) {
            SystemLog::log(lcServices(), QStringLiteral("sms: the KDE Connect client did not start"));
            report(false);
        }
    });
    // 20000 ms becomes 20.0 seconds, single-shot. The kill ends the process with a crash exit, so
    // finished then reports failure.
    guard->scheduleWithTimeInterval(KdeConnectSmsSender::SendTimeoutMs / 1000.0, false, [process]() {
        SystemLog::log(lcServices(), QStringLiteral("sms: the phone took too long; given up"));
        process->kill();
    });
    // The client's error output goes to this program's error output; its standard output is
    // discarded.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, arguments);
}

// One number after the other; the first failure ends the run. Each pending send keeps
// the run alive.
struct SendRun : std::enable_shared_from_this<SendRun>
{
    QString program, device, body;
    QStringList left;
    std::function<void(bool)> done;

    void next()
    {
        if (left.isEmpty()) {
            done(true);
            return;
        }
        const QString number = left.takeFirst();
        // The callback holds this shared pointer, so the run lives until the last send reports
        // even though sendText keeps no reference to it.
        auto self = shared_from_this();
        sendOne(program,
                {QStringLiteral("--device=") + device, QStringLiteral("--send-sms=") + body,
                 QStringLiteral("--destination=") + number},
                [self](bool ok) {
                    if (ok)
                        self->next();
                    else
                        self->done(false);
                });
    }
};

} // namespace

KdeConnectSmsSender::KdeConnectSmsSender(const QString &program)
    : m_program(program.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("kdeconnect-cli")) : program)
{
}

KdeConnectSmsSender::~KdeConnectSmsSender() = default;

QString KdeConnectSmsSender::findDevice() const
{
    if (m_program.isEmpty())
        return QString();
    QProcess list;
    list.start(m_program, {QStringLiteral("--list-available"), QStringLiteral("--id-only")});
    // Waiting here does not run the event loop: nothing else happens meanwhile.
    if (!list.waitForFinished(ListTimeoutMs)) {
        // Killed and waited for briefly so the child is gone before list goes out of scope.
        list.kill();
        list.waitForFinished(1000);
        return QString();
    }
    if (list.exitStatus() != QProcess::NormalExit || list.exitCode() != 0)
        return QString();
    // The first line that passes isDeviceId wins. With output "abc123\n\n" the id is "abc123", and
    // with two devices listed the first one is used.
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString id = line.trimmed();
        if (isDeviceId(id))
            return id;
    }
    return QString();
}

bool KdeConnectSmsSender::canSendText()
{
    // Lists again on every call, so the stored device follows what is reachable now.
    m_deviceId = findDevice();
    return !m_deviceId.isEmpty();
}

void KdeConnectSmsSender::sendText(const QStringList &recipients, const QString &body,
                                   std::function<void(bool sent)> done)
{
    // A device found earlier is reused without listing again.
    if (m_deviceId.isEmpty())
        m_deviceId = findDevice();
    if (m_deviceId.isEmpty() || recipients.isEmpty() || body.isEmpty()) {
        // Posted rather than called here, so the caller hears the refusal only after sendText has
        // returned, as with a real send.
        MainQueue::async([done]() { done(false); });
        return;
    }
    auto run = std::make_shared<SendRun>();
    run->program = m_program;
    run->device = m_deviceId;
    run->body = body;
    run->left = recipients;
    run->done = std::move(done);
    run->next();
}

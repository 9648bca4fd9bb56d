// Text messages through a phone paired with this machine by KDE Connect: its
// command-line client lists the reachable paired devices and asks one of them to send.
//
// The client runs as a program of its own with its arguments handed over as a list
// (no shell ever sees the text or the numbers), each option with its value joined by
// "=" so that a value beginning with "-" cannot pass for an option.
#pragma once

#include "platform/services/SmsSender.h"

#include <QString>

class KdeConnectSmsSender : public SmsSender
{
public:
    // program: the client to run; empty: "kdeconnect-cli" looked up on PATH.
    explicit KdeConnectSmsSender(const QString &program = QString());
    ~KdeConnectSmsSender() override;

    // True when the client exists and names at least one reachable paired device.
    bool canSendText() override;
    void sendText(const QStringList &recipients, const QString &body, std::function<void(bool sent)> done) override;

    QString program() const { return m_program; }
    // The device asked to send: the first reachable one, found by canSendText.
    QString deviceId() const { return m_deviceId; }

    // A listing or one send taking longer than this counts as failed.
    static constexpr int ListTimeoutMs = 3000;
    static constexpr int SendTimeoutMs = 20000;

private:
    QString findDevice() const;
    QString m_program;
    QString m_deviceId;
};

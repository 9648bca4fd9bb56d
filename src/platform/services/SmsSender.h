// Whatever can send a text message from this machine. A desktop has no radio of its
// own, so the composer hands its text to a sender; the default one is a paired phone
// reached through KDE Connect, and tests put in a fake.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class SmsSender
{
public:
    virtual ~SmsSender();

    // Whether a text could go out now (a reachable phone, a working program).
    virtual bool canSendText() = 0;
    // Sends body to every recipient (numbers already checked by the caller). done runs
    // once, on the main thread, later: true when every message went out.
    virtual void sendText(const QStringList &recipients, const QString &body, std::function<void(bool sent)> done) = 0;

    // The sender composers use unless given another.
    static std::shared_ptr<SmsSender> defaultSender();
    // Tests: the sender every later composer gets; nullptr goes back to the real one.
    static void setDefaultSenderForTesting(std::shared_ptr<SmsSender> sender);
};

// A sender for tests: says whether it can send, keeps what it was asked to send, and
// answers later on the main queue with the outcome the test chose.
#pragma once

#include "platform/foundation/MainQueue.h"
#include "platform/services/SmsSender.h"

#include <QList>
#include <QStringList>

class FakeSmsSender : public SmsSender
{
public:
    struct Message
    {
        QStringList recipients;
        QString body;
    };

    bool canSend = true;
    bool delivers = true;
    QList<Message> sent;

    bool canSendText() override { return canSend; }
    void sendText(const QStringList &recipients, const QString &body, std::function<void(bool)> done) override
    {
        sent.append({recipients, body});
        const bool ok = delivers;
        MainQueue::async([done, ok]() { done(ok); });
    }
};

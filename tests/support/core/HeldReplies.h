// Replies that go out when the test says so. A held request travels to a loopback
// server and waits there, while the URL session's worker goes on with other requests:
// replies then arrive in whatever order the test gives them.
#pragma once

#include "LoopbackHttpServer.h"

class HeldReplies
{
public:
    HeldReplies()
    {
        LoopbackHttpServer::Route hold;
        hold.action = LoopbackHttpServer::Route::Action::Hold;
        m_server.setDefaultRoute(hold);
    }

    // The same path and query on the loopback server.
    QUrl rebased(const QUrl &url) const { return m_server.rebased(url); }
    // Requests that came in and have no answer yet.
    int waiting() const { return m_server.heldCount(); }
    // Answers the oldest request still waiting; true once the client has it all.
    bool answerOldest(const QByteArray &body, int timeoutMs = 5000)
    {
        return m_server.answerOldestHeld(body, timeoutMs);
    }

private:
    LoopbackHttpServer m_server;
};

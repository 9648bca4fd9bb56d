// A loopback port that nobody listens on, for requests that must be refused at once.
// The port was free when asked for; another process could take it in between, a chance
// the tests accept.
#pragma once

#include <QHostAddress>
#include <QTcpServer>

inline quint16 closedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The base of the stand-in's own tests: each test function gets a stand-in of its own,
// started on a free loopback port before it and gone after it, so no customer, order or
// fault carries over from one case to the next.
//
// A test class whose cases need more than a default stand-in declares its own init()
// (it takes the place of this one) and calls restartServer() there; cleanup() stays.
#pragma once

#include "stand-in-server/StandInServer.h"

#include <QObject>

#include <memory>

class StandInTestCase : public QObject
{
    Q_OBJECT

protected:
    // Drops the current stand-in and starts a fresh one made from settings; false when
    // it could not start.
    bool restartServer(const OrderServerSettings &settings = {});

    std::unique_ptr<StandInServer> server;

private slots:
    void init();
    void cleanup();
};

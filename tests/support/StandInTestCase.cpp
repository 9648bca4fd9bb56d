#include "StandInTestCase.h"

#include <QTest>

bool StandInTestCase::restartServer(const OrderServerSettings &settings)
{
    // Reset first, so the old server stops before the new one starts.
    server.reset();
    server = std::make_unique<StandInServer>(settings);
    return server->start();
}

void StandInTestCase::init()
{
    QVERIFY(restartServer());
}

void StandInTestCase::cleanup()
{
    server.reset();
}

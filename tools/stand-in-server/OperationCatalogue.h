// Every request form the order server accepts: its service, operation, keys in the
// one order the client writes them, and the format of each value.
#pragma once

#include "WireQuery.h"

#include <QList>
#include <QString>
#include <QStringList>

struct OperationForm
{
    QString service;   // "clientMobileService" or "aliPayService"
    QString operation; // "login.do"
    QString form;      // tells apart two forms of one operation ("oneKey", "orderForm", ...)
    // "key:F" six-decimal float, "key:I" decimal integer, "key:T" any text,
    // "key:A" the 32 upper-case hex digits of an agent id.
    QStringList keys;

    QStringList keyNames() const;
};

class OperationCatalogue
{
public:
    static const QList<OperationForm> &forms();
    static bool knowsOperation(const QString &service, const QString &operation);

    struct Match
    {
        const OperationForm *form = nullptr;
        QString error; // why nothing matched
    };
    // The form whose keys are exactly the query's, in the same order, with values of
    // the right format.
    static Match match(const QString &service, const QString &operation, const WireQuery &query);
};

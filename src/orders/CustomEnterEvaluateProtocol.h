// How the past-order list asks its host to open an order's evaluation or detail.
#pragma once

#include <QString>

class CustomEnterEvaluateProtocol
{
public:
    virtual ~CustomEnterEvaluateProtocol() = default;
    virtual void customEnterEvaluareVC(const QString &orderID) = 0;
    virtual void customEnterOrderDetailVC(const QString &orderID) = 0;
};

// How the sex screen hands the customer's choice ("男" or "女") to the screen that opened it.
#pragma once

#include <QString>

class SelectSexProtocol
{
public:
    virtual ~SelectSexProtocol() = default;
    virtual void customSelectSex(const QString &sex) = 0;
};

// How the name screen hands the customer's new contact name to the screen that opened it.
#pragma once

#include <QString>

class MofifyNameProtocol
{
public:
    virtual ~MofifyNameProtocol() = default;
    virtual void customModifyUserName(const QString &name) = 0;
};

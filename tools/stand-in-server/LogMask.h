// What the stand-in's log hides, as the app's log does: tokens, the payment password
// and code, the payment service's fields and keys, and phone numbers but their last
// four digits. The SMS code stays readable: a person signs in with it in the local run.
#pragma once

#include <QString>

class LogMask
{
public:
    static QString mask(const QString &line);
};

// The system log. Every line passes through the mask, which removes the values of
// session tokens, SMS codes, payment passwords, payment codes and service keys, and
// hides phone numbers but for their last four digits.
#pragma once

#include <QString>
#include <functional>

class SystemLog
{
public:
    static void log(const QString &line);
    static QString mask(const QString &line);
    // Any literal secret known at run time (keys of the build) is masked wherever it appears.
    static void addSecret(const QString &secret);
    // Tests: every line, already masked, also goes here (nullptr to stop).
    static void setSinkForTesting(std::function<void(const QString &)> sink);
};

// The system log. Every line passes through the mask, which removes the values of
// session tokens, SMS codes, payment passwords, payment codes and service keys, and
// hides phone numbers but for their last four digits. Each layer logs under its own
// category (verolt.<layer>, declared in the layer's <Layer>Log.h), so that
// QT_LOGGING_RULES can switch the layers one by one.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <functional>

class SystemLog
{
public:
    // An info line under the category, masked; nothing when the category's info is off.
    static void log(const QLoggingCategory &category, const QString &line);
    static QString mask(const QString &line);
    // Any literal secret known at run time (keys of the build) is masked wherever it appears.
    static void addSecret(const QString &secret);
    // Tests: every line, already masked, also goes here (nullptr to stop).
    static void setSinkForTesting(std::function<void(const QString &)> sink);
};

// The system log. Every line passes through the mask, which removes the values of
// session tokens, SMS codes, payment passwords, payment codes and service keys, and
// hides phone numbers but for their last four digits. Each layer logs under its own
// category (verolt.<layer>, declared in the layer's <Layer>Log.h), so that
// QT_LOGGING_RULES can switch the layers one by one.
//
// A line costs what it shows: a long one (a whole reply, a long URL) is cut to
// MaxLineLength before the mask reads it, and the mask reads each character a bounded
// number of times, whatever a server put in the line.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringView>
#include <functional>

class SystemLog
{
public:
    // Characters of a line that are logged; the rest is said by its length in UTF-8.
    static constexpr qsizetype MaxLineLength = 4096;

    // An info line under the category, masked; nothing when the category's info is off.
    static void log(const QLoggingCategory &category, const QString &line);
    // The line as it is logged: cut where it is too long, then masked.
    static QString mask(const QString &line);
    // Any literal secret known at run time (keys of the build) is masked wherever it appears.
    static void addSecret(const QString &secret);
    // Tests: every line, already masked, also goes here (nullptr to stop).
    static void setSinkForTesting(std::function<void(const QString &)> sink);

    // For texts cut before they are logged (Json::describe): the greatest position at or
    // before `at` where `text` may end without showing the first part of a phone number
    // or of a registered secret that goes on past it.
    static qsizetype safeCut(QStringView text, qsizetype at);
    // What stands where a text was cut: how many UTF-8 bytes were left out ("or more"
    // when they were not all counted).
    static QString cutMarker(qint64 leftOutBytes, bool atLeast = false);
    // The UTF-8 length of a text, as it is written to the log.
    static qint64 utf8Length(QStringView text);
};

// Opening a URL with the machine's other programs: tel:, sms:, http(s): and the
// settings URL. Tests record instead of opening.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class UrlOpener
{
public:
    static bool canOpenURL(const QString &url);
    static bool openURL(const QString &url);

    // Tests: every URL goes to the recorder instead (and its answer is returned).
    static void setRecorderForTesting(std::function<bool(const QString &)> recorder);
};

// Opening a URL with the machine's other programs: tel:, sms:, http(s): and the
// settings URL. Tests record instead of opening.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class UrlOpener
{
public:
    static bool canOpenURL(const QString &url);
    static bool openURL(const QString &url);

    // The URL the desktop is handed for url. A number after "tel://" or "sms://" would
    // be read as a host, and a host of digits as an IPv4 address (4000000000 becomes
    // 238.107.40.0), so those numbers travel as the URL's path: "tel:4000000000".
    static QUrl desktopUrl(const QString &url);

    // Tests: every URL goes to the recorder instead (and its answer is returned).
    static void setRecorderForTesting(std::function<bool(const QString &)> recorder);
};

// Small stateless helpers the screens share: how a driver is named, his round photo,
// the recommendation text, the payment-password integer test, two synchronous
// requests and an asynchronous one, and the current time.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

class Utils
{
public:
    // By the build's ShowDriverFullName.
    static QString getDiverName(const QString &name);
    // The same rule with the setting given (the build's value is a constant).
    static QString getDiverName(const QString &name, bool showFullName);

    // The photo scaled into the circle inset by param points, with a white ring;
    // the corners stay transparent. An empty image gives an empty image.
    static QImage circleImage_withParam(const QImage &image, double param);

    // The code is not part of the text.
    static QString getShareMessageModelWithInvitationCode(const QString &code);

    // The whole text is one decimal integer, blanks around it and a sign allowed.
    static bool isPureInt(const QString &text);

    // Block the calling thread for at most 3 s; the body as UTF-8 text, or a null
    // QString on failure or when the body is not valid UTF-8.
    static QString getHtmlContentWithGetSync(const QString &url);
    static QString getHtmlContentWithPostSync_constantString(const QString &url, const QString &body);
    // The same GET and time-out without blocking: the completion runs once, on the main
    // thread and only while `receiver` lives (null: always), with what
    // getHtmlContentWithGetSync would have answered.
    static void getHtmlContentWithGet(const QObject *receiver, const QString &url,
                                      std::function<void(const QString &body)> completion);

    static QDateTime getCurrentTimeLong();
    static QString getTimeNow();

    static constexpr int SyncRequestTimeoutMs = 3000;
};

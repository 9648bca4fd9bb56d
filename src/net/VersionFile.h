// The order server's version file, read the one way every screen that offers an update
// reads it: "verCode" (a whole number, as number or text), "verName" (where the newer
// version lives) and "number" (the version shown to the customer).
#pragma once

#include <QJsonDocument>
#include <QString>

#include <optional>

class VersionFile
{
public:
    // The address of the file for this build.
    static QString url();

    // No reply, or a reply that is not an object, reads like an empty file: code 0,
    // no address, number 0.
    static VersionFile fromReply(const std::optional<QJsonDocument> &reply);

    qint64 verCode() const { return m_verCode; }
    QString verName() const { return m_verName; }
    float number() const { return m_number; }

    // Strictly newer than the installed build (CurrentVersionCode by default).
    bool isNewerThan(const QString &installedCode) const;
    bool isNewerThanInstalled() const;

    // "新版本: 1.50"
    QString offerTitle() const;
    static QString offerMessage() { return QStringLiteral("更新内容:暂无"); }
    static QString offerButtonTitle() { return QStringLiteral("前往更新"); }

    // Only an absolute http or https address is handed to the system to open: the
    // file comes from the network, and a tel:, sms: or settings address in it must
    // not be opened on the customer's behalf.
    static bool isOpenableUpdateAddress(const QString &address);

private:
    qint64 m_verCode = 0;
    QString m_verName;
    float m_number = 0.0f;
};

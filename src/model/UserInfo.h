// The stored session record: what the phone keeps about the signed-in customer
// between runs. A plain value; a null QString / QImage / QDateTime is an absent field.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

class UserInfo
{
public:
    UserInfo() = default;

    QString uClientId() const { return m_clientId; }
    void setUClientId(const QString &v) { m_clientId = v; }
    QString uName() const { return m_name; }
    void setUName(const QString &v) { m_name = v; }
    QString uProtocol() const { return m_protocol; }
    void setUProtocol(const QString &v) { m_protocol = v; }
    QString uSex() const { return m_sex; }
    void setUSex(const QString &v) { m_sex = v; }
    QString uTel() const { return m_tel; }
    void setUTel(const QString &v) { m_tel = v; }
    QString uVer() const { return m_ver; }
    void setUVer(const QString &v) { m_ver = v; }
    QImage uCodeImg() const { return m_codeImg; }
    void setUCodeImg(const QImage &v) { m_codeImg = v; }
    QDateTime uSignTime() const { return m_signTime; }
    void setUSignTime(const QDateTime &v) { m_signTime = v; }

private:
    QString m_clientId;
    QString m_name;
    QString m_protocol;
    QString m_sex;
    QString m_tel;
    QString m_ver;
    QImage m_codeImg;
    QDateTime m_signTime;
};

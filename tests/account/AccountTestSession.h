// What the account screens' tests share: a customer signed in at the stand-in without
// going through the panel (record stored, live session set, flag on), the session
// emptied again, and reading a QR code back with zbar.
#pragma once

#include "LiveSession.h"
#include "StandInFixture.h"
#include "UiTestDriver.h"
#include "core/LogCapture.h"
#include "core/SandboxScope.h"
#include "core/VirtualClockScope.h"
#include "model/UserInfo.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace AccountTestSession {

inline const QString kTel = QStringLiteral("13800000000");

// Signs tel in at the stand-in and on this side; name and sex go into the record as
// given (null: absent).
inline UserInfo signIn(StandInFixture &standIn, const QString &tel = kTel, const QString &name = QStringLiteral("张三"),
                       const QString &sex = QStringLiteral("男"))
{
    const QDateTime signedInAt = Clock::now();
    const OrderServerState::Session session = LiveSession::start(standIn, tel, signedInAt);
    UserInfo info;
    info.setUTel(tel);
    info.setUProtocol(session.token);
    info.setUClientId(session.clientID);
    info.setUName(name);
    info.setUSex(sex);
    info.setUSignTime(signedInAt);
    DriverAPI &api = DriverAPI::sharedInstance();
    api.saveUserInfoWithObj(info);
    api.setDClientName(name);
    return info;
}

inline void signOutEverywhere()
{
    LiveSession::end();
}

// One test function's world: files, clock and stand-in of its own, the log heard, the
// customer signed out; when it goes, what the screens left queued runs out, then the
// window goes, then the rest in reverse order.
class Scope
{
public:
    Scope()
    {
        signOutEverywhere();
        ProgressHUD::dismiss();
    }
    ~Scope()
    {
        QTest::qWait(20);
        UiTestDriver::waitForMainQueue();
        delete Window::keyWindow();
        UiTestDriver::waitForMainQueue();
        log.reset();
        standIn.reset();
        ProgressHUD::dismiss();
    }

    SandboxScope sandbox;
    VirtualClockScope clock;
    std::unique_ptr<StandInFixture> standIn = std::make_unique<StandInFixture>();
    std::unique_ptr<LogCapture> log = std::make_unique<LogCapture>();
};

// The text of the QR code in the picture, "" when zbar reads none. The picture goes on
// white paper at four times its size so that transparent modules read as light.
inline QString scanQRCode(const QImage &code)
{
    QTemporaryDir dir;
    QImage paper(code.width() * 4, code.height() * 4, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(QRect(QPoint(0, 0), paper.size()), code);
    painter.end();
    const QString path = dir.path() + QStringLiteral("/code.png");
    paper.save(path);
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), path});
    zbar.waitForFinished(30000);
    QByteArray out = zbar.readAllStandardOutput();
    if (out.endsWith('\n'))
        out.chop(1);
    return QString::fromUtf8(out);
}

} // namespace AccountTestSession

// The constants one operator's build fixes, and the names under which the screens meet.
// Nothing changes them at run time.
#pragma once

#include "BuildConfig.h"

#include <QString>
#include <QStringList>

inline const QString ServerBaseURL = QStringLiteral(VEROLT_SERVER_ORIGIN "/velmarn/");
inline const QString ImageBaseURL = QStringLiteral(VEROLT_SERVER_ORIGIN "/");
inline const QString ClientServicePath = QStringLiteral("clientMobileService/");
inline const QString PayServicePath = QStringLiteral("aliPayService/");
inline const QString AgentID = QStringLiteral(VEROLT_AGENT_ID);
// Single precision on purpose: "%f" of the widened value is what the server hears (3.150000).
inline constexpr float ClientVersion = VEROLT_VERSION_FLOAT;
inline const QString ClientVersionString = QStringLiteral(VEROLT_VERSION);
inline const QString OperatorCode = QStringLiteral("kaplun");
inline const QString UpdateChannel = QStringLiteral("001");
inline const QString CurrentVersionCode = QStringLiteral("1");
inline const QString HotlineNumber = QStringLiteral(VEROLT_HOTLINE_NUMBER);
inline const QString MapKitKey = QStringLiteral(VEROLT_MAPKIT_KEY);
inline const QString MessagingAppID = QStringLiteral(VEROLT_MESSAGING_APP_ID);
inline const QString GeocoderBaseURL = QStringLiteral(VEROLT_GEOCODER_BASE_URL);
inline const QString GeocoderKey = QStringLiteral(VEROLT_GEOCODER_KEY);
// Where the map's place search and city lookup are asked (a Nominatim-style service).
inline const QString PlaceSearchBaseURL = QStringLiteral(VEROLT_PLACE_SEARCH_URL);
// The account a member recharge would pay into, as the recharge screen shows it.
inline const QString RechargeAccountNumber = QStringLiteral(VEROLT_RECHARGE_ACCOUNT);
inline constexpr bool UseServiceWording = true;
inline const QString ServiceWord = QStringLiteral("服务");
inline constexpr bool ShowDriverFullName = true;
inline constexpr bool DriverPinLayout = true;
inline const QString ProtocolPageTitle = QStringLiteral("服务条款");
inline const QStringList SharePrefix = {
    QStringLiteral("亲，推荐您一个很好用的代驾客户端-Verolt，下载地址>> "),
    QStringLiteral("亲，推荐您一个很好用的服务客户端-Verolt，下载地址>> "),
};
inline constexpr int DriverRefreshSeconds = 30;
// 0: a sign-in never grows too old.
inline constexpr int SessionAgeLimit = 0;

// The word that stands where a text would say "代驾".
inline QString serviceWord()
{
    return UseServiceWording ? ServiceWord : QStringLiteral("代驾");
}

// User-defaults keys.
inline const QString kIsLoginInKey = QStringLiteral("isLoginIn");
inline const QString kFirstTimeRunKey = QStringLiteral("FirstTimeRun");
inline const QString kStatusHeightKey = QStringLiteral("StatusHeight");

// Notification names.
inline const QString kLoginSuccessNotification = QStringLiteral("loginSuccess");
inline const QString kLoginOrNotNotification = QStringLiteral("loginOrNot");
inline const QString kUpdateUserLocationNotification = QStringLiteral("updateUserLocation");
inline const QString kAddressToOrderNotification = QStringLiteral("addressToOrder");
inline const QString kDriverCenterBackNotification = QStringLiteral("driverCenterBack");
inline const QString kMapPageGoOrderPageNotification = QStringLiteral("mapPageGoOrderPage");
inline const QString kDownloadCodeImgNotification = QStringLiteral("downloadCodeImg");

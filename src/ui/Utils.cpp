#include "ui/Utils.h"

#include "config/Settings.h"
#include "net/OnMainThread.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UrlSession.h"
#include "ui/UiLog.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringDecoder>
#include <QUrl>
#include <optional>

namespace {

// The phone's reading of a reply: invalid UTF-8 gives no text at all, an empty body
// gives the empty text.
QString strictUtf8(const std::optional<QByteArray> &data)
{
    if (!data)
        return QString();
    if (data->isEmpty())
        return QLatin1String("");
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(*data);
    if (decoder.hasError())
        return QString();
    return text;
}

QString loggedReply(const std::optional<QByteArray> &data)
{
    const QString text = strictUtf8(data);
    SystemLog::log(lcUi(), text.isNull() ? QStringLiteral("(null)") : text);
    return text;
}

} // namespace

QString Utils::getDiverName(const QString &name)
{
    return getDiverName(name, ShowDriverFullName);
}

QString Utils::getDiverName(const QString &name, bool showFullName)
{
    if (showFullName)
        return name.isNull() ? QStringLiteral("司机师傅") : name;
    if (name.isEmpty())
        return QStringLiteral("司机师傅");
    return name.left(1) + QStringLiteral("师傅");
}

QImage Utils::circleImage_withParam(const QImage &image, double param)
{
    QSizeF size = image.deviceIndependentSize();
    // No view shows a photo larger than the screen: a huge picture is cut at that size
    // instead of costing its own size again (and the ring keeps its width there).
    constexpr double kLargestSide = 640;
    if (size.width() > kLargestSide || size.height() > kLargestSide)
        size = size.scaled(kLargestSide, kLargestSide, Qt::KeepAspectRatio);
    const QSize canvasSize = size.toSize();
    if (canvasSize.isEmpty())
        return QImage();

    QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const QRectF circle(param, param, size.width() - 2 * param, size.height() - 2 * param);
    QPainterPath path;
    path.addEllipse(circle);
    painter.setClipPath(path);
    painter.drawImage(circle, image);

    // Still clipped: only the inner half of the 2-point ring shows.
    painter.setPen(QPen(Qt::white, 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    painter.end();
    return canvas;
}

QString Utils::getShareMessageModelWithInvitationCode(const QString &code)
{
    Q_UNUSED(code);
    const QString prefix = SharePrefix.at(UseServiceWording ? 1 : 0);
    return prefix + ServerBaseURL + QStringLiteral("html/") + OperatorCode + QStringLiteral("/md.html ");
}

bool Utils::isPureInt(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    const qsizetype digitsStart = i;
    // Digits beyond the 32-bit range still count: the scan clamps and goes on.
    while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'))
        ++i;
    if (i == digitsStart)
        return false;
    while (i < n && text.at(i).isSpace())
        ++i;
    return i == n;
}

QString Utils::getHtmlContentWithGetSync(const QString &url)
{
    // The text is taken as it stands; one that is no valid URL brings no reply.
    const QUrl requestUrl(url, QUrl::StrictMode);
    std::optional<QByteArray> data;
    if (requestUrl.isValid())
        data = UrlSession::sharedSession().sendSynchronousRequest(requestUrl, SyncRequestTimeoutMs);
    return loggedReply(data);
}

void Utils::getHtmlContentWithGet(const QObject *receiver, const QString &url,
                                  std::function<void(const QString &body)> handler)
{
    std::function<void(const QString &)> completion = onMainThread(receiver, std::move(handler));
    const QUrl requestUrl(url, QUrl::StrictMode);
    if (!requestUrl.isValid()) {
        completion(loggedReply(std::nullopt));
        return;
    }
    UrlSession::sharedSession().dataTaskWithURL(
        requestUrl,
        [completion = std::move(completion)](const std::optional<QByteArray> &data) { completion(loggedReply(data)); },
        SyncRequestTimeoutMs);
}

QString Utils::getHtmlContentWithPostSync_constantString(const QString &url, const QString &body)
{
    const QUrl requestUrl(url, QUrl::StrictMode);
    std::optional<QByteArray> data;
    if (requestUrl.isValid())
        data = UrlSession::sharedSession().sendSynchronousPost(requestUrl, body.toUtf8(), SyncRequestTimeoutMs);
    return loggedReply(data);
}

QDateTime Utils::getCurrentTimeLong()
{
    return Clock::now();
}

QString Utils::getTimeNow()
{
    const QString text = Clock::now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss:zzz"));
    SystemLog::log(lcUi(), text);
    return text;
}

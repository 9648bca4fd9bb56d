#include "service/InvitationView.h"

#include "config/FlatUI.h"
#include "config/Settings.h"
#include "service/InvitationCodeLabel.h"

#include "platform/foundation/SystemLog.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Image.h"
#include "service/ServiceLog.h"

namespace {
// "邀请码:" keeps the plain look; the blank and the code after it stand out.
constexpr int kLeadLength = 4;

// The card's picture fills the view; the bonus text and the code lie on its right half.
const QRectF kTextFrame(130, 40, 150, 80);
constexpr int kTextMaxLines = 5;
constexpr double kTextFontSize = 14;
const QRectF kCodeFrame(130, 120, 120, 30);
constexpr double kLeadFontSize = 15;
const QColor kLeadColor = Qt::black;
constexpr double kCodeFontSize = 18;

} // namespace

InvitationView::InvitationView(const QRectF &frame) : View(frame) {}

InvitationView::InvitationView(const QRectF &frame, const QString &code, int number) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    m_codeNumber = code;

    auto *picture = new ImageView(frame);
    picture->setImage(Image::imageNamed(QStringLiteral("invite.png")));
    addSubview(picture);

    m_textLabel = new Label(kTextFrame);
    m_textLabel->setNumberOfLines(kTextMaxLines);
    m_textLabel->setFont(Font::boldSystemFontOfSize(kTextFontSize));
    m_textLabel->setTextColor(FlatUI::customInvitationTextColor());
    m_textLabel->setText(shareText(number));
    addSubview(m_textLabel);

    // A customer without a code sees the line without one rather than a wait that never ends.
    const QString line = QStringLiteral("邀请码: %1").arg(code.isNull() ? QStringLiteral("") : code);
    SystemLog::log(lcService(), QStringLiteral("length = %1").arg(line.size()));
    m_codeLabel = new InvitationCodeLabel(kCodeFrame);
    m_codeLabel->setText(line, kLeadLength, {QString(), Font::systemFontOfSize(kLeadFontSize), kLeadColor},
                         {QString(), Font::boldSystemFontOfSize(kCodeFontSize), FlatUI::customInvitationCodeColor()});
    addSubview(m_codeLabel);
}

InvitationView::~InvitationView() = default;

QString InvitationView::shareText(int number)
{
    const QString slogan = UseServiceWording ? QStringLiteral("") : QStringLiteral("\t酒后不开车\n一份叮咛, 一份平安!");
    return QStringLiteral("%1将本卡分享给您的好友, 即可获取%2元优惠.").arg(slogan, QString::number(number));
}

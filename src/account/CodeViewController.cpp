/*
 * Shows, after the view loads, the QR image handed over through setCCodeImg as a framed, shadowed
 * 220-point square with a grey hint below. customAppear reads m_cCodeImg only once, from
 * viewDidLoad, so the image must be set before the view loads. A later setCCodeImg changes the
 * stored image but not the one shown.
 */
#include "account/CodeViewController.h"

#include "account/AccountLook.h"
#include "config/FlatUI.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/navigation/NavigationController.h"
#include "ui/BackBarItem.h"

namespace {

// The code's frame and its hint below share one grey.
const QColor kFrameGrey(0xAA, 0xAA, 0xAA);
// Used with a zero offset, so the shadow spreads evenly on every side of the square.
const QColor kShadowColor(0x99, 0x66, 0x33);

} // namespace

CodeViewController::CodeViewController()
{
    setTitle(QStringLiteral("支付二维码"));
}

CodeViewController::~CodeViewController() = default;

void CodeViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    BackBarItem::install(this, [this] { handleBackItem(); });
    customAppear();
}

void CodeViewController::customAppear()
{
    m_codeImageView = new ImageView(QRectF(50, 100, 220, 220));
    // The picture is read here, once; the white background shows behind it.
    m_codeImageView->setImage(Image(m_cCodeImg));
    m_codeImageView->setBackgroundColor(Qt::white);
    m_codeImageView->layer()->setCornerRadius(5);
    m_codeImageView->layer()->setBorderWidth(1);
    m_codeImageView->layer()->setBorderColor(kFrameGrey);
    m_codeImageView->layer()->setShadowColor(kShadowColor);
    // Zero offset with radius 5 gives a soft glow rather than a drop shadow.
    m_codeImageView->layer()->setShadowOffset(QSizeF(0, 0));
    m_codeImageView->layer()->setShadowOpacity(0.5);
    m_codeImageView->layer()->setShadowRadius(5);
    view()->addSubview(m_codeImageView);

    auto *hint = new Label(AccountLook::formRow(330));
    hint->setBackgroundColor(Qt::transparent);
    hint->setTextAlignment(TextAlignment::Center);
    hint->setTextColor(kFrameGrey);
    hint->setText(QStringLiteral("扫码结算时, 请出示该二维码"));
    view()->addSubview(hint);
}

void CodeViewController::handleBackItem()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

/*
 * Screen where the customer scores an order with stars, can add quick phrases and free text, and
 * submits the evaluation for m_orderID. viewDidLoad installs the bar items and then customAppear,
 * which builds the rating panel and the text view. The rating view reports each score to
 * ratingChanged, which sets the word beside the stars and, below 10, adds the phrase panel and
 * moves the text view under it. Submitting disables the button until the reply comes back. A taken
 * evaluation pops the screen, a failure leaves it up for another try, and an already-evaluated
 * order pops once its alert is closed; popping happens only while this screen is on top.
 */
#include "orders/EvaluateViewController.h"

#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "orders/OrdersLog.h"
#include "orders/OrdersReplies.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Animations.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/View.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "ui/BackBarItem.h"
#include "ui/RatingView.h"
#include "ui/UIPlaceHolderTextView.h"

#include <cmath>

namespace {

// White panels on the screen's background, 10 points in from either side.
struct Look
{
    static constexpr Qt::GlobalColor panelColour = Qt::white;
    static constexpr double panelTitleSize = 14;
    static constexpr QColor shortcutTitleColour{0xAA, 0xAA, 0xAA};
    static constexpr double scoreWordSize = 18;
    static constexpr Qt::GlobalColor scoreWordColour = Qt::red;
    static constexpr double textSize = 15;
    static constexpr QRectF ratingPanelFrame{10, 5, 300, 40};
    static constexpr QRectF shortcutPanelFrame{10, 50, 300, 80};
    // With the phrase panel shown, which spans y 50 to 130, the text view moves from y 60 to y
    // 140, leaving the same 10 point gap.
    static constexpr QRectF textFrame{10, 60, 300, 90};
    static constexpr QRectF textFrameBelowShortcuts{10, 140, 300, 90};
};

// The new panel belongs to the parent's view tree through addSubview, and callers keep the
// returned pointer only to add children.
View *addPanel(View *parent, const QRectF &frame)
{
    auto *panel = new View(frame);
    panel->setBackgroundColor(Look::panelColour);
    parent->addSubview(panel);
    return panel;
}

Label *addPanelTitle(View *panel, const QRectF &frame, const QString &text)
{
    auto *title = new Label(frame);
    title->setText(text);
    title->setFont(Font::boldSystemFontOfSize(Look::panelTitleSize));
    panel->addSubview(title);
    return title;
}

} // namespace

EvaluateViewController::EvaluateViewController(QObject *parent) : ViewController(parent)
{
    setTitle(QStringLiteral("点评"));
}

EvaluateViewController::~EvaluateViewController() = default;

QString EvaluateViewController::wordForScore(float score)
{
    if (!std::isfinite(score))
        return QString();
    const double whole = std::trunc(double(score));
    if (whole < 0 || whole > 10)
        return QString();
    switch (int(whole)) {
    case 0:
    case 1:
    case 2: return QStringLiteral("非常不满意");
    case 3:
    case 4: return QStringLiteral("不满意");
    case 5:
    case 6: return QStringLiteral("一般");
    case 7:
    case 8: return QStringLiteral("满意");
    default: return QStringLiteral("非常满意");
    }
}

QRectF EvaluateViewController::getPlaceHolderViewRect(bool withShortcuts)
{
    return withShortcuts ? Look::textFrameBelowShortcuts : Look::textFrame;
}

void EvaluateViewController::viewDidLoad()
{
    // customAppear runs last because it adds subviews to view() and relies on the bar items
    // already being installed.
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    setEdgesForExtendedLayout(RectEdge::None);
    BackBarItem::install(this, [this] { handleBackItem(); });
    auto *submit = new BarButtonItem(QStringLiteral("提交"), BarButtonItemStyle::Plain,
                                     [this](BarButtonItem *) { handleSubmitBtn(); });
    submit->setTintColor(Qt::white);
    navigationItem()->setRightBarButtonItem(submit);
    customAppear();
}

void EvaluateViewController::customAppear()
{
    View *panel = addPanel(view(), Look::ratingPanelFrame);
    addPanelTitle(panel, QRectF(5, 5, 60, 30), QStringLiteral("星级评分"));

    m_eRatingView = new RatingView(QRectF(80, 14, 100, 40));
    m_eRatingView->setImagesDeselected_partlySelected_fullSelected_andDelegate(
        QStringLiteral("s_star_k.png"), QStringLiteral("s_star_h.png"), QStringLiteral("s_star.png"), this);
    // Starts at full marks, which matches the word set below and the text frame without phrases.
    m_eRatingView->displayRating(10);
    panel->addSubview(m_eRatingView);

    m_eMsgLab = new Label(QRectF(180, 5, 120, 30));
    // Set by hand because the first score was reported before this label existed, and
    // ratingChanged then returned early.
    m_eMsgLab->setText(QStringLiteral("非常满意"));
    m_eMsgLab->setTextColor(Look::scoreWordColour);
    m_eMsgLab->setTextAlignment(TextAlignment::Center);
    m_eMsgLab->setFont(Font::boldSystemFontOfSize(Look::scoreWordSize));
    panel->addSubview(m_eMsgLab);

    // Must be filled before any phrase panel is built; each button's tag is its index in this
    // list.
    m_eMsgArr = {QStringLiteral("乱收费"), QStringLiteral("态度不好"), QStringLiteral("没穿工作服"),
                 QStringLiteral("开车技术不好")};
    addPlaceHolderView();
}

void EvaluateViewController::addPlaceHolderView()
{
    m_ePlaceHolderView = new UIPlaceHolderTextView(getPlaceHolderViewRect(false));
    m_ePlaceHolderView->setPlaceHolder(QStringLiteral("请输入你要评价的内容"));
    m_ePlaceHolderView->setBackgroundColor(Look::panelColour);
    m_ePlaceHolderView->setDelegate(this);
    m_ePlaceHolderView->setFont(Font::boldSystemFontOfSize(Look::textSize));
    view()->addSubview(m_ePlaceHolderView);
}

void EvaluateViewController::ratingChanged(float newRating)
{
    SystemLog::log(lcOrders(), QStringLiteral("New Rating = %1").arg(double(newRating), 0, 'f', 6));
    // The first score is shown while the stars are built, before the rest exists.
    if (!m_eMsgLab || !m_ePlaceHolderView)
        return;
    m_eMsgLab->setText(wordForScore(newRating));
    // At 10 stars the phrase panel goes and the text view moves back up. Below 10 the panel is
    // added if it is not already there, the text view moves under it, and the keyboard is
    // dismissed.
    if (newRating >= 10) {
        deleteShortcutInputView();
        m_ePlaceHolderView->setFrame(getPlaceHolderViewRect(false));
    } else {
        addShortcutInputView();
        m_ePlaceHolderView->setFrame(getPlaceHolderViewRect(true));
        m_ePlaceHolderView->resignFirstResponder();
    }
}

void EvaluateViewController::addShortcutInputView()
{
    // Repeated scores below 10 keep a single panel. At most 4 buttons are made, one for each frame
    // below.
    if (m_eShortcutView)
        return;
    m_eShortcutView = addPanel(view(), Look::shortcutPanelFrame);
    addPanelTitle(m_eShortcutView, QRectF(10, 0, 100, 20), QStringLiteral("快捷评价:"))
        ->setTextColor(Look::shortcutTitleColour);

    const QRectF frames[] = {QRectF(10, 20, 100, 25), QRectF(150, 20, 120, 25), QRectF(10, 50, 120, 25),
                             QRectF(150, 50, 140, 25)};
    for (int i = 0; i < m_eMsgArr.size() && i < 4; ++i) {
        auto *button = new Button(ButtonType::System, frames[i]);
        button->setTag(i);
        button->setTitle_forState(m_eMsgArr.at(i), ControlState::Normal);
        button->setTitleColor_forState(Qt::white, ControlState::Normal);
        button->setBackgroundColor(FlatUI::customShortcutBackgroungColor());
        button->addAction(ControlEvent::TouchUpInside,
                          [this](Control *sender) { handleShortcutBtn(static_cast<Button *>(sender)); });
        m_eShortcutView->addSubview(button);
    }
}

void EvaluateViewController::deleteShortcutInputView()
{
    if (!m_eShortcutView)
        return;
    // The member is cleared before the panel leaves the view tree, so later guards see no panel at
    // once; the panel itself is freed later from the event loop.
    View *panel = m_eShortcutView;
    m_eShortcutView = nullptr;
    panel->removeFromSuperview();
    panel->deleteLater();
}

void EvaluateViewController::handleShortcutBtn(Button *sender)
{
    // A tag outside the list yields an empty phrase. Phrases join with "、", so "乱收费" followed by
    // "态度不好" gives "乱收费、态度不好".
    const QString phrase = m_eMsgArr.value(sender->tag());
    const QString text = m_ePlaceHolderView->text();
    m_ePlaceHolderView->setText(text.isEmpty() ? phrase : QStringLiteral("%1、%2").arg(text, phrase));
}

void EvaluateViewController::textViewDidBeginEditing(TextView *)
{
    // Lifts only while the phrase panel is shown, and saves the frame only once, so a second begin
    // cannot overwrite the saved frame with the lifted one.
    if (!m_eShortcutView || m_frameBeforeTyping)
        return;
    // Lifts the text view out of the keyboard's way while the phrases push it down.
    m_frameBeforeTyping = view()->frame();
    Animations::beginAnimations_context(QStringLiteral("move"));
    Animations::setAnimationCurve(Animations::EaseInOut);
    Animations::setAnimationDuration(0.4);
    view()->setFrame(view()->bounds());
    Animations::commitAnimations();
}

void EvaluateViewController::textViewDidEndEditing(TextView *)
{
    if (!m_frameBeforeTyping)
        return;
    // The saved frame is cleared so that the next editing session can save a fresh one.
    const QRectF frame = *m_frameBeforeTyping;
    m_frameBeforeTyping.reset();
    Animations::beginAnimations_context(QStringLiteral("move"));
    Animations::setAnimationCurve(Animations::EaseInOut);
    Animations::setAnimationDuration(0.4);
    view()->setFrame(frame);
    Animations::commitAnimations();
}

void EvaluateViewController::setSubmitting(bool on)
{
    // The flag blocks a second submission in handleSubmitBtn, and the disabled bar button shows
    // the customer that sending is under way.
    m_submitting = on;
    if (BarButtonItem *submit = navigationItem()->rightBarButtonItem())
        submit->setEnabled(!on);
}

void EvaluateViewController::handleSubmitBtn()
{
    if (m_submitting)
        return;
    SystemLog::log(lcOrders(), QStringLiteral("点击提交评价"));
    view()->endEditing(true);
    // With no text typed, the score word is sent instead: 6 stars and an empty text view send
    // "一般".
    QString content = m_ePlaceHolderView->text();
    if (content.isEmpty())
        content = m_eMsgLab->text();
    DriverAPI &api = DriverAPI::sharedInstance();
    const QString url = HtmlObject::newGenerateEvaluateOrderWithVer_orderID_content_score_tel_protocol(
        ClientVersion, m_orderID, content, m_eRatingView->rating(), api.dClientTel(), api.dProcotol());
    SystemLog::log(lcOrders(), QStringLiteral("订单评价 url = %1").arg(url));
    setSubmitting(true);
    api.fetchDictionary(this, url, [this](const std::optional<QJsonDocument> &reply) {
        SystemLog::log(lcOrders(), QStringLiteral("订单评价 dics = %1").arg(Json::describe(reply)));
        handleEvaluateReply(reply);
    });
}

void EvaluateViewController::handleEvaluateReply(const std::optional<QJsonDocument> &reply)
{
    // Cleared before any outcome is handled, so the customer can submit again after a failure.
    setSubmitting(false);
    switch (OrdersReplies::evaluation(reply)) {
    case OrdersReplies::Evaluation::Taken: handleBackItem(); return;
    case OrdersReplies::Evaluation::NoReply:
        // Nothing reached the server, or nothing came back: the customer may try again.
        showAlert(QStringLiteral("温馨提醒：评价提交失败，请稍后再试。"), SubmitFailedAlertTag);
        return;
    case OrdersReplies::Evaluation::AlreadyEvaluated:
        showAlert(QStringLiteral("温馨提醒：抱歉！每条订单只能评价一次！"), OnceOnlyAlertTag);
        return;
    }
}

void EvaluateViewController::showAlert(const QString &title, int tag)
{
    auto *alert = new AlertView(title, QString(), this, QStringLiteral("确定"));
    // The tag tells the alerts apart in the single delegate method below.
    alert->setTag(tag);
    alert->show();
}

void EvaluateViewController::alertView_clickedButtonAtIndex(AlertView *alertView, int)
{
    // Any button on the once-only alert leaves the screen, while the failure alert only closes, so
    // the customer can try again.
    if (alertView->tag() == OnceOnlyAlertTag)
        handleBackItem();
}

void EvaluateViewController::handleBackItem()
{
    NavigationController *nav = navigationController();
    // A late reply must not pop a screen that the customer has opened on top of this one.
    if (nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
}

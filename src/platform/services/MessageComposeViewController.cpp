/*
 * Builds the compose screen as the root of its own navigation stack and drives one send. The
 * constructor lays out a recipients row and a body view sized to the main screen. body and
 * recipients read from those views while they exist and fall back to stored copies. Send checks
 * the recipients with phoneNumbers and the body, locks both bar buttons, shows a progress display
 * and hands the numbers to the SmsSender. The sender's answer, or a cancel, goes through finish,
 * which reports once to the delegate or dismisses the screen.
 */
#include "platform/services/MessageComposeViewController.h"

#include "platform/foundation/SystemLog.h"
#include "platform/services/SmsSender.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/core/View.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/dialogs/ProgressHUD.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"

#include <QRegularExpression>

namespace {

// Height taken off the screen for the status and navigation bars; the body view gets what is left
// below the recipients row.
constexpr double kBarsHeight = 64;
constexpr double kRecipientsRowHeight = 44;

// A one-button alert with only a title; every input problem found before sending is shown this
// way.
void tellCustomer(const QString &title)
{
    (new AlertView(title, QString(), nullptr, QStringLiteral("确定")))->show();
}

} // namespace

MessageComposeViewController::MessageComposeViewController(std::shared_ptr<SmsSender> sender)
    : NavigationController(new ViewController()), m_sender(sender ? std::move(sender) : SmsSender::defaultSender())
{
    // The root controller created in the initializer list; the screen's views are added to its
    // view.
    m_screen = topViewController();
    m_screen->setTitle(QStringLiteral("新信息"));
    m_screen->setEdgesForExtendedLayout(RectEdge::None);

    m_cancel = new BarButtonItem(QStringLiteral("取消"), BarButtonItemStyle::Plain,
                                 [this](BarButtonItem *) { handleCancel(); });
    m_send =
        new BarButtonItem(QStringLiteral("发送"), BarButtonItemStyle::Done, [this](BarButtonItem *) { handleSend(); });
    m_screen->navigationItem()->setLeftBarButtonItem(m_cancel);
    m_screen->navigationItem()->setRightBarButtonItem(m_send);

    const double width = Screen::mainScreen().bounds().width();
    const double height = Screen::mainScreen().bounds().height() - kBarsHeight;
    const MessageComposeStyle &st = Style::standard().messageCompose;
    View *root = m_screen->view();
    root->setBackgroundColor(st.background);

    auto *to = new Label(QRectF(10, 0, 60, kRecipientsRowHeight));
    to->setText(QStringLiteral("收件人:"));
    to->setFont(Font::systemFontOfSize(st.recipientsFontSize));
    to->setTextColor(st.recipientsLabelColor);
    root->addSubview(to);

    m_recipientsField = new TextField(QRectF(70, 7, width - 80, 30));
    m_recipientsField->setFont(Font::systemFontOfSize(st.recipientsFontSize));
    m_recipientsField->setKeyboardType(KeyboardType::PhonePad);
    m_recipientsField->setPlaceholder(QStringLiteral("手机号码，多个用逗号隔开"));
    m_recipientsField->setText(m_recipients.join(QStringLiteral(", ")));
    root->addSubview(m_recipientsField);

    auto *line = new View(QRectF(0, kRecipientsRowHeight, width, 0.5));
    line->setBackgroundColor(st.separatorColor);
    root->addSubview(line);

    // Example: on a 320 by 568 screen, height is 504, and the body view starts at y 50, 310 wide
    // and 504 - 44 - 16 = 444 tall.
    m_bodyView = new TextView(QRectF(5, kRecipientsRowHeight + 6, width - 10, height - kRecipientsRowHeight - 16));
    m_bodyView->setFont(Font::systemFontOfSize(st.bodyFontSize));
    root->addSubview(m_bodyView);
}

MessageComposeViewController::~MessageComposeViewController() = default;

bool MessageComposeViewController::canSendText()
{
    return SmsSender::defaultSender()->canSendText();
}

QString MessageComposeViewController::body() const
{
    // The QPointer turns null once the view is deleted; the text last given to setBody is returned
    // then.
    return m_bodyView ? m_bodyView->text() : m_body;
}

void MessageComposeViewController::setBody(const QString &body)
{
    m_body = body;
    if (m_bodyView)
        m_bodyView->setText(body);
}

QStringList MessageComposeViewController::recipients() const
{
    if (!m_recipientsField)
        return m_recipients;
    QStringList out;
    // Looser than phoneNumbers: entries are only trimmed and not checked, so "12a, 34" gives "12a"
    // and "34". Empty pieces between separators are dropped by the test below.
    for (const QString &part : m_recipientsField->text().split(QRegularExpression(QStringLiteral("[,;，；\\n]+"))))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

void MessageComposeViewController::setRecipients(const QStringList &recipients)
{
    m_recipients = recipients;
    if (m_recipientsField)
        m_recipientsField->setText(recipients.join(QStringLiteral(", ")));
}

TextField *MessageComposeViewController::recipientsField()
{
    return m_recipientsField;
}

TextView *MessageComposeViewController::bodyView()
{
    return m_bodyView;
}

std::optional<QStringList> MessageComposeViewController::phoneNumbers(const QString &text, QString *badEntry)
{
    static const QRegularExpression separators(QStringLiteral("[,;，；\\n]+"));
    // Taken out from inside an entry: whitespace, dashes, and ASCII or full-width parentheses.
    static const QRegularExpression filler(QStringLiteral("[\\s\\-()（）]"));
    static const QRegularExpression number(QStringLiteral("^\\+?[0-9]{3,20}$"));
    QStringList out;
    for (const QString &part : text.split(separators, Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        if (entry.isEmpty())
            continue;
        QString digits = entry;
        // Example: "(010) 555-1234" becomes "0105551234" and matches; "+86 12" becomes "+8612" and
        // passes; "12" has only two digits and is refused.
        digits.remove(filler);
        if (!number.match(digits).hasMatch()) {
            if (badEntry)
                *badEntry = entry;
            // One bad entry refuses the whole text; the numbers collected before it are dropped.
            return std::nullopt;
        }
        out.append(digits);
    }
    // A text that is empty or has only separators gives an empty list, which handleSend tells
    // apart from an invalid one.
    return out;
}

void MessageComposeViewController::handleCancel()
{
    // While a send is under way its result is still to come, so cancel is ignored.
    if (m_sending)
        return;
    finish(MessageComposeResult::Cancelled);
}

void MessageComposeViewController::handleSend()
{
    // m_finished blocks any send after finish has reported.
    if (m_sending || m_finished)
        return;
    QString bad;
    const std::optional<QStringList> numbers =
        phoneNumbers(m_recipientsField ? m_recipientsField->text() : QString(), &bad);
    if (!numbers) {
        tellCustomer(QStringLiteral("收件人号码无效：%1").arg(bad));
        return;
    }
    if (numbers->isEmpty()) {
        tellCustomer(QStringLiteral("请输入收件人"));
        return;
    }
    const QString text = body();
    if (text.trimmed().isEmpty()) {
        tellCustomer(QStringLiteral("请输入短信内容"));
        return;
    }

    // From here both buttons stay locked; only the sender's callback clears m_sending.
    m_sending = true;
    m_send->setEnabled(false);
    m_cancel->setEnabled(false);
    view()->endEditing(true);
    ProgressHUD::showWithStatus(QStringLiteral("正在发送..."));
    // The callback may run after the controller is deleted. The QPointer is null then, and only
    // the progress display is updated.
    QPointer<MessageComposeViewController> self(this);
    m_sender->sendText(*numbers, text, [self](bool sent) {
        if (sent)
            ProgressHUD::dismiss();
        else
            ProgressHUD::showErrorWithStatus(QStringLiteral("发送失败"));
        if (!self)
            return;
        self->m_sending = false;
        self->finish(sent ? MessageComposeResult::Sent : MessageComposeResult::Failed);
    });
}

void MessageComposeViewController::finish(MessageComposeResult result)
{
    // A second result is dropped; for example, a cancel after a failed send reports nothing more.
    if (m_finished)
        return;
    m_finished = true;
    // When no delegate is set, get() gives null, and the screen dismisses itself.
    if (MessageComposeViewControllerDelegate *d = m_delegate.get())
        d->messageComposeViewController_didFinishWithResult(this, result);
    else
        dismissViewControllerAnimated_completion(true);
}

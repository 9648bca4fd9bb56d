// The text-message composer: a modal screen with the recipients, the body and the two
// bar buttons "取消" and "发送". Whoever presents it becomes its delegate and hears how
// it ended (cancelled, sent, failed); the delegate dismisses it. Without a delegate it
// dismisses itself.
//
// It sends only through an SmsSender; canSendText() says beforehand whether one can
// send at all, and a screen checks it before it offers the composer.
#pragma once

#include "platform/ui/core/WeakDelegate.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"

#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

class BarButtonItem;
class MessageComposeViewController;
class SmsSender;

enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

class MessageComposeViewControllerDelegate
{
public:
    virtual ~MessageComposeViewControllerDelegate() = default;
    virtual void messageComposeViewController_didFinishWithResult(MessageComposeViewController *controller,
                                                                  MessageComposeResult result) = 0;
};

class MessageComposeViewController : public NavigationController
{
    Q_OBJECT
public:
    // sender: nullptr takes SmsSender::defaultSender().
    explicit MessageComposeViewController(std::shared_ptr<SmsSender> sender = nullptr);
    ~MessageComposeViewController() override;

    // Whether the default sender can send a text now.
    static bool canSendText();

    QString body() const;
    void setBody(const QString &body);
    // What the customer sees in the recipients field, joined by ", ".
    QStringList recipients() const;
    void setRecipients(const QStringList &recipients);

    MessageComposeViewControllerDelegate *messageComposeDelegate() const { return m_delegate.get(); }
    void setMessageComposeDelegate(MessageComposeViewControllerDelegate *d) { m_delegate = d; }

    // The parts of the compose screen (made with the screen's view).
    TextField *recipientsField();
    TextView *bodyView();
    BarButtonItem *sendItem() const { return m_send; }
    BarButtonItem *cancelItem() const { return m_cancel; }
    bool isSending() const { return m_sending; }

    // The numbers of a recipients text: split at commas, semicolons and line ends, with
    // blanks, dashes and brackets taken out; nullopt names the first entry that is no
    // phone number (3 to 20 digits, an optional leading "+").
    static std::optional<QStringList> phoneNumbers(const QString &text, QString *badEntry = nullptr);

private:
    void handleCancel();
    void handleSend();
    void finish(MessageComposeResult result);

    std::shared_ptr<SmsSender> m_sender;
    WeakDelegate<MessageComposeViewControllerDelegate> m_delegate;
    QPointer<ViewController> m_screen;
    QPointer<TextField> m_recipientsField;
    QPointer<TextView> m_bodyView;
    BarButtonItem *m_send = nullptr;
    BarButtonItem *m_cancel = nullptr;
    QString m_body;
    QStringList m_recipients;
    bool m_sending = false;
    bool m_finished = false;
};

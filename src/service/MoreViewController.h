// The More tab's root: the menu of the account and service screens. Whether it offers
// the invitation row is asked of the server each time the menu is built or shown again;
// the menu shows at once and takes the invitation row when the answer comes.
#pragma once

#include "platform/services/MessageComposeViewController.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/navigation/ViewController.h"

#include <QPointer>
#include <QStringList>

class MoreViewController : public ViewController,
                           public TableViewDataSource,
                           public TableViewDelegate,
                           public ShareSheetDelegate,
                           public AlertViewDelegate,
                           public MessageComposeViewControllerDelegate
{
    Q_OBJECT
public:
    explicit MoreViewController(QObject *parent = nullptr);
    ~MoreViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void customAppear(bool build);
    // Asks for the customer's invitation code; the answer updates the menu later.
    void getServerConstants();
    void displaySMSComposerSheet();
    void customEnterHtmlVCWithTitle_andUrl(const QString &title, const QString &url);

    int tableView_numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    double tableView_heightForHeaderInSection(TableView *tableView, int section) override;
    double tableView_heightForFooterInSection(TableView *tableView, int section) override;
    void tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void shareSheet_clickedButtonAtIndex(ShareSheet *sheet, int buttonIndex) override;
    void messageComposeViewController_didFinishWithResult(MessageComposeViewController *controller,
                                                          MessageComposeResult result) override;

    TableView *mTableView() const { return m_tableView; }
    QStringList mArray() const { return m_array; }
    QStringList mImgArray() const { return m_imgArray; }
    bool mInvitation() const { return m_invitation; }
    QString mInvitationCode() const { return m_invitationCode; }
    int mInvitationMoney() const { return m_invitationMoney; }
    // An invitation-code question is on its way.
    bool isAskingForInvitationCode() const { return m_invitationAsked != m_invitationAnswered; }

private:
    void rebuildMenu();
    void forgetInvitation();
    void handleInvitationReply(const QString &body, quint64 asked, const QString &tel, const QString &token);
    void showShareSheet();
    QString shareText() const;

    QPointer<TableView> m_tableView;
    QStringList m_array;
    QStringList m_imgArray;
    bool m_invitation = false;
    QString m_invitationCode;
    int m_invitationMoney = 0;
    // Whose invitation the fields hold: the phone and token of the session they were
    // asked for.
    QString m_invitationTel;
    QString m_invitationToken;
    // Only the latest question's answer counts.
    quint64 m_invitationAsked = 0;
    quint64 m_invitationAnswered = 0;
    bool m_isInitFinishTag = true;
};

// "意见反馈": the customer writes a remark and sends it; below, a signed-in customer
// sees the remarks sent before, each with its state and the operator's answer.
#pragma once

#include "ui/ProgressMessages.h"
#include "ui/UIPlaceHolderTextView.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/navigation/ViewController.h"

#include <QJsonArray>
#include <QPointer>

class OpinionViewController : public ViewController,
                              public TableViewDataSource,
                              public TableViewDelegate,
                              public ProgressMessages
{
    Q_OBJECT
public:
    explicit OpinionViewController(QObject *parent = nullptr);
    ~OpinionViewController() override;

    void viewDidLoad() override;
    void handleBackItem();
    void customAppear();
    void handleSubmitBtn();
    void downloadListOpinions();

    // The sender's name: the live session's, else the stored record's, else "".
    static QString senderName();

    int tableView_numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QString tableView_titleForHeaderInSection(TableView *tableView, int section) override;
    double tableView_heightForHeaderInSection(TableView *tableView, int section) override;
    double tableView_heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    TableView *oTableView() const { return m_tableView; }
    UIPlaceHolderTextView *oPlaceholderText() const { return m_placeholderText; }
    Button *submitButton() const { return m_submitButton; }
    QJsonArray arr() const { return m_arr; }

private:
    QPointer<TableView> m_tableView;
    QPointer<UIPlaceHolderTextView> m_placeholderText;
    QPointer<Button> m_submitButton;
    QJsonArray m_arr;
};

// "消费详情": one past order as the order server details it, eight titled rows and the
// customer's evaluation, fetched once when the view loads.
#pragma once

#include "platform/ui/lists/TableView.h"
#include "platform/ui/navigation/ViewController.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <optional>

class ListDetailViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    enum Tag { EvaluationTag = 601, EvaluationTimeTag = 602 };

    explicit ListDetailViewController(QObject *parent = nullptr);
    ~ListDetailViewController() override;

    QString orderID() const { return m_orderID; }
    void setOrderID(const QString &orderID) { m_orderID = orderID; }
    // Empty until the reply; none after a request without one.
    std::optional<QJsonObject> cOrderInfoDic() const { return m_cOrderInfoDic; }
    TableView *lTableView() const { return m_lTableView; }

    void viewDidLoad() override;
    void customAppear();
    void handleBackItem();
    void customReloadListTableView();

    // The reply keys of the eight detail rows, in row order.
    static QStringList detailKeys();
    // The date part of an evaluation time; empty when missing or shorter than 8.
    static QString evaluationDate(const QString &evaluationTime);

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableView_numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    double tableView_heightForHeaderInSection(TableView *tableView, int section) override;
    double tableView_heightForFooterInSection(TableView *tableView, int section) override;
    void tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    TableView *m_lTableView = nullptr;
    QStringList m_lArray;
    QString m_orderID;
    std::optional<QJsonObject> m_cOrderInfoDic = QJsonObject();
};

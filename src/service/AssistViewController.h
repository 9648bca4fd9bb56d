// "使用帮助": four questions as section headers; a tap on one opens or closes its answer.
#pragma once

#include "service/AssistInfo.h"
#include "service/MenuScreen.h"
#include "service/SectionHeaderViewProtocol.h"

#include <QList>
#include <QPointer>
#include <QStringList>

// Answers the table's questions about sections, rows, heights and headers from m_assistInfoArr,
// and hears the AssistView headers' taps through SectionHeaderViewProtocol.
class AssistViewController : public MenuScreen, public SectionHeaderViewProtocol
{
    Q_OBJECT
public:
    explicit AssistViewController(QObject *parent = nullptr);
    ~AssistViewController() override;

    void customAppear() override;

    // Answer rows grow by 30 points for every 20 UTF-16 code units of the answer.
    static double rowHeightForAnswer(const QString &answer);

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableView_numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    double tableView_heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    double tableView_heightForHeaderInSection(TableView *tableView, int section) override;
    double tableView_heightForFooterInSection(TableView *tableView, int section) override;
    View *tableView_viewForHeaderInSection(TableView *tableView, int section) override;

    void sectionHeaderView_sectionOpened(AssistView *sectionHeaderView, qint64 section) override;
    void sectionHeaderView_sectionClosed(AssistView *sectionHeaderView, qint64 section) override;

    // Read-only access to the entries, open states included, in section order.
    const QList<AssistInfo> &aAssistInfoArr() const { return m_assistInfoArr; }

private:
    // Flips one section's open state and reloads the table; a section outside the list is ignored.
    void toggle(qint64 section);

    // Both filled in customAppear and paired by index: the answer to m_titleArr[i] is
    // m_contentArr[i].
    QStringList m_titleArr;
    QStringList m_contentArr;
    QList<AssistInfo> m_assistInfoArr;
};

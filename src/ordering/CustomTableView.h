// The list mode of the first tab: the drivers of the last nearby-driver reply, one row
// each. It holds no data of its own; the map tab hands it the map's list.
#pragma once

#include "model/DriverInfo.h"
#include "ordering/CustomMapAndTableProtocol.h"
#include "platform/ui/core/View.h"
#include "platform/ui/lists/TableView.h"

#include <QList>

#include <optional>

class CustomTableView : public View, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    explicit CustomTableView(const QRectF &frame);
    ~CustomTableView() override;

    void customReloadTableView();

    // None until the map tab first sets it.
    std::optional<QList<DriverInfo>> cMutInfoArr() const { return m_cMutInfoArr; }
    void setCMutInfoArr(const std::optional<QList<DriverInfo>> &list) { m_cMutInfoArr = list; }
    CustomMapAndTableProtocol *cDelegate() const { return m_cDelegate; }
    void setCDelegate(CustomMapAndTableProtocol *delegate) { m_cDelegate = delegate; }
    TableView *cTableView() const { return m_cTableView; }

    int tableView_numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    double tableView_heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    enum Tag {
        PhotoTag = 601,
        NameTag = 602,
        StatusTag = 603,
        DistanceTag = 604,
        JobsTag = 605,
        ExperienceTag = 606,
        StarsTag = 607
    };

private:
    TableView *m_cTableView = nullptr;
    std::optional<QList<DriverInfo>> m_cMutInfoArr;
    CustomMapAndTableProtocol *m_cDelegate = nullptr;
};

// What the table keeps between its layout, its data and its touches: the files of the
// table share it, nothing else sees it.
#pragma once

#include "platform/ui/lists/IndexPath.h"
#include "platform/ui/lists/TableGeometry.h"
#include "platform/ui/lists/TableView.h"

#include <QHash>
#include <QMap>
#include <QPointer>

struct TableView::Private
{
    // What the data source and delegate gave for a section besides its heights.
    struct Section
    {
        QString headerTitle, footerTitle;
        QPointer<View> headerView, footerView;
    };
    QList<Section> sections;
    TableGeometry geometry;
    QMap<IndexPath, TableViewCell *> visible;
    QHash<QString, QList<TableViewCell *>> reuse;
    bool layoutValid = false;

    // The touch in progress. A press on a row may become a tap (select), a leftward
    // swipe (delete button) or a scroll; a press on a control in a cell is the
    // control's; a press while the delete button shows only puts it away.
    enum class Touch { Idle, OnRow, OnControl, Swiping, DismissingDelete };
    Touch touch = Touch::Idle;
    QPointF pressGlobal;
    IndexPath pressPath;
    const QEvent *lastEvent = nullptr;
    quint64 lastStamp = 0;
    int lastType = 0;

    IndexPath deletePath;
    int updatesDepth = 0;
};

/*
 * Builds the help screen: customAppear pairs each question with the answer at the same index into
 * m_assistInfoArr, all closed, and the table reads only that list. Each section is a question
 * header with at most one row, present only while its entry is open. A tap on a header calls back
 * here; toggle flips the entry and reloads the table, which then asks again for row counts,
 * heights and headers.
 */
#include "service/AssistViewController.h"

#include "config/FlatUI.h"
#include "service/AssistView.h"
#include "service/MenuScreen.h"

#include "platform/foundation/SystemLog.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/lists/TableViewCell.h"
#include "service/ServiceLog.h"

namespace {

const QString kCellId = QStringLiteral("MoreAboutAssistCell");
// The question headers span the screen; an answer is bold, at most ten lines.
constexpr double kHeaderWidth = 320;
constexpr double kHeaderHeight = 40;
constexpr double kAnswerFontSize = 16;
constexpr int kAnswerMaxLines = 10;

} // namespace

AssistViewController::AssistViewController(QObject *parent) : MenuScreen(parent)
{
    setTitle(QStringLiteral("使用帮助"));
}

AssistViewController::~AssistViewController() = default;

void AssistViewController::customAppear()
{
    m_titleArr = {QStringLiteral("怎么使用app?"), QStringLiteral("怎么下单?"), QStringLiteral("怎么查看我的订单?"),
                  QStringLiteral("怎么点评订单?")};
    // Needs at least as many entries as m_titleArr, since the loop below reads both lists at the
    // same index.
    m_contentArr = {
        QStringLiteral("打开app,默认进入地图界面,显示司机信息"),
        QStringLiteral("方式一:呼叫客服热线,直接电话下单.\n方式二:查看司机信息,点击一键预约,直接预约指定司机.\n"
                       "方式三:登录之后,点击下单模块,提交订单,即可下单"),
        QStringLiteral("进入app,登录成功,点击订单,即可显示我的当前订单和历史订单"),
        QStringLiteral("订单界面,点击导航栏历史订单,显示所有历史订单信息,点击右边点评按钮,即可进入点评界面"),
    };
    // Cleared first so a later appearance starts again from four closed entries instead of
    // appending four more.
    m_assistInfoArr.clear();
    for (int i = 0; i < m_titleArr.size(); ++i) {
        AssistInfo info;
        info.setATitleStr(m_titleArr.at(i));
        info.setAContentStr(m_contentArr.at(i));
        info.setAIsOpened(false);
        m_assistInfoArr.append(info);
    }

    m_tableView = addTable(this, this, this);
    m_tableView->setSeparatorColor(Qt::transparent);
}

double AssistViewController::rowHeightForAnswer(const QString &answer)
{
    // The division is on integers before scaling: an answer of 45 units gives 45 / 20 = 2, so 2 *
    // 30 + 30 = 90 points; any answer under 20 units, an empty one included, gets 30.
    return double(answer.size() / 20) * 30 + 30;
}

int AssistViewController::numberOfSectionsInTableView(TableView *)
{
    return m_assistInfoArr.size();
}

int AssistViewController::tableView_numberOfRowsInSection(TableView *, int section)
{
    // Sections outside the list get no rows instead of reading past its end.
    if (section < 0 || section >= m_assistInfoArr.size())
        return 0;
    return m_assistInfoArr.at(section).aIsOpened() ? 1 : 0;
}

double AssistViewController::tableView_heightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // value() yields an empty entry for an unknown section, whose height falls to the 30-point
    // minimum.
    const QString answer = m_assistInfoArr.value(indexPath.section()).aContentStr();
    SystemLog::log(lcService(), QStringLiteral("length = %1").arg(answer.size()));
    return rowHeightForAnswer(answer);
}

double AssistViewController::tableView_heightForHeaderInSection(TableView *, int)
{
    return kHeaderHeight;
}

double AssistViewController::tableView_heightForFooterInSection(TableView *, int)
{
    return 1;
}

View *AssistViewController::tableView_viewForHeaderInSection(TableView *, int section)
{
    const AssistInfo info = m_assistInfoArr.value(section);
    // A new header on every call, built from the stored open state, so its arrow starts out
    // matching the list.
    return new AssistView(QRectF(0, 0, kHeaderWidth, kHeaderHeight), info.aTitleStr(), section, info.aIsOpened(), this);
}

TableViewCell *AssistViewController::tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCellId);
    if (!cell)
        cell = new TableViewCell(TableViewCellStyle::Default, kCellId);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    // The answer is looked up by section, not row, since each section holds at most one row.
    cell->textLabel()->setText(m_assistInfoArr.value(indexPath.section()).aContentStr());
    cell->textLabel()->setFont(Font::boldSystemFontOfSize(kAnswerFontSize));
    cell->textLabel()->setNumberOfLines(kAnswerMaxLines);
    cell->contentView()->setBackgroundColor(FlatUI::customBackgroundColor());
    return cell;
}

void AssistViewController::toggle(qint64 section)
{
    if (section < 0 || section >= m_assistInfoArr.size())
        return;
    // A reference, so the flip changes the stored entry and not a copy.
    AssistInfo &info = m_assistInfoArr[section];
    info.setAIsOpened(!info.aIsOpened());
    // Skipped while no table has been made; the list still changes.
    if (m_tableView)
        m_tableView->reloadData();
}

void AssistViewController::sectionHeaderView_sectionOpened(AssistView *, qint64 section)
{
    // Opened and closed both flip the entry, so the stored state follows the number of taps, not
    // which callback arrived.
    toggle(section);
}

void AssistViewController::sectionHeaderView_sectionClosed(AssistView *, qint64 section)
{
    toggle(section);
}

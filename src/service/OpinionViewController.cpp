/*
 * Shows a feedback form, a placeholder text view and a submit button, above a grouped table of the
 * customer's earlier remarks. viewDidLoad builds the views through customAppear, and for a
 * signed-in customer downloadListOpinions fetches the list into m_arr and reloads the table. A
 * row's geometry comes from layoutRow, which both tableView_heightForRowAtIndexPath and
 * OpinionCell::layoutSubviews call on the same entry, so each row's height agrees with where its
 * labels are placed. handleSubmitBtn sends the text and, once the server accepts it, pops the
 * screen if the screen still exists.
 */
#include "service/OpinionViewController.h"

#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "net/RunTimeShare.h"
#include "ui/BackBarItem.h"
#include "ui/UIPlaceHolderTextView.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "service/ServiceLog.h"
#include "service/ServiceReplies.h"

#include <QFontMetricsF>
#include <cmath>

namespace {

const QString kCellId = QStringLiteral("MoreOpinionCell");
// Both tags let the cell's two extra labels be found again in layoutSubviews and when the cell is
// reused.
constexpr int kContentTag = 401;
constexpr int kDateTag = 402;
const QColor kOrange(255, 127, 0);
// The frames are laid out for a 320-point width: the entry runs from 10 to 90, the submit button
// from 100 to 140, and the list starts below at kListTop.
const QRectF kEntryFrame(10, 10, 300, 80);
constexpr double kEntryFontSize = 17;
const QRectF kSubmitFrame(10, 100, 300, 40);
// The list of earlier remarks below the form, on white.
constexpr double kListTop = 160;
const QColor kListColor = Qt::white;
// A row: the state, the remark and the answer in one bold size, the date smaller; the
// state green while only submitted, red otherwise.
constexpr double kTextFontSize = 14;
constexpr double kDateFontSize = 12;
const QColor kSubmittedColor = Qt::green;
const QColor kAnsweredColor = Qt::red;

// Where an entry's texts go in a row of the given width: the state and the date on the
// first line, the remark and the operator's answer below, each wrapped over as many lines
// as it needs, so the row is as tall as its texts and no text covers another.
struct OpinionRow
{
    // All four frames are in the row's own coordinates.
    QRectF status, date, content, answer;
    double height = 0;
};

QString answerText(const QJsonObject &entry)
{
    // A missing or empty response shows the placeholder text, so the answer label is never empty;
    // the layout and the cell both call this function, so the measured text is the shown text.
    const QString response = Json::text(entry, QStringLiteral("response"));
    return response.isEmpty() ? QStringLiteral("暂无反馈意见") : QStringLiteral("反馈意见：%1").arg(response);
}

// Counted as the label breaks its lines when it draws, so the height always holds them.
double wrappedHeight(const QString &text, const QFont &font, double width)
{
    // Empty text takes no height, and layoutRow then leaves out the gap below the content.
    if (text.isEmpty())
        return 0;
    Label measure;
    measure.setFont(font);
    measure.setNumberOfLines(0);
    measure.setText(text);
    // The frame is tall enough that only the width forces line breaks.
    measure.setFrame(QRectF(0, 0, width, 1e6));
    // For example, a displayed text with two breaks counts 3 lines; at a line spacing of 17 that
    // is 51.
    const int lines = int(measure.displayedText().count(QLatin1Char('\n'))) + 1;
    return std::ceil(lines * QFontMetricsF(measure.font()).lineSpacing());
}

OpinionRow layoutRow(const QJsonObject &entry, double width)
{
    constexpr double margin = 15, top = 8, gap = 4;
    // Clamped so that a row narrower than both margins gets zero-width texts instead of negative
    // ones.
    const double textWidth = qMax(0.0, width - 2 * margin);
    OpinionRow row;
    Label date;
    date.setFont(Font::systemFontOfSize(kDateFontSize));
    date.setText(Json::text(entry, QStringLiteral("createdate")));
    const QSizeF dateSize = date.sizeThatFits(QSizeF());
    // The date keeps its natural width up to half the text width and sits against the right
    // margin.
    const double dateWidth = qMin(dateSize.width(), textWidth / 2);
    row.date = QRectF(width - margin - dateWidth, top, dateWidth, dateSize.height());
    const QFont bold = Font::boldSystemFontOfSize(kTextFontSize);
    const double statusHeight = QFontMetricsF(bold).height();
    // The state fills the line from the left margin up to 8 points before the date.
    row.status = QRectF(margin, top, qMax(0.0, row.date.left() - 8 - margin), statusHeight);
    // For example, at width 320 with a 100-wide date, the date starts at 205 and the state is 182
    // wide; with a state 17 high, the content starts at 8 + 17 + 4 = 29.
    const double contentTop = qMax(row.status.bottom(), row.date.bottom()) + gap;
    row.content = QRectF(margin, contentTop, textWidth,
                         wrappedHeight(Json::text(entry, QStringLiteral("content")), bold, textWidth));
    // Continuing the example, a content 34 high puts the answer at 29 + 34 + 4 = 67; an empty
    // content puts it at 29.
    row.answer = QRectF(margin, row.content.bottom() + (row.content.height() > 0 ? gap : 0), textWidth,
                        wrappedHeight(answerText(entry), bold, textWidth));
    // The bottom padding equals the top one; an answer 17 high ending at 84 gives a row height of
    // 92.
    row.height = std::ceil(row.answer.bottom() + top);
    return row;
}

// The subtitle cell places its two labels for one line each; this one places every text
// where layoutRow puts it.
class OpinionCell : public TableViewCell
{
public:
    // The subtitle style provides textLabel and detailTextLabel, which this cell uses for the
    // state and the answer.
    OpinionCell() : TableViewCell(TableViewCellStyle::Subtitle, kCellId) {}
    // Kept on the cell so layoutSubviews can recompute the frames for the entry the cell now
    // shows.
    QJsonObject entry;

protected:
    void layoutSubviews() override
    {
        // The base class places its labels first; the frames set below then replace that
        // placement.
        TableViewCell::layoutSubviews();
        // The cell's own width is used here, while the height query uses the table's width.
        const OpinionRow row = layoutRow(entry, bounds().width());
        textLabel()->setFrame(row.status);
        detailTextLabel()->setFrame(row.answer);
        if (View *content = viewWithTag(kContentTag))
            content->setFrame(row.content);
        if (View *date = viewWithTag(kDateTag))
            date->setFrame(row.date);
    }
};

} // namespace

OpinionViewController::OpinionViewController(QObject *parent) : ViewController(parent)
{
    setTitle(QStringLiteral("意见反馈"));
}

OpinionViewController::~OpinionViewController() = default;

void OpinionViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    // Keeps the fixed frames from customAppear below the bars instead of under them.
    setEdgesForExtendedLayout(RectEdge::None);
    // The system back button is replaced by a BackBarItem that calls handleBackItem.
    navigationItem()->setHidesBackButton(true);
    BackBarItem::install(this, [this] { handleBackItem(); });
    customAppear();
}

void OpinionViewController::handleBackItem()
{
    // Does nothing when the screen is not inside a navigation controller.
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void OpinionViewController::customAppear()
{
    // Each call adds a new set of views; viewDidLoad calls it once.
    m_placeholderText = new UIPlaceHolderTextView(kEntryFrame);
    m_placeholderText->setTextAlignment(TextAlignment::Left);
    m_placeholderText->setFont(Font::boldSystemFontOfSize(kEntryFontSize));
    m_placeholderText->setPlaceHolder(QStringLiteral("请您对我们的服务提出宝贵意见..."));
    m_placeholderText->layer()->setCornerRadius(5);
    view()->addSubview(m_placeholderText);

    m_submitButton = new Button(ButtonType::Custom, kSubmitFrame);
    m_submitButton->setTitle_forState(QStringLiteral("提交"), ControlState::Normal);
    m_submitButton->setBackgroundColor(kOrange);
    m_submitButton->addAction(ControlEvent::TouchUpInside, [this]() { handleSubmitBtn(); });
    view()->addSubview(m_submitButton);

    // The list is 320 wide and fills the screen height below kListTop, minus 25.
    m_tableView = new TableView(QRectF(0, kListTop, 320, Screen::mainScreen().bounds().height() - kListTop - 25),
                                TableViewStyle::Grouped);
    m_tableView->setDelegate(this);
    m_tableView->setDataSource(this);
    m_tableView->setBackgroundColor(kListColor);
    view()->addSubview(m_tableView);

    // A signed-out customer gets an empty list, and no request is sent.
    if (RunTimeShare::sharedInstance().isLoginIn())
        downloadListOpinions();
}

QString OpinionViewController::senderName()
{
    const QString live = DriverAPI::sharedInstance().dClientName();
    // isNull rather than isEmpty: an empty but non-null live name is returned as it is.
    if (!live.isNull())
        return live;
    if (const std::optional<UserInfo> record = DriverAPI::sharedInstance().getUserInfo();
        record && !record->uName().isNull())
        return record->uName();
    return QStringLiteral("");
}

void OpinionViewController::handleSubmitBtn()
{
    const QString content = m_placeholderText ? m_placeholderText->text() : QString();
    // Empty text is rejected before any progress message appears; whitespace-only text is not
    // empty and is sent.
    if (content.isEmpty()) {
        dismissErrorMsg(QStringLiteral("评价内容不能为空"));
        return;
    }
    // The progress message stays until the reply dismisses it with either outcome.
    showWithStatusMsg(QStringLiteral("提交中..."));
    DriverAPI &api = DriverAPI::sharedInstance();
    const QString url = HtmlObject::newGenerateSubmitOpinionWithVer_name_tel_content_protocol(
        ClientVersion, senderName(), api.dClientTel(), content, api.dProcotol());
    SystemLog::log(lcService(), QStringLiteral("提交意见 url = %1").arg(url));
    // The message belongs to the customer even when the screen has gone.
    api.fetchDictionary(nullptr, url, [self = QPointer(this)](const std::optional<QJsonDocument> &reply) {
        SystemLog::log(lcService(), QStringLiteral("提交意见 dic = %1").arg(Json::describe(reply)));
        // On failure the screen stays open with the text still in place, so the customer can send
        // it again.
        if (!ServiceReplies::feedbackAccepted(reply)) {
            ProgressMessages::dismissErrorMsg(QStringLiteral("提交失败"));
            return;
        }
        ProgressMessages::dismissSuccessMsg(QStringLiteral("感谢您的宝贵意见"));
        // The screen is popped only if it still exists when the reply comes.
        if (self)
            self->handleBackItem();
    });
}

void OpinionViewController::downloadListOpinions()
{
    DriverAPI &api = DriverAPI::sharedInstance();
    const QString url =
        HtmlObject::newGenerateOpinionListWithVer_tel_protocol(ClientVersion, api.dClientTel(), api.dProcotol());
    SystemLog::log(lcService(), QStringLiteral("意见和反馈 清单 url = %1").arg(url));
    api.fetchArray(this, url, [this](const std::optional<QJsonDocument> &reply) {
        SystemLog::log(lcService(), QStringLiteral("意见和反馈 清单 arr = %1").arg(Json::describe(reply)));
        // A failed or non-list reply yields an empty array, which also clears a list shown
        // earlier.
        m_arr = ServiceReplies::feedbackEntries(reply);
        if (m_tableView)
            m_tableView->reloadData();
    });
}

int OpinionViewController::tableView_numberOfRowsInSection(TableView *, int)
{
    return m_arr.size();
}

QString OpinionViewController::tableView_titleForHeaderInSection(TableView *, int)
{
    return QStringLiteral("意见和反馈");
}

double OpinionViewController::tableView_heightForHeaderInSection(TableView *, int)
{
    return 30;
}

TableViewCell *OpinionViewController::tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Only OpinionCell instances are created under kCellId in this file, which is what the cast
    // relies on.
    auto *cell = static_cast<OpinionCell *>(tableView->dequeueReusableCellWithIdentifier(kCellId));
    if (!cell) {
        cell = new OpinionCell();
        auto *content = new Label();
        content->setTag(kContentTag);
        cell->addSubview(content);
        auto *date = new Label();
        date->setTag(kDateTag);
        cell->addSubview(date);
    }
    // An entry that is not an object shows empty texts.
    const QJsonObject entry = m_arr.at(indexPath.row()).toObject();
    // Set before setNeedsLayout, so the next layout uses this row's entry and not the one the
    // reused cell showed before.
    cell->entry = entry;

    auto *content = static_cast<Label *>(cell->viewWithTag(kContentTag));
    content->setText(Json::text(entry, QStringLiteral("content")));
    content->setFont(Font::boldSystemFontOfSize(kTextFontSize));
    content->setNumberOfLines(0);
    content->setTextAlignment(TextAlignment::Left);

    auto *date = static_cast<Label *>(cell->viewWithTag(kDateTag));
    date->setText(Json::text(entry, QStringLiteral("createdate")));
    date->setFont(Font::systemFontOfSize(kDateFontSize));
    date->setTextAlignment(TextAlignment::Right);

    const QString status = Json::text(entry, QStringLiteral("status"));
    cell->textLabel()->setText(status);
    cell->textLabel()->setFont(Font::boldSystemFontOfSize(kTextFontSize));
    // Only the state "已提交" is green; every other state, an empty one included, is red.
    cell->textLabel()->setTextColor(status == QStringLiteral("已提交") ? kSubmittedColor : kAnsweredColor);

    // The same answerText that layoutRow measures, so the answer fits its frame.
    cell->detailTextLabel()->setText(answerText(entry));
    cell->detailTextLabel()->setFont(Font::boldSystemFontOfSize(kTextFontSize));
    cell->detailTextLabel()->setNumberOfLines(0);
    // Makes layoutSubviews run again with the new entry even when the cell's size has not changed.
    cell->setNeedsLayout();
    return cell;
}

double OpinionViewController::tableView_heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // The same layout the cell applies, computed here without a cell.
    return layoutRow(m_arr.at(indexPath.row()).toObject(), tableView->bounds().width()).height;
}

void OpinionViewController::tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Selecting a row only clears the highlight.
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
}

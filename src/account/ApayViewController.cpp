/*
 * Builds the member-recharge form on demand and keeps it consistent while an amount is typed.
 * viewWillAppear either lays the sign-in gate over the view or calls customAppear, which builds
 * once the grouped table, the pay button, the hidden check-mark image and a disabled tap
 * recognizer, all as subviews of the table so they scroll with it. The table methods describe
 * three sections, the middle one holding the four amounts, and a single money field moves into
 * whichever cell shows the custom row. Choosing an amount moves the check mark. Typing enlarges
 * the content, scrolls the form up and enables the tap. Ending the typing undoes all three.
 */
#include "account/ApayViewController.h"

#include "account/AccountLog.h"
#include "account/AccountLook.h"
#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/RunTimeShare.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/TapGestureRecognizer.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "ui/BackBarItem.h"
#include "ui/LoginView.h"

namespace {

// Index of the amount section; section 0 is the account row and section 2 the payment method.
constexpr int kAmountSection = 1;
// The "自定义" row, the only one that carries the money field.
constexpr int kCustomAmountRow = 3;
// Extra content height added while typing, so the table can scroll up by kEditingOffset even when
// the form alone would fit.
constexpr double kKeyboardRoom = 200;
// The form is scrolled 80 points up while the custom amount is typed.
const QPointF kEditingOffset(0, 80);
// The check mark of a chosen amount lies at the right end of its row; while the custom
// amount is typed the form has moved up, and the mark with it.
constexpr double kCheckLeft = 290;
constexpr double kCheckSide = 18;
// Same frame as checkFrameForRow(kCustomAmountRow): 105 + 45 × 3 = 240.
const QRectF kCustomCheckFrame(kCheckLeft, 240, kCheckSide, kCheckSide);

// Amount rows sit 45 points apart, so row 0 gives y = 105, row 1 gives 150 and row 2 gives 195.
QRectF checkFrameForRow(int row)
{
    return QRectF(kCheckLeft, 105 + 45 * row, kCheckSide, kCheckSide);
}

} // namespace

ApayViewController::ApayViewController() = default;

ApayViewController::~ApayViewController() = default;

// The view starts below the navigation bar rather than under it, and the back item pops this
// screen.
void ApayViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    setEdgesForExtendedLayout(RectEdge::None);
    BackBarItem::install(this, [this] { handleBackItem(); });
}

// Does nothing when the screen is not on a navigation stack.
void ApayViewController::handleBackItem()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// Runs on every appearance. Signing in elsewhere is picked up here, and the early return in
// customAppear keeps repeated appearances from building the form twice.
void ApayViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (RunTimeShare::sharedInstance().isLoginIn()) {
        navigationItem()->setTitle(QStringLiteral("会员充值"));
        customAppear();
    } else {
        navigationItem()->setTitle(QStringLiteral("未登陆"));
        addLoginView();
    }
}

// The gate is shown with this screen as its delegate, so a successful sign-in comes back through
// customLoginInSuccessDelegate.
void ApayViewController::addLoginView()
{
    m_loginGate.show(view(), this);
}

void ApayViewController::deleteLoginView()
{
    m_loginGate.remove();
}

// Called by the gate after a sign-in. It removes the panel first, then builds the form in the view
// the panel covered.
void ApayViewController::customLoginInSuccessDelegate()
{
    deleteLoginView();
    navigationItem()->setTitle(QStringLiteral("会员充值"));
    customAppear();
}

void ApayViewController::customAppear()
{
    // Built once: the QPointer is non-null from the first call onward unless the table is
    // destroyed.
    if (m_aTableView)
        return;
    // Sized from the bounds as they are now; viewDidAppear fits it again once the final frame is
    // known.
    m_aTableView = new TableView(view()->bounds(), TableViewStyle::Grouped);
    m_aTableView->setDataSource(this);
    m_aTableView->setDelegate(this);
    m_aTableView->setBackgroundColor(Qt::transparent);
    // With the transparent colour above, this lets the view's custom background show through the
    // grouped table.
    m_aTableView->setBackgroundView(nullptr);
    view()->addSubview(m_aTableView);

    // On the table, not the view: it lies under the last section and scrolls with the form.
    m_payButton = new Button(ButtonType::System, AccountLook::formRow(356));
    m_payButton->setBackgroundColor(FlatUI::greenSeaColor());
    m_payButton->setTitle_forState(QStringLiteral("前往支付"), ControlState::Normal);
    m_payButton->setTitleColor_forState(AccountLook::kButtonTitleColor, ControlState::Normal);
    // The lambda captures this; the button lives on the table, which lives on this screen's view.
    m_payButton->addAction(ControlEvent::TouchUpInside, [this] { handleApayBtn(); });
    m_aTableView->addSubview(m_payButton);

    // Empty frame until placeCheckMark gives it one.
    m_aImageView = new ImageView(QRectF());
    m_aImageView->setImage(Image::imageNamed(QStringLiteral("selected.png")));
    // Kept on the table from the start, hidden until an amount is chosen.
    m_aImageView->setHidden(true);
    m_aTableView->addSubview(m_aImageView);

    // Enabled only between textFieldDidBeginEditing and textFieldDidEndEditing. A tap anywhere on
    // the table then ends the typing.
    m_aTapGesture = new TapGestureRecognizer([this] { handleApayTapGesture(); });
    m_aTapGesture->setEnabled(false);
    m_aTableView->addGestureRecognizer(m_aTapGesture);
}

// Account, amount and payment method.
int ApayViewController::numberOfSectionsInTableView(TableView *)
{
    return 3;
}

int ApayViewController::tableView_numberOfRowsInSection(TableView *, int section)
{
    // Four amounts (100, 200, 500, custom); every other section has one row.
    return section == kAmountSection ? 4 : 1;
}

QString ApayViewController::tableView_titleForHeaderInSection(TableView *, int section)
{
    // Only the amount section has a title; the others get a null string.
    return section == kAmountSection ? QStringLiteral("选择充值金额") : QString();
}

double ApayViewController::tableView_heightForHeaderInSection(TableView *, int section)
{
    return section == kAmountSection ? 30 : 10;
}

double ApayViewController::tableView_heightForFooterInSection(TableView *, int section)
{
    // The tall footer under the last section is the room the pay button lies in.
    return section == 2 ? 80 : 10;
}

// Every row shares one identifier, so a cell that showed any row, including the custom one, may
// come back for any other.
TableViewCell *ApayViewController::tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const QString identifier = QStringLiteral("ApayCell");
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        cell = new TableViewCell(TableViewCellStyle::Value2, identifier);
    // A reused cell may still carry the money field from the custom row.
    if (m_aMoneyField && m_aMoneyField->superview() == cell
        && !(indexPath.section() == kAmountSection && indexPath.row() == kCustomAmountRow))
        m_aMoneyField->setHidden(true);

    // Amount rows keep an empty detail and no accessory; their choice is shown by the image, not
    // by the cell.
    QString title;
    QString detail;
    auto accessory = TableViewCellAccessoryType::None;
    if (indexPath.section() == 0) {
        title = QStringLiteral("充值账号");
        // RechargeAccountNumber is the fixed account from config/Settings.
        detail = RechargeAccountNumber;
        accessory = TableViewCellAccessoryType::Checkmark;
    } else if (indexPath.section() == kAmountSection) {
        static const QStringList amounts = {QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("500"),
                                            QStringLiteral("自定义")};
        // QStringList::value gives an empty title for a row outside the four.
        title = amounts.value(indexPath.row());
        if (indexPath.row() == kCustomAmountRow) {
            // Made once: the typed amount stays when the row's cell is built again.
            if (!m_aMoneyField) {
                // One field for the screen's lifetime, placed inside whichever cell holds the
                // custom row.
                m_aMoneyField = new TextField(QRectF(120, 5, 150, 35));
                m_aMoneyField->setBorderStyle(TextBorderStyle::RoundedRect);
                m_aMoneyField->setPlaceholder(QStringLiteral("请输入充值金额"));
                m_aMoneyField->setKeyboardType(KeyboardType::NumberPad);
                // Its begin and end events drive the scrolling and tap handling below.
                m_aMoneyField->setDelegate(this);
            }
            // Moves the field into the cell now showing the custom row when the table has handed
            // out a different cell.
            if (m_aMoneyField->superview() != cell)
                cell->addSubview(m_aMoneyField);
            // Needed because the field may have been hidden while this same cell served another
            // row.
            m_aMoneyField->setHidden(false);
        }
    } else {
        title = QStringLiteral("充值方式");
        detail = QStringLiteral("支付宝");
        accessory = TableViewCellAccessoryType::Checkmark;
    }
    // All three are set on every call, so a reused cell loses the previous row's text and mark.
    cell->textLabel()->setText(title);
    cell->detailTextLabel()->setText(detail);
    cell->setAccessoryType(accessory);
    return cell;
}

void ApayViewController::tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Only amount rows react; tapping the account or payment row just flashes the selection.
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
    if (indexPath.section() != kAmountSection)
        return;
    // For example, tapping "200" (row 1) moves the mark to y = 150.
    placeCheckMark(checkFrameForRow(indexPath.row()));
    // Focusing the field sends textFieldDidBeginEditing, which places the mark at the same frame
    // again.
    if (indexPath.row() == kCustomAmountRow && m_aMoneyField)
        m_aMoneyField->becomeFirstResponder();
}

// Shows the mark at frame, which is in the table's content coordinates.
void ApayViewController::placeCheckMark(const QRectF &frame)
{
    m_aImageView->setFrame(frame);
    m_aImageView->setHidden(false);
    // Added again, so that it lies over the rows built since (a scroll view's
    // bringSubviewToFront does not reach the views on its content).
    m_aImageView->removeFromSuperview();
    m_aTableView->addSubview(m_aImageView);
}

// The size is saved before it is changed; textFieldDidEndEditing puts it back. For example, a
// content height of 500 becomes 700 and the form scrolls up by 80.
void ApayViewController::textFieldDidBeginEditing(TextField *)
{
    m_sizeBeforeEditing = m_aTableView->contentSize();
    m_aTableView->setContentSize(QSizeF(320, m_sizeBeforeEditing.height() + kKeyboardRoom));
    m_aTableView->setContentOffset(kEditingOffset);
    // Typing into the field chooses the custom amount even when focus came from tapping the field
    // rather than the row.
    placeCheckMark(kCustomCheckFrame);
    m_aTapGesture->setEnabled(true);
}

// Returns the form to the top and to the size saved when editing began. The two handlers must come
// in pairs, or a stale size is restored.
void ApayViewController::textFieldDidEndEditing(TextField *)
{
    m_aTableView->setContentOffset(QPointF(0, 0));
    m_aTableView->setContentSize(m_sizeBeforeEditing);
    m_aTapGesture->setEnabled(false);
}

// Resigning the field ends the editing, and that end event restores the form and disables this tap
// again.
void ApayViewController::handleApayTapGesture()
{
    if (m_aMoneyField)
        m_aMoneyField->resignFirstResponder();
}

// Reads no amount and no payment method; the tap only ends any typing and is logged.
void ApayViewController::handleApayBtn()
{
    if (m_aMoneyField)
        m_aMoneyField->resignFirstResponder();
    SystemLog::log(lcAccount(), QStringLiteral("前往支付"));
}

// The stack gives the view its final frame only after viewWillAppear: what was built
// to fill the view is fitted again here.
void ApayViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Either may be null: the table before the first sign-in, the panel whenever the gate is not
    // shown.
    for (View *filling : {static_cast<View *>(m_aTableView.data()), static_cast<View *>(m_loginGate.panel())}) {
        if (filling)
            filling->setFrame(view()->bounds());
    }
}

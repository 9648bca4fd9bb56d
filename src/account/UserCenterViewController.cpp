/*
 * Shows the signed-in user's profile in a three-section table, or the sign-in gate when signed
 * out. update reads the stored record, turns a 0 or 1 sex into its text and, when the name or sex
 * is null, fetches the profile. Every answer changes the stored record only while its phone number
 * and token still match those the request went out with, then the screen rereads the record if it
 * is still alive. Rows push the name, sex, password, QR-code, address and amount screens; the name
 * and sex screens report back here, and saveProfileField saves their changes. Exit empties the
 * record and the live session.
 */
#include "account/UserCenterViewController.h"

#include "account/AccountLog.h"
#include "account/AccountLook.h"
#include "account/AccountReplies.h"
#include "account/AmountViewController.h"
#include "account/CodeViewController.h"
#include "account/NameViewController.h"
#include "account/PasswordViewController.h"
#include "account/SexViewController.h"
#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "net/OnMainThread.h"
#include "net/RunTimeShare.h"
#include "ordering/AddressViewController.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "ui/BackBarItem.h"
#include "ui/LoginView.h"

namespace {

// Tags by which a reused cell's own icon and labels are found again.
constexpr int kIconTag = 1002;
constexpr int kTitleTag = 1003;
constexpr int kValueTag = 1004;

// A row: the icon, the title in blue and the value, all 25 points high at 10 from the top.
const QRectF kIconFrame(15, 10, 25, 25);
// The title at 45 to 115 and the value at 130 to 250 on a row.
const QRectF kTitleFrame(45, 10, 70, 25);
const QRectF kValueFrame(130, 10, 120, 25);
constexpr double kRowFontSize = 13;
const QColor kTitleColor = Qt::blue;

void trace(const QString &word)
{
    SystemLog::log(lcAccount(), QStringLiteral("***UserCenterViewController ") + word);
}

// One row's title, and whether it shows a disclosure arrow.
struct RowSpec
{
    const char16_t *title;
    bool disclosure;
};

// Titles by section and row; the icon number is the row plus 0, 3 or 5.
const RowSpec kRows[3][3] = {
    {{u"联系姓名", true}, {u"性别", true}, {u"支付密码", true}},
    {{u"支付二维码", true}, {u"常用地址", true}, {nullptr, false}},
    {{u"会员账号", false}, {u"办卡时间", false}, {u"账户余额", true}},
};
// Rows per section. Section 1 has two, so the third, titleless entry of kRows is never read.
constexpr int kRowCounts[3] = {3, 2, 3};
// For example, section 2 row 1 shows "person_6" and section 1 row 0 shows "person_3".
constexpr int kIconBase[3] = {0, 3, 5};

// The sign-in that a request went out under: its answer may change the record only
// while the record still belongs to it.
bool belongsTo(const std::optional<UserInfo> &record, const QString &tel, const QString &token)
{
    // No stored record never belongs to any sign-in.
    return record && record->uTel() == tel && record->uProtocol() == token;
}

// Applies change inside the store's update only when the record still belongs to tel and token.
// Otherwise the updater returns false and leaves the record alone.
void storeIfStillTheirs(const QString &tel, const QString &token, const std::function<void(UserInfo &)> &change)
{
    DriverAPI::sharedInstance().updateUserInfo([&](std::optional<UserInfo> &record) {
        if (!belongsTo(record, tel, token))
            return false;
        change(*record);
        return true;
    });
}

} // namespace

UserCenterViewController::UserCenterViewController()
{
    trace(QStringLiteral("init"));
}

// Removes the observer only if viewWillAppear added it.
UserCenterViewController::~UserCenterViewController()
{
    if (m_observing)
        NotificationCenter::defaultCenter().removeObserver(this);
}

void UserCenterViewController::viewDidLoad()
{
    trace(QStringLiteral("viewDidLoad"));
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    setEdgesForExtendedLayout(RectEdge::None);
    BackBarItem::install(this, [this] { handleBackItem(); });
    customAppear();
}

// Builds nothing at load; the table waits for a sign-in in addTableView.
void UserCenterViewController::customAppear()
{
    trace(QStringLiteral("customAppear"));
}

void UserCenterViewController::didReceiveMemoryWarning()
{
    trace(QStringLiteral("didReceiveMemoryWarning"));
}

void UserCenterViewController::handleBackItem()
{
    trace(QStringLiteral("handleBackItem"));
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// Runs on every appearance, so a sign-in or sign-out made elsewhere is picked up here.
void UserCenterViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    trace(QStringLiteral("viewWillAppear"));
    // Registered on the first appearance and kept until the destructor; the flag prevents a second
    // registration.
    if (!m_observing) {
        m_observing = true;
        // Posted on the URL session's worker once the payment QR image is stored.
        NotificationCenter::defaultCenter().addObserver(
            this, kDownloadCodeImgNotification,
            onMainThread<Notification>(this, [this](const Notification &) { update(); }));
    }
    if (RunTimeShare::sharedInstance().isLoginIn()) {
        navigationItem()->setTitle(QStringLiteral("个人中心"));
        addTableView();
    } else {
        navigationItem()->setTitle(QStringLiteral("未登录"));
        addLoginView();
    }
}

void UserCenterViewController::addTableView()
{
    trace(QStringLiteral("addTableView"));
    // Signed in by now, perhaps on another tab: the panel must not cover the table.
    deleteLoginView();
    // Built once; later calls only remove the panel and return.
    if (m_uTableView)
        return;
    m_uTableView = new TableView(view()->bounds(), TableViewStyle::Grouped);
    m_uTableView->setDelegate(this);
    m_uTableView->setDataSource(this);
    m_uTableView->setBackgroundColor(Qt::transparent);
    view()->addSubview(m_uTableView);

    // Placed on the table so it scrolls with the rows, in the tall footer of the last section.
    m_exitButton = new Button(ButtonType::System, AccountLook::formRow(410));
    m_exitButton->setTitle_forState(QStringLiteral("退出"), ControlState::Normal);
    m_exitButton->setTitleColor_forState(AccountLook::kButtonTitleColor, ControlState::Normal);
    m_exitButton->setBackgroundColor(FlatUI::customRedColor());
    m_exitButton->addAction(ControlEvent::TouchUpInside, [this] { handleExitBtn(); });
    m_uTableView->addSubview(m_exitButton);

    // Fills the rows as soon as the table exists.
    update();
}

// Takes the table off the view and clears the pointer, so a later addTableView builds a new one.
void UserCenterViewController::deleteTableView()
{
    trace(QStringLiteral("deleteTableView"));
    if (!m_uTableView)
        return;
    m_uTableView->removeFromSuperview();
    m_uTableView->deleteLater();
    m_uTableView = nullptr;
}

void UserCenterViewController::addLoginView()
{
    trace(QStringLiteral("addLoginView"));
    m_loginGate.show(view(), this);
}

void UserCenterViewController::deleteLoginView()
{
    trace(QStringLiteral("deleteLoginView"));
    m_loginGate.remove();
}

// Removes the panel, builds the table if it does not exist yet, and titles the screen for a
// signed-in user.
void UserCenterViewController::customLoginInSuccessDelegate()
{
    trace(QStringLiteral("customLoginInSuccessDelegate"));
    deleteLoginView();
    addTableView();
    navigationItem()->setTitle(QStringLiteral("个人中心"));
}

// Shows the stored record, correcting its sex text and fetching what is missing.
void UserCenterViewController::update()
{
    std::optional<UserInfo> record = DriverAPI::sharedInstance().getUserInfo();
    // A sign-in reply may carry the sex as 0 or 1; the record keeps it as the customer reads it.
    if (record && (record->uSex() == QLatin1String("0") || record->uSex() == QLatin1String("1"))) {
        // The record's own sign-in, so the correction below is not written into a record that has
        // passed to someone else.
        const QString tel = record->uTel();
        const QString token = record->uProtocol();
        // Checked again inside the update, because the store may have changed since the read. The
        // local copy takes the corrected record so the screen shows it at once.
        DriverAPI::sharedInstance().updateUserInfo([&](std::optional<UserInfo> &current) {
            if (!belongsTo(current, tel, token))
                return false;
            current->setUSex(AccountReplies::sexText(current->uSex()));
            record = current;
            return true;
        });
    }
    // With no stored record, an empty UserInfo stands in; its null name starts the fetch below.
    m_uInfo = record.value_or(UserInfo());
    // Only a null name or sex starts a fetch. An empty but set text, as the exit leaves, counts as
    // present.
    if (!m_uInfo.uName().isNull() && !m_uInfo.uSex().isNull()) {
        customReloadTableView();
        return;
    }

    DriverAPI &api = DriverAPI::sharedInstance();
    // The request goes out under the live session's phone number and token, and the same pair
    // decides later whether the answer may be stored.
    const QString tel = api.dClientTel();
    const QString token = api.dProcotol();
    const QString url = HtmlObject::newGenerateUserInfoWithTel_ver_protocol(tel, ClientVersion, token);
    // The record takes the answer even if the screen has gone; only a living screen shows it.
    api.fetchDictionary(nullptr, url, [self = QPointer(this), tel, token](const std::optional<QJsonDocument> &reply) {
        const std::optional<AccountReplies::ClientInfo> info = AccountReplies::clientInfo(reply);
        // With no usable answer nothing is logged, stored or shown.
        if (!info)
            return;
        SystemLog::log(lcAccount(), QStringLiteral("访问个人信息 = %1").arg(Json::describe(reply)));
        storeIfStillTheirs(tel, token, [&info](UserInfo &record) {
            record.setUName(info->name);
            record.setUSex(info->sex);
            record.setUClientId(info->clientID);
        });
        if (self)
            self->rereadAndReload();
    });
    // Shows what is known now; the fetched name and sex arrive later through rereadAndReload.
    customReloadTableView();
}

// Reads the store rather than the reply, so the screen shows only what the ownership check let in.
void UserCenterViewController::rereadAndReload()
{
    m_uInfo = DriverAPI::sharedInstance().getUserInfo().value_or(UserInfo());
    customReloadTableView();
}

void UserCenterViewController::customReloadTableView()
{
    trace(QStringLiteral("customReloadTableView"));
    if (m_uTableView)
        m_uTableView->reloadData();
}

void UserCenterViewController::customModifyUserName(const QString &name)
{
    trace(QStringLiteral("customModifyUserName"));
    SystemLog::log(lcAccount(), QStringLiteral("修改联系姓名为:%1").arg(name));
    const QString tel = DriverAPI::sharedInstance().dClientTel();
    // The token comes from the stored record, or from the copy on screen when nothing is stored;
    // the phone number comes from the live session.
    const QString token = DriverAPI::sharedInstance().getUserInfo().value_or(m_uInfo).uProtocol();
    saveProfileField(HtmlObject::newGenerateSaveUserNameWithVer_tel_name_protocol(ClientVersion, tel, name, token), tel,
                     token, [name](UserInfo &record) { record.setUName(name); });
}

void UserCenterViewController::customSelectSex(const QString &sex)
{
    trace(QStringLiteral("customSelectSex"));
    SystemLog::log(lcAccount(), QStringLiteral("选择性别为:%1").arg(sex));
    const QString tel = DriverAPI::sharedInstance().dClientTel();
    const QString token = DriverAPI::sharedInstance().getUserInfo().value_or(m_uInfo).uProtocol();
    saveProfileField(HtmlObject::newGenerateSaveUserSexWithVer_tel_sex_protocol(ClientVersion, tel, sex, token), tel,
                     token, [sex](UserInfo &record) { record.setUSex(sex); });
}

// Sends url and, only on a result of one, applies the change to the stored record if that record
// still belongs to tel and token. A living screen then rereads the record and redraws.
void UserCenterViewController::saveProfileField(const QString &url, const QString &tel, const QString &token,
                                                std::function<void(UserInfo &)> apply)
{
    // The server has the change: the record takes it even if the screen has gone.
    DriverAPI::sharedInstance().fetchDictionary(
        nullptr, url, [self = QPointer(this), tel, token, apply](const std::optional<QJsonDocument> &reply) {
            if (!AccountReplies::resultIsOne(reply))
                return;
            storeIfStillTheirs(tel, token, apply);
            if (self)
                self->rereadAndReload();
        });
}

void UserCenterViewController::handleExitBtn()
{
    trace(QStringLiteral("handleExitBtn"));
    // Signed out first, then the stored record and the session are emptied.
    RunTimeShare::sharedInstance().setLoginInOrOut(false);
    DriverAPI &api = DriverAPI::sharedInstance();
    // Returns true, so an emptied record is stored even when none existed before.
    api.updateUserInfo([](std::optional<UserInfo> &record) {
        UserInfo emptied = record.value_or(UserInfo());
        // Empty but non-null texts: update treats such a name and sex as present and sends no
        // request.
        const QString none = QStringLiteral("");
        emptied.setUName(none);
        emptied.setUClientId(none);
        emptied.setUProtocol(none);
        emptied.setUSex(none);
        emptied.setUTel(none);
        emptied.setUVer(none);
        emptied.setUCodeImg(QImage());
        emptied.setUSignTime(QDateTime());
        record = emptied;
        return true;
    });
    // Nothing may go out under the signed-out account: the live session goes too.
    api.setDClientTel(QStringLiteral(""));
    api.setDProcotol(QStringLiteral(""));
    api.setDClientID(QStringLiteral(""));
    api.setDClientName(QStringLiteral(""));
    api.setDSignTime(QDateTime());
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// Fetches the card's creation time and balance for rows 21 and 22. Unlike the other fetches here,
// it passes this as the request's owner and captures this directly.
void UserCenterViewController::getMemberCardInfo()
{
    trace(QStringLiteral("getMemberCardInfo"));
    const UserInfo record = DriverAPI::sharedInstance().getUserInfo().value_or(UserInfo());
    // The version is parsed from the stored record's version text, and the phone number and token
    // come from the same record.
    const QString url = HtmlObject::newGenerateMemberInfoWithVer_tel_protocol(float(Json::leadingDouble(record.uVer())),
                                                                              record.uTel(), record.uProtocol());
    DriverAPI::sharedInstance().fetchDictionary(this, url, [this](const std::optional<QJsonDocument> &reply) {
        SystemLog::log(lcAccount(), QStringLiteral("会员卡信息 = %1").arg(Json::describe(reply)));
        const AccountReplies::MemberCard card = AccountReplies::memberCard(reply);
        m_uCreateTime = card.createTime;
        m_uAmount = card.amount;
        customReloadTableView();
    });
}

int UserCenterViewController::numberOfSectionsInTableView(TableView *)
{
    return 3;
}

int UserCenterViewController::tableView_numberOfRowsInSection(TableView *, int section)
{
    // Any section outside 0 to 2 has no rows.
    return section >= 0 && section < 3 ? kRowCounts[section] : 0;
}

double UserCenterViewController::tableView_heightForHeaderInSection(TableView *, int)
{
    return 5;
}

double UserCenterViewController::tableView_heightForFooterInSection(TableView *, int section)
{
    // The exit button lies in the footer of the last section.
    return section == 2 ? 80 : 15;
}

// Keyed by section × 10 + row: for example, section 2 row 1 gives 21, the card's creation time.
// Section 1 rows have no value and get a null text.
QString UserCenterViewController::valueForRow(const IndexPath &indexPath) const
{
    switch (indexPath.section() * 10 + indexPath.row()) {
    case 0: return m_uInfo.uName();
    case 1: return m_uInfo.uSex();
    case 2: return QStringLiteral("设置密码");
    case 20: return m_uInfo.uTel();
    case 21: return m_uCreateTime;
    case 22: return m_uAmount;
    default: return QString();
    }
}

TableViewCell *UserCenterViewController::tableView_cellForRowAtIndexPath(TableView *tableView,
                                                                         const IndexPath &indexPath)
{
    SystemLog::log(lcAccount(), QStringLiteral("***UserCenterViewController cellForRowAtIndexPath[%1,%2]")
                                    .arg(indexPath.section())
                                    .arg(indexPath.row()));
    const QString identifier = QStringLiteral("MoreUserCell");
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    // A new cell gets its icon and two labels once, tagged so that reuse finds them instead of
    // adding more.
    if (!cell) {
        cell = new TableViewCell(TableViewCellStyle::Value2, identifier);
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        auto *icon = new ImageView(QRectF());
        icon->setTag(kIconTag);
        cell->addSubview(icon);
        auto *title = new Label(QRectF());
        title->setTag(kTitleTag);
        cell->addSubview(title);
        auto *value = new Label(QRectF());
        value->setTag(kValueTag);
        cell->addSubview(value);
    }
    // Clamped so the kRows read stays inside the array: section 1 row 5 would read row 1.
    // valueForRow still gets the unclamped path.
    const int section = qBound(0, indexPath.section(), 2);
    const int row = qBound(0, indexPath.row(), kRowCounts[section] - 1);
    const RowSpec &spec = kRows[section][row];

    // The tagged views exist on every cell, because each cell this method builds gets them.
    auto *icon = static_cast<ImageView *>(cell->viewWithTag(kIconTag));
    icon->setFrame(kIconFrame);
    icon->setImage(Image::imageNamed(QStringLiteral("person_%1").arg(kIconBase[section] + row)));

    auto *title = static_cast<Label *>(cell->viewWithTag(kTitleTag));
    title->setFrame(kTitleFrame);
    title->setTextAlignment(TextAlignment::Right);
    title->setTextColor(kTitleColor);
    title->setFont(Font::systemFontOfSize(kRowFontSize));
    title->setText(QString::fromUtf16(spec.title));

    auto *value = static_cast<Label *>(cell->viewWithTag(kValueTag));
    value->setFrame(kValueFrame);
    value->setTextAlignment(TextAlignment::Left);
    value->setFont(Font::systemFontOfSize(kRowFontSize));
    value->setText(valueForRow(indexPath));

    // Set on every call, so a reused cell loses the arrow of the row it showed before.
    cell->setAccessoryType(spec.disclosure ? TableViewCellAccessoryType::DisclosureIndicator
                                           : TableViewCellAccessoryType::None);
    return cell;
}

void UserCenterViewController::tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    trace(QStringLiteral("didSelectRowAtIndexPath"));
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
    // Same section × 10 + row key as valueForRow; rows 20 and 21 open nothing.
    switch (indexPath.section() * 10 + indexPath.row()) {
    case 0: {
        auto *name = new NameViewController;
        name->setNDelegate(this);
        pushScreen(name);
        break;
    }
    case 1: {
        auto *sex = new SexViewController;
        // Passes the current text so the sex screen checks it.
        sex->setSSex(m_uInfo.uSex());
        sex->setSDelegate(this);
        pushScreen(sex);
        break;
    }
    case 2: pushScreen(new PasswordViewController); break;
    case 10: {
        auto *code = new CodeViewController;
        // The image is handed over before the push, because the code screen reads it only at load.
        code->setCCodeImg(m_uInfo.uCodeImg());
        pushScreen(code);
        break;
    }
    case 11: pushCommonAddressScreen(); break;
    case 22: pushScreen(new AmountViewController); break;
    default: break;
    }
}

// Without a navigation stack the new screen is deleted rather than left unowned.
void UserCenterViewController::pushScreen(ViewController *screen)
{
    NavigationController *nav = navigationController();
    if (!nav) {
        delete screen;
        return;
    }
    // The pushed screen hides the bottom bar.
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController_animated(screen, true);
}

// The common-address use of the address search: a chosen place only joins the history.
void UserCenterViewController::pushCommonAddressScreen()
{
    pushScreen(new AddressViewController(false));
}

// The stack gives the view its final frame only after viewWillAppear: what was built
// to fill the view is fitted again here.
void UserCenterViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Either may be null: the table while signed out, the panel while the gate is not shown.
    for (View *filling : {static_cast<View *>(m_uTableView.data()), static_cast<View *>(m_loginGate.panel())}) {
        if (filling)
            filling->setFrame(view()->bounds());
    }
}

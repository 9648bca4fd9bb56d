/*
 * Lets the customer pick an address in one of two modes. In start-address mode the choice is
 * posted as kAddressToOrderNotification and the screen pops. Otherwise the choice is saved as a
 * frequent address. The stored history from PlistFileUtils is shown until the search bar takes
 * focus; after that the list shows keyword place-search results, ten per page. Results land in two
 * parallel lists: aContactArr holds the text and aContactEntries the address/location maps. The
 * search's delegate is attached only while the screen is visible, and m_searchPending ties the
 * progress spinner to a search still out.
 */
#include "ordering/AddressViewController.h"

#include "config/FlatUI.h"
#include "config/Settings.h"
#include "model/PlistFileUtils.h"
#include "net/DriverAPI.h"
#include "ordering/OrderingLog.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/View.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "ui/BackBarItem.h"

namespace {

const QString kAddressKey = QStringLiteral("address");
const QString kLocationKey = QStringLiteral("location");
// The page size of each place search. It is also the divisor that decides whether a "more" row can
// be shown.
constexpr int kPageCapacity = 10;
constexpr double kRowTextSize = 14; // places and "加载更多" alike

} // namespace

// startAddress fixes the mode for the screen's lifetime: its title, its header text, and what a
// tap on a row does.
AddressViewController::AddressViewController(bool startAddress, QObject *parent)
    : ViewController(parent), _aStartOrContactAddr(startAddress)
{
    setTitle(startAddress ? QStringLiteral("开始地址") : QStringLiteral("添加常用地址"));
}

AddressViewController::~AddressViewController()
{
    // A spinner of a search that never answered must not outlive the screen.
    if (m_searchPending)
        ProgressMessages::dismiss();
}

QVariantMap AddressViewController::addressEntry(const QString &address, double latitude, double longitude)
{
    // Each coordinate is narrowed to float, then printed with six decimals. For example, (30.5,
    // 120.25) gives "30.500000,120.250000".
    const QString location =
        QString::asprintf("%f,%f", double(static_cast<float>(latitude)), double(static_cast<float>(longitude)));
    return QVariantMap{{kAddressKey, address}, {kLocationKey, location}};
}

void AddressViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    setEdgesForExtendedLayout(RectEdge::None);

    BackBarItem::install(this, [this] { handleBackItem(); });

    customAppear();
}

void AddressViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    attachPlaceSearch(true);
}

void AddressViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    attachPlaceSearch(false);
    // The answer of a search still out will not reach this screen any more.
    if (m_searchPending) {
        m_searchPending = false;
        ProgressMessages::dismiss();
    }
}

void AddressViewController::handleBackItem()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void AddressViewController::customAppear()
{
    _aHistoryOrContact = true;
    makePlaceSearch();

    // Fixed 320-point widths. The table starts under the 40-point bar, and its height is the
    // screen height minus 104.
    _aSearchBar = new SearchBar(QRectF(0, 0, 320, 40));
    _aSearchBar->setPlaceholder(QStringLiteral("请输入关键字"));
    _aSearchBar->setDelegate(this);
    view()->addSubview(_aSearchBar);

    _aTableView =
        new TableView(QRectF(0, 40, 320, Screen::mainScreen().bounds().height() - 104), TableViewStyle::Plain);
    _aTableView->setDelegate(this);
    _aTableView->setDataSource(this);
    _aTableView->setBackgroundColor(Qt::transparent);
    view()->addSubview(_aTableView);

    // History loads before any search, because _aHistoryOrContact starts the screen in history
    // mode.
    reloadHistory();
    aContactArr.clear();
    aContactEntries.clear();
    // The page index stays 0 until the search button sets it to 1.
    aPageIndex_ = 0;

    // Asked now so that the first search already goes to the customer's own city.
    searchCity();
}

void AddressViewController::reloadHistory()
{
    // A missing or unreadable file becomes an empty map. The rows are the map's keys, and
    // QVariantMap keeps these sorted, so history appears in address order, not saving order.
    aHistoryDic = getHistoryAddressByFile().value_or(QVariantMap());
    aHistoryArr = aHistoryDic.keys();
}

std::optional<QVariantMap> AddressViewController::getHistoryAddressByFile()
{
    return PlistFileUtils::getData();
}

bool AddressViewController::saveHistotyAddressByNSMutableDictionary_forkey(const QVariantMap &entry, const QString &key)
{
    // Only an empty entry or a null key is refused; an empty but non-null key passes. The result
    // says nothing about whether the write itself took.
    if (entry.isEmpty() || key.isNull())
        return false;
    PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(entry, key);
    return true;
}

void AddressViewController::showWithStatusMsg(const QString &text)
{
    SystemLog::log(lcOrdering(), QStringLiteral("***AddressViewController showWithStatusMsg:%1").arg(text));
    ProgressMessages::showWithStatusMsg(text);
}

// ---- The list

bool AddressViewController::showsLoadMoreRow() const
{
    // "More" only while there can be more: a page came back empty, or the place search
    // cannot go past the page shown, and a tap would only flash the spinner.
    const int n = aContactArr.size();
    // With 20 results, 20 % 10 is 0, so the place search is asked whether page 3 of ten can be
    // requested. With 25 results, or with none, no row is shown.
    return n > 0 && n % kPageCapacity == 0 && !m_lastPageReached
           && PoiSearch::canAskPage(n / kPageCapacity + 1, kPageCapacity);
}

int AddressViewController::tableView_numberOfRowsInSection(TableView *, int)
{
    // History mode never has a "more" row.
    if (_aHistoryOrContact)
        return aHistoryArr.size();
    return aContactArr.size() + (showsLoadMoreRow() ? 1 : 0);
}

QString AddressViewController::tableView_titleForHeaderInSection(TableView *, int)
{
    if (!_aHistoryOrContact)
        return QStringLiteral("相关地址");
    return _aStartOrContactAddr ? QStringLiteral("历史地址") : QStringLiteral("常用地址");
}

TableViewCell *AddressViewController::tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const int row = indexPath.row();
    // The row just past the last result exists only when showsLoadMoreRow() is true. It is built
    // fresh each time under its own identifier, so it is never dequeued as an address cell.
    if (!_aHistoryOrContact && row == aContactArr.size()) {
        auto *more = new TableViewCell(TableViewCellStyle::Default, QStringLiteral("LoadMoreCell"));
        more->textLabel()->setText(QStringLiteral("加载更多"));
        more->textLabel()->setTextAlignment(TextAlignment::Center);
        more->textLabel()->setFont(Font::boldSystemFontOfSize(kRowTextSize));
        more->setAccessoryType(TableViewCellAccessoryType::None); // also lays the label out
        return more;
    }
    // A reused cell keeps the disclosure indicator it got at creation. Font and text are set on
    // every pass, and value() gives an empty text for a row out of range.
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(QStringLiteral("SubmitAddressCell"));
    if (!cell) {
        cell = new TableViewCell(TableViewCellStyle::Default, QStringLiteral("SubmitAddressCell"));
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    }
    cell->textLabel()->setFont(Font::boldSystemFontOfSize(kRowTextSize));
    cell->textLabel()->setText(_aHistoryOrContact ? aHistoryArr.value(row) : aContactArr.value(row));
    return cell;
}

bool AddressViewController::tableView_canEditRowAtIndexPath(TableView *, const IndexPath &)
{
    // Only history rows can be deleted; search results cannot be edited.
    return _aHistoryOrContact;
}

void AddressViewController::tableView_commitEditingStyle_forRowAtIndexPath(TableView *tableView,
                                                                           TableViewCellEditingStyle style,
                                                                           const IndexPath &indexPath)
{
    if (style != TableViewCellEditingStyle::Delete || !_aHistoryOrContact)
        return;
    // The entry is removed by its address key. The map and the key list are then both reread from
    // file, so the rows and the data stay in step.
    const QString address = aHistoryArr.value(indexPath.row());
    if (!address.isEmpty())
        PlistFileUtils::removeBookWithKey(address);
    reloadHistory();
    tableView->reloadData();
}

void AddressViewController::tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const int row = indexPath.row();
    SystemLog::log(lcOrdering(), QStringLiteral("***AddressViewController didSelectRowAtIndexPath：%1").arg(row));
    tableView->deselectRowAtIndexPath_animated(indexPath, true);

    if (_aHistoryOrContact) {
        // In frequent-address mode, tapping a history row does nothing.
        if (!_aStartOrContactAddr)
            return;
        const QString address = aHistoryArr.value(row);
        if (!aHistoryDic.contains(address))
            return;
        NotificationCenter::defaultCenter().postNotificationName(kAddressToOrderNotification,
                                                                 aHistoryDic.value(address));
        handleBackItem();
        return;
    }

    if (row >= aContactArr.size()) {
        // The check is repeated because the row can vanish between drawing and tapping. The next
        // page is asked for with the search bar's current text.
        if (showsLoadMoreRow()) {
            ++aPageIndex_;
            refreshKeywordDataWithStr(_aSearchBar ? _aSearchBar->text() : QString());
        }
        return;
    }

    // The text and the entry share the same index, because onGetPoiResult always appends to both
    // lists together.
    const QString address = aContactArr.at(row);
    const QVariantMap entry = aContactEntries.at(row);
    if (_aStartOrContactAddr) {
        // The save result is ignored here: the entry is posted and the screen pops either way.
        saveHistotyAddressByNSMutableDictionary_forkey(entry, address);
        NotificationCenter::defaultCenter().postNotificationName(kAddressToOrderNotification, entry);
        handleBackItem();
        return;
    }
    // Once saved, the list switches back to history so the new address shows at once.
    if (saveHistotyAddressByNSMutableDictionary_forkey(entry, address)) {
        _aHistoryOrContact = true;
        reloadHistory();
        tableView->reloadData();
    }
}

void AddressViewController::scrollViewDidScroll(ScrollView *scrollView)
{
    // Scrolling more than 150 points down puts the keyboard away.
    if (scrollView->contentOffset().y() > 150 && _aSearchBar)
        _aSearchBar->resignFirstResponder();
}

// ---- Searching

void AddressViewController::searchBarTextDidBeginEditing(SearchBar *)
{
    // Focus alone switches to the results list, which is empty until a search answers.
    _aHistoryOrContact = false;
    if (_aTableView)
        _aTableView->reloadData();
}

void AddressViewController::searchBarSearchButtonClicked(SearchBar *searchBar)
{
    searchBar->resignFirstResponder();
    // A new search starts again at page 1, with no results and the last-page mark cleared.
    aPageIndex_ = 1;
    aContactArr.clear();
    aContactEntries.clear();
    m_lastPageReached = false;
    if (_aTableView)
        _aTableView->reloadData();
    refreshKeywordDataWithStr(searchBar->text());
}

void AddressViewController::refreshKeywordDataWithStr(const QString &keyword)
{
    // The geocoder answers asynchronously, so a search sent now still uses 杭州市 when no city is
    // known yet.
    if (_aCityName.isEmpty())
        searchCity();
    showWithStatusMsg(QStringLiteral("正在加载"));
    const QString city = _aCityName.isEmpty() ? QStringLiteral("杭州市") : _aCityName;
    // m_searchPending is set only when the request went out; otherwise the spinner is dismissed at
    // once.
    if (startPlaceSearch(city, keyword, int(aPageIndex_), kPageCapacity)) {
        m_searchPending = true;
        SystemLog::log(lcOrdering(), QStringLiteral("周边检索发送成功"));
    } else {
        SystemLog::log(lcOrdering(), QStringLiteral("周边检索发送失败"));
        ProgressMessages::dismiss();
    }
}

void AddressViewController::searchCity()
{
    // The city becomes the first placemark locality that is not empty. If every locality is empty,
    // the city ends as the last one, which is empty. If there are no placemarks, the city is left
    // unchanged.
    const Location here = DriverAPI::sharedInstance().dLocation();
    // The geocoder answers only while this screen lives.
    m_geocoder.reverseGeocodeLocation(CLLocationCoordinate2D{here.latitude(), here.longitude()}, this,
                                      [this](const QList<Placemark> &placemarks, bool) {
                                          for (const Placemark &placemark : placemarks) {
                                              _aCityName = placemark.locality;
                                              if (!placemark.locality.isEmpty())
                                                  break;
                                          }
                                      });
}

void AddressViewController::onGetPoiResult(PoiSearch *, const QList<PoiInfo> &places, int errorCode)
{
    // Cleared first, so the destructor and viewWillDisappear will not dismiss a spinner that is
    // already finished.
    m_searchPending = false;
    // An empty page is no failure: the keyword simply found nothing (more).
    const bool failed = errorCode != PoiSearch::NoError && errorCode != PoiSearch::NotFound;
    if (errorCode == PoiSearch::NotFound)
        m_lastPageReached = true;
    // Places are appended only on NoError, one text and one entry per place.
    if (errorCode == PoiSearch::NoError) {
        for (const PoiInfo &place : places) {
            aContactArr.append(place.address);
            aContactEntries.append(addressEntry(place.address, place.pt.latitude, place.pt.longitude));
        }
    }
    // A page that failed is asked again by the next tap on "more", not skipped.
    if (failed && aPageIndex_ > 1)
        --aPageIndex_;
    // If page 3 fails, aPageIndex_ drops to 2, so the next tap asks for page 3 again; a failed
    // first page stays at 1. NotFound ends with 完成, not an error.
    if (failed)
        dismissErrorMsg(QStringLiteral("搜索失败"));
    else
        dismissSuccessMsg(QStringLiteral("完成"));
    if (_aTableView)
        _aTableView->reloadData();
}

// ---- The map kit

void AddressViewController::makePlaceSearch()
{
    // Created once and parented to this screen. Every later call reuses it.
    if (!m_poiSearch)
        m_poiSearch = new PoiSearch(this);
}

void AddressViewController::attachPlaceSearch(bool attached)
{
    // While detached, answers do not reach onGetPoiResult; viewWillDisappear clears the spinner
    // instead.
    if (m_poiSearch)
        m_poiSearch->setDelegate(attached ? this : nullptr);
}

bool AddressViewController::startPlaceSearch(const QString &city, const QString &keyword, int page, int capacity)
{
    // False when there is no search object or the request could not be sent.
    return m_poiSearch && m_poiSearch->poiSearchInCity(city, keyword, page, capacity);
}

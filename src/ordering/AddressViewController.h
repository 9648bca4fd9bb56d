// The address search: the customer's address history, and places found by keyword in
// the city of their position, ten a page.
//
// Made for one of two uses, fixed at construction:
//  - start address (true): the order form's start-address row. A chosen entry is
//    posted as the "addressToOrder" notification's object and the screen leaves.
//  - common address (false): the user centre's list of common addresses. A chosen
//    search result joins the history, which then shows again.
// History rows can be deleted by swipe in both uses. A new screen is made for every
// opening; push it with hidesBottomBarWhenPushed set.
#pragma once

#include "ordering/ChoseAddressProtocol.h"
#include "platform/map/Geocoder.h"
#include "platform/map/PoiSearch.h"
#include "platform/ui/core/WeakDelegate.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/text/SearchBar.h"
#include "ui/ProgressMessages.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

class AddressViewController : public ViewController,
                              public TableViewDataSource,
                              public TableViewDelegate,
                              public SearchBarDelegate,
                              public PoiSearchDelegate,
                              public ProgressMessages
{
    Q_OBJECT
public:
    // startAddress: true for the order form's start address, false for common addresses.
    explicit AddressViewController(bool startAddress, QObject *parent = nullptr);
    ~AddressViewController() override;

    // Makes an address entry: the address text and "%f,%f" of the coordinate, each
    // first narrowed to single precision.
    static QVariantMap addressEntry(const QString &address, double latitude, double longitude);

    ChoseAddressProtocol *aDelegate() const { return m_aDelegate.get(); }
    void setADelegate(ChoseAddressProtocol *delegate) { m_aDelegate = delegate; }
    bool isStartAddress() const { return _aStartOrContactAddr; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void handleBackItem();
    void customAppear();
    void refreshKeywordDataWithStr(const QString &keyword);
    void searchCity();
    static std::optional<QVariantMap> getHistoryAddressByFile();
    static bool saveHistotyAddressByNSMutableDictionary_forkey(const QVariantMap &entry, const QString &key);

    // Table.
    int tableView_numberOfRowsInSection(TableView *tableView, int section) override;
    QString tableView_titleForHeaderInSection(TableView *tableView, int section) override;
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    bool tableView_canEditRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableView_commitEditingStyle_forRowAtIndexPath(TableView *tableView, TableViewCellEditingStyle style,
                                                        const IndexPath &indexPath) override;
    void tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void scrollViewDidScroll(ScrollView *scrollView) override;

    // Search bar.
    void searchBarTextDidBeginEditing(SearchBar *searchBar) override;
    void searchBarSearchButtonClicked(SearchBar *searchBar) override;
    void searchBarTextDidEndEditing(SearchBar *searchBar) override {}

    // The place search's answer for the current page.
    void onGetPoiResult(PoiSearch *search, const QList<PoiInfo> &places, int errorCode) override;

    // Also logs the text.
    void showWithStatusMsg(const QString &text);

    // For tests and the screens' own pictures.
    TableView *aTableView() const { return _aTableView; }
    SearchBar *aSearchBar() const { return _aSearchBar; }
    bool aHistoryOrContact() const { return _aHistoryOrContact; }
    QString aCityName() const { return _aCityName; }
    qint64 aPageIndex() const { return aPageIndex_; }

private:
    void reloadHistory();
    void makePlaceSearch();
    void attachPlaceSearch(bool attached);
    bool startPlaceSearch(const QString &city, const QString &keyword, int page, int capacity);
    bool showsLoadMoreRow() const;

    QPointer<TableView> _aTableView;
    QPointer<SearchBar> _aSearchBar;
    bool _aHistoryOrContact = true;
    QStringList aHistoryArr;
    QVariantMap aHistoryDic;
    // One entry per result row, in the order received, pages appended: two places
    // that share an address text stay two places.
    QStringList aContactArr;
    QList<QVariantMap> aContactEntries;
    qint64 aPageIndex_ = 0;
    bool _aStartOrContactAddr;
    QString _aCityName;
    bool m_searchPending = false;
    bool m_lastPageReached = false; // a page came back empty: no "more" row
    QPointer<PoiSearch> m_poiSearch;
    Geocoder m_geocoder;
    WeakDelegate<ChoseAddressProtocol> m_aDelegate;
};

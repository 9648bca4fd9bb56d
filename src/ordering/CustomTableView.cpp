/*
 * Fills the list mode with one row per driver in the list the map tab hands over, and passes a
 * tapped row's driver to the delegate. The table view is a child that uses this object as both its
 * data source and its delegate. Rows are read straight from m_cMutInfoArr, so
 * customReloadTableView has to be called after each setCMutInfoArr for the rows to follow the new
 * list.
 */
#include "ordering/CustomTableView.h"

#include "config/FlatUI.h"
#include "config/Settings.h"
#include "ordering/OrderingLog.h"
#include "ordering/OrderingLook.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/lists/TableViewCell.h"
#include "ui/DriverAnnotationView.h"
#include "ui/RatingView.h"
#include "ui/Utils.h"

namespace {

// Reuse identifier shared by every row; all rows have the same layout of tagged subviews.
const QString kCellId = QStringLiteral("MapTableCell");
constexpr double kRowHeight = 70;
constexpr double kDetailSize = 14;

// Creates a frameless, transparent label under the given tag; its frame, font and text are set
// later on each use of the cell.
Label *makeLabel(TableViewCell *cell, int tag)
{
    auto *label = new Label(QRectF());
    label->setTag(tag);
    label->setBackgroundColor(Qt::transparent);
    cell->addSubview(label);
    return label;
}

} // namespace

// The table view gets the same frame rectangle as this view, so it covers it when this view's
// frame starts at the origin.
CustomTableView::CustomTableView(const QRectF &frame) : View(frame)
{
    SystemLog::log(lcOrdering(), QStringLiteral("***CustomTableView initWithFrame"));
    setBackgroundColor(FlatUI::customBackgroundColor());
    m_cTableView = new TableView(frame, TableViewStyle::Plain);
    m_cTableView->setDataSource(this);
    m_cTableView->setDelegate(this);
    m_cTableView->setBackgroundColor(Qt::transparent);
    addSubview(m_cTableView);
}

CustomTableView::~CustomTableView() = default;

void CustomTableView::customReloadTableView()
{
    SystemLog::log(lcOrdering(), QStringLiteral("***CustomTableView customReloadTableView"));
    m_cTableView->reloadData();
}

int CustomTableView::tableView_numberOfRowsInSection(TableView *, int)
{
    // With no list set yet, the table shows zero rows rather than failing.
    return m_cMutInfoArr ? int(m_cMutInfoArr->size()) : 0;
}

double CustomTableView::tableView_heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

TableViewCell *CustomTableView::tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // New cells get their subviews built once; reused cells keep them, so every view further down
    // is found by tag, not created.
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCellId);
    if (!cell) {
        cell = new TableViewCell(TableViewCellStyle::Default, kCellId);
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        auto *photo = new ImageView(QRectF());
        photo->setTag(PhotoTag);
        cell->addSubview(photo);
        // Tags 602 to 606 in order, so this makes the five text labels: name, status, distance,
        // jobs and experience.
        for (int tag = NameTag; tag <= ExperienceTag; ++tag)
            makeLabel(cell, tag);
        // Set up once: every set-up adds its own five stars, so a reused cell that
        // set up again would pile them up.
        auto *stars = new RatingView(QRectF());
        stars->setTag(StarsTag);
        OrderingLook::setUpShownStars(stars);
        cell->addSubview(stars);
    }
    // QList::value returns a default DriverInfo for an out-of-range row, so a reload racing a
    // shorter list shows an empty row instead of reading past the end.
    const DriverInfo driver = m_cMutInfoArr.value_or(QList<DriverInfo>()).value(indexPath.row());

    auto *photo = static_cast<ImageView *>(cell->viewWithTag(PhotoTag));
    photo->setFrame(OrderingLook::driverPhotoFrame);
    photo->setImage(Image(Utils::circleImage_withParam(driver.dDriverPic(), OrderingLook::driverPhotoBorder)));

    auto *name = static_cast<Label *>(cell->viewWithTag(NameTag));
    name->setFrame(OrderingLook::driverNameFrame);
    name->setFont(Font::boldSystemFontOfSize(OrderingLook::driverNameSize));
    name->setText(Utils::getDiverName(driver.dDriverName()));

    const bool free = DriverAnnotationView::isFree(driver.dDriverStatus());
    auto *status = static_cast<Label *>(cell->viewWithTag(StatusTag));
    status->setFrame(OrderingLook::driverStatusFrame);
    status->setTextAlignment(TextAlignment::Center);
    status->setFont(Font::boldSystemFontOfSize(kDetailSize));
    status->setText(DriverAnnotationView::statusWord(driver.dDriverStatus()));
    status->setTextColor(OrderingLook::driverStatusColour(free));

    auto *stars = static_cast<RatingView *>(cell->viewWithTag(StarsTag));
    // Frames, fonts and texts are set on every call, so a reused cell never keeps the previous
    // driver's values.
    stars->setFrame(OrderingLook::smallStarsAt(stars, 190, 5));
    stars->displayRating(Json::toInt32(double(driver.dDriverLevel())));

    auto *distance = static_cast<Label *>(cell->viewWithTag(DistanceTag));
    distance->setFrame(QRectF(190, 45, 120, 20));
    distance->setFont(Font::boldSystemFontOfSize(kDetailSize));
    distance->setText(driver.dDriverDistance());

    auto *jobs = static_cast<Label *>(cell->viewWithTag(JobsTag));
    jobs->setFrame(QRectF(70, 45, 80, 20));
    jobs->setFont(Font::boldSystemFontOfSize(kDetailSize));
    jobs->setText(QStringLiteral("%1:%2次").arg(ServiceWord).arg(driver.dDriverCount()));

    auto *experience = static_cast<Label *>(cell->viewWithTag(ExperienceTag));
    experience->setFrame(QRectF(70, 25, 200, 20));
    experience->setFont(Font::boldSystemFontOfSize(kDetailSize));
    experience->setText(QStringLiteral("驾龄:%1").arg(driver.dDriverExperience()));
    return cell;
}

void CustomTableView::tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // The highlight is cleared first, so a tap that is then ignored still leaves no row selected.
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
    // The check covers a list replaced or cleared after the row was drawn.
    if (!m_cMutInfoArr || indexPath.row() < 0 || indexPath.row() >= m_cMutInfoArr->size())
        return;
    if (m_cDelegate)
        m_cDelegate->enterDriverInfoCenterWithDic_withBool(m_cMutInfoArr->at(indexPath.row()), false);
}

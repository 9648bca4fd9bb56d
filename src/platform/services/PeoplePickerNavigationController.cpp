/*
 * Shows the address book's people for picking. The picker reads all contacts once in its
 * constructor and shows them through a private ListController. The list is both the table's data
 * source and its delegate and reads the people straight from the picker. A row tap goes back to
 * the picker's selectPersonAtIndex and the cancel item to cancel; both pass on to the delegate
 * when one is set. The list holds the picker through a QPointer, so a cancel or a row tap that
 * comes after the picker is gone does nothing.
 */
#include "platform/services/PeoplePickerNavigationController.h"

#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/core/View.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"

#include <QPointer>

class PeoplePickerNavigationController::ListController : public ViewController,
                                                         public TableViewDataSource,
                                                         public TableViewDelegate
{
public:
    explicit ListController(PeoplePickerNavigationController *picker) : m_picker(picker)
    {
        setTitle(QStringLiteral("通讯录"));
        // The cancel item is made in the constructor, before the view loads, and its action checks
        // the picker pointer first.
        navigationItem()->setRightBarButtonItem(new BarButtonItem(BarButtonSystemItem::Cancel, [this](BarButtonItem *) {
            if (m_picker)
                m_picker->cancel();
        }));
    }

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        setEdgesForExtendedLayout(RectEdge::None);
        const PeoplePickerStyle &st = Style::standard().peoplePicker;
        view()->setBackgroundColor(st.background);
        // Presented over the whole screen: only the bars above take room.
        const QRectF screen = Screen::mainScreen().bounds();
        // The table takes the full width and the screen height left after the status and
        // navigation bars.
        m_table = new TableView(
            QRectF(0, 0, screen.width(), screen.height() - Screen::StatusBarHeight - Screen::NavigationBarHeight),
            TableViewStyle::Plain);
        m_table->setRowHeight(st.rowHeight);
        m_table->setDataSource(this);
        m_table->setDelegate(this);
        // The people are set only in the picker's constructor and never change, so checking once
        // at load is enough for the empty label.
        if (m_picker->people().isEmpty()) {
            auto *empty = new Label(QRectF(0, 0, 320, 120));
            empty->setText(QStringLiteral("没有联系人"));
            empty->setTextAlignment(TextAlignment::Center);
            empty->setTextColor(st.emptyTextColor);
            empty->setFont(Font::systemFontOfSize(st.emptyFontSize));
            m_table->setBackgroundView(empty);
        }
        view()->addSubview(m_table);
    }

    int tableView_numberOfRowsInSection(TableView *, int) override { return m_picker->people().size(); }

    TableViewCell *tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override
    {
        // All cells share one identifier. A reused cell gets both texts set again below, so
        // nothing of the previous person shows.
        TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(QStringLiteral("PersonCell"));
        if (!cell)
            cell = new TableViewCell(TableViewCellStyle::Subtitle, QStringLiteral("PersonCell"));
        const Person &person = m_picker->people().at(indexPath.row());
        QStringList numbers;
        for (const PhoneNumber &phone : person.phones)
            numbers.append(phone.value);
        // A person without a name shows their first number, and one with neither name nor number a
        // fixed placeholder. Example: phones 123 and 456 give the title "123" and the detail "123
        // 456".
        cell->textLabel()->setText(person.name.isEmpty() ? numbers.value(0, QStringLiteral("无名称")) : person.name);
        cell->detailTextLabel()->setText(numbers.join(QStringLiteral("  ")));
        // The subtitle style sizes its two lines by their texts.
        cell->setNeedsLayout();
        return cell;
    }

    void tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override
    {
        // Deselected at once, so no row stays marked while the list remains showing after a
        // selection.
        tableView->deselectRowAtIndexPath_animated(indexPath, true);
        if (m_picker)
            m_picker->selectPersonAtIndex(indexPath.row());
    }

    TableView *table() const { return m_table; }

private:
    QPointer<PeoplePickerNavigationController> m_picker;
    QPointer<TableView> m_table;
};

PeoplePickerNavigationController::PeoplePickerNavigationController(const QString &directory)
    : m_people(VCardReader::readDirectory(directory))
{
    m_list = new ListController(this);
    setViewControllers_animated({m_list}, false);
}

PeoplePickerNavigationController::~PeoplePickerNavigationController() = default;

TableView *PeoplePickerNavigationController::peopleTable() const
{
    // Called for its loading of the view; viewDidLoad is where the table is created.
    m_list->view();
    return m_list->table();
}

void PeoplePickerNavigationController::selectPersonAtIndex(int index)
{
    // Negative indices and indices past the end are ignored.
    if (index < 0 || index >= m_people.size())
        return;
    // A copy: the delegate may dismiss and so delete the picker while it looks at it.
    const Person person = m_people.at(index);
    if (PeoplePickerNavigationControllerDelegate *d = m_delegate.get())
        d->peoplePickerNavigationController_shouldContinueAfterSelectingPerson(this, person);
}

void PeoplePickerNavigationController::cancel()
{
    // Unlike a selection, a cancel with no delegate dismisses the picker itself.
    if (PeoplePickerNavigationControllerDelegate *d = m_delegate.get())
        d->peoplePickerNavigationControllerDidCancel(this);
    else
        dismissViewControllerAnimated_completion(true);
}

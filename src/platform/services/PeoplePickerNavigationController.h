// The address book's people picker: a navigation stack, presented modally, whose one
// screen lists the customer's contacts (read from vCard files, see VCardReader) with
// their numbers, and a cancel item. A tap on a person asks the delegate whether to go
// on; this picker has no detail page, so going on leaves the list showing. The host
// dismisses the picker itself, as on the phone.
#pragma once

#include "platform/services/VCardReader.h"
#include "platform/ui/core/WeakDelegate.h"
#include "platform/ui/navigation/NavigationController.h"

class PeoplePickerNavigationController;
class TableView;

// The people picker's delegate. Person properties are identified as the address book
// does: the phone numbers are one multi-value property.
enum class PersonProperty { Phone };

class PeoplePickerNavigationControllerDelegate
{
public:
    virtual ~PeoplePickerNavigationControllerDelegate() = default;
    virtual bool
    peoplePickerNavigationController_shouldContinueAfterSelectingPerson(PeoplePickerNavigationController *peoplePicker,
                                                                        const Person &person) = 0;
    virtual bool peoplePickerNavigationController_shouldContinueAfterSelectingPerson_property_identifier(
        PeoplePickerNavigationController *peoplePicker, const Person &person, PersonProperty property, int identifier)
    {
        return true;
    }
    virtual void peoplePickerNavigationControllerDidCancel(PeoplePickerNavigationController *peoplePicker) = 0;
};

class PeoplePickerNavigationController : public NavigationController
{
    Q_OBJECT
public:
    // Reads the address book in directory (by default the customer's own) at once.
    explicit PeoplePickerNavigationController(const QString &directory = VCardReader::contactsDirectory());
    ~PeoplePickerNavigationController() override;

    PeoplePickerNavigationControllerDelegate *peoplePickerDelegate() const { return m_delegate.get(); }
    void setPeoplePickerDelegate(PeoplePickerNavigationControllerDelegate *d) { m_delegate = d; }

    const QList<Person> &people() const { return m_people; }
    // The list of people (tests tap its rows).
    TableView *peopleTable() const;

    // What a tap on a row and on the cancel item do.
    void selectPersonAtIndex(int index);
    void cancel();

private:
    class ListController;
    QList<Person> m_people;
    ListController *m_list;
    WeakDelegate<PeoplePickerNavigationControllerDelegate> m_delegate;
};

/*
 * Edits the contact name with one field that is built at load and focused on appear. Two flags
 * guard the handover: m_nCloseOrComplete is set when editing begins and cleared whenever the
 * screen leaves, and m_doneTapped is set only by a Done on non-empty text. textFieldDidEndEditing
 * hands the text to the weak delegate and pops only when both are still set. Every other way out
 * ends the editing without handing anything over.
 */
#include "account/NameViewController.h"

#include "account/AccountLook.h"
#include "config/FlatUI.h"
#include "platform/ui/core/View.h"
#include "platform/ui/navigation/NavigationController.h"
#include "ui/BackBarItem.h"

NameViewController::NameViewController()
{
    setTitle(QStringLiteral("联系姓名"));
}

NameViewController::~NameViewController() = default;

void NameViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    BackBarItem::install(this, [this] { handleBackItem(); });
    customAppear();
}

void NameViewController::customAppear()
{
    m_nNameField = new TextField(AccountLook::formRow(80));
    m_nNameField->setBorderStyle(TextBorderStyle::RoundedRect);
    // Done is the only path that hands the name over.
    m_nNameField->setReturnKeyType(ReturnKeyType::Done);
    m_nNameField->setPlaceholder(QStringLiteral("请输入联系姓名"));
    m_nNameField->setDelegate(this);
    m_nNameField->setClearButtonMode(TextFieldViewMode::Always);
    view()->addSubview(m_nNameField);
}

void NameViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Focusing sends textFieldDidBeginEditing, which arms the flags for this visit.
    m_nNameField->becomeFirstResponder();
}

void NameViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // Leaving by any road but Done (a tab re-tap pops the stack) ends the editing too.
    m_nCloseOrComplete = false;
}

void NameViewController::handleBackItem()
{
    m_nCloseOrComplete = false;
    // Dropping the delegate as well means nothing reaches the opener even if an end-of-editing
    // event still arrives.
    m_nDelegate = nullptr;
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void NameViewController::textFieldDidBeginEditing(TextField *)
{
    m_nCloseOrComplete = true;
    m_doneTapped = false;
}

// Empty text refuses the return: the keyboard stays and nothing is handed over.
bool NameViewController::textFieldShouldReturn(TextField *textField)
{
    if (textField->text().isEmpty())
        return false;
    // Set before resigning, because resigning runs textFieldDidEndEditing, which checks this flag.
    m_doneTapped = true;
    textField->resignFirstResponder();
    return true;
}

void NameViewController::textFieldDidEndEditing(TextField *textField)
{
    if (!m_nCloseOrComplete || !m_doneTapped)
        return;
    // Both flags are cleared before calling out, so a second end event cannot hand the name over
    // twice.
    m_nCloseOrComplete = false;
    m_doneTapped = false;
    if (MofifyNameProtocol *delegate = m_nDelegate.get())
        delegate->customModifyUserName(textField->text());
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

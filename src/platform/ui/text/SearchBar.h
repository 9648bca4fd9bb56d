// The search bar: a grey bar holding a rounded search field with a placeholder.
// Return ("search") reports searchBarSearchButtonClicked; editing begins and ends as
// for TextField (explicit resign only).
#pragma once

#include "platform/ui/core/View.h"
#include "platform/ui/core/WeakDelegate.h"

class SearchBar;
class TextField;

// Every method has a default, so a delegate overrides only what it needs: the two should methods
// allow, and the others do nothing.
class SearchBarDelegate
{
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar *searchBar) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar *searchBar) {}
    virtual bool searchBarShouldEndEditing(SearchBar *searchBar) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar *searchBar) {}
    // This is called with the field's text after each typed change or clear, never after setText.
    virtual void searchBar_textDidChange(SearchBar *searchBar, const QString &searchText) {}
    virtual void searchBarSearchButtonClicked(SearchBar *searchBar) {}
    virtual void searchBarCancelButtonClicked(SearchBar *searchBar) {}
};

class SearchBar : public View
{
    Q_OBJECT
public:
    explicit SearchBar(const QRectF &frame = QRectF());
    ~SearchBar() override;

    QString text() const;
    void setText(const QString &text);
    QString placeholder() const;
    void setPlaceholder(const QString &p);
    QColor barTintColor() const { return m_barTint; }
    void setBarTintColor(const QColor &c);
    KeyboardType keyboardType() const;
    void setKeyboardType(KeyboardType t);

    // The delegate is held through WeakDelegate. Every forwarding call in the bar fetches it with
    // get() and checks it for null first.
    SearchBarDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(SearchBarDelegate *d) { m_delegate = d; }

    bool isFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // The field inside (tests type into it).
    TextField *searchField() const { return m_field; }

protected:
    void drawRect(QPainter &p, const QRectF &rect) override;
    void layoutSubviews() override;

private:
    class FieldDelegate;
    // The field is created in the constructor and added as a subview; every text, keyboard and
    // responder call forwards to it.
    TextField *m_field;
    QColor m_barTint;
    // This is installed as the field's delegate, so it must stay alive for as long as the field
    // points at it (see the destructor).
    std::unique_ptr<FieldDelegate> m_fieldDelegate;
    WeakDelegate<SearchBarDelegate> m_delegate;
};

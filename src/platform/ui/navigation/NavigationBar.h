// The 44-point navigation bar: flat, filled with its bar tint (or the appearance's),
// title centred in bold 17 (or the title view), a back button "‹ previous title" on the
// left unless hidden or replaced, and the bar button items.
#pragma once

#include "platform/ui/core/View.h"
#include "platform/ui/navigation/NavigationItem.h"

#include <QPointer>

class Button;

class NavigationBar : public View
{
    Q_OBJECT
public:
    explicit NavigationBar(const QRectF &frame = QRectF());
    ~NavigationBar() override;

    QColor barTintColor() const; // its own, else the appearance's
    std::optional<QColor> barBackdrop() const override { return barTintColor(); }
    void setBarTintColor(const QColor &c);
    QColor tintColor() const;
    void setTintColor(const QColor &c);
    QColor titleColor() const;
    void setTitleColor(const QColor &c);

    // What the bar shows: the top item, and the one below it for the back button.
    void setItems(NavigationItem *top, NavigationItem *back, const QString &backTitle);
    NavigationItem *topItem() const { return m_top; }
    // The back button when it shows (tests tap it), else nullptr.
    Button *backButton() const;
    // The shown views of the left and right items (tests tap them), else nullptr.
    View *leftItemView() const;
    View *rightItemView() const;

    // What a tap on the back button does (the navigation controller sets it).
    void setBackAction(std::function<void()> action);

protected:
    bool allowsOverflow() const override { return false; }
    void drawRect(QPainter &p, const QRectF &rect) override;
    void layoutSubviews() override;

private:
    void rebuild();
    void releaseItemViews();
    View *makeItemView(BarButtonItem *item);
    void showBackButton();
    void placeTitle();
    QPointer<NavigationItem> m_top, m_back;
    QString m_backTitle;
    QColor m_barTint, m_tint, m_titleColor;
    Button *m_backButton = nullptr;
    View *m_leftView = nullptr;
    View *m_rightView = nullptr;
    View *m_titleHolder = nullptr;
    std::function<void()> m_backAction;
    QMetaObject::Connection m_topConn;
};

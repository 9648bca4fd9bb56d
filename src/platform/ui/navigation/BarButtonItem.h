// An item of a navigation bar: a title or a system word drawn in the bar's tint, or a
// custom view (often a 30 x 30 image button) placed as it is.
#pragma once

#include "platform/ui/core/UiTypes.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <functional>

class View;

class BarButtonItem : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void(BarButtonItem *sender)>;

    BarButtonItem(const QString &title, BarButtonItemStyle style, Action action);
    BarButtonItem(BarButtonSystemItem systemItem, Action action);
    explicit BarButtonItem(View *customView); // the item owns the view until a bar shows it
    ~BarButtonItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString &t);
    BarButtonItemStyle style() const { return m_style; }
    View *customView() const { return m_customView; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor &c);
    int tag() const { return m_tag; }
    void setTag(int t) { m_tag = t; }

    // What a tap does (not for custom views: those are controls of their own).
    void trigger();

signals:
    void changed();

private:
    QString m_title;
    BarButtonItemStyle m_style = BarButtonItemStyle::Plain;
    QPointer<View> m_customView;
    Action m_action;
    bool m_enabled = true;
    QColor m_tint;
    int m_tag = 0;
};

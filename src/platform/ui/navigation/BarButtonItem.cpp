/*
 * Holds one bar item's title, style, enabled flag, tint, tag and tap action, and announces each
 * setter change through changed() so a bar can redraw. A custom view replaces all of these and is
 * deleted with the item if the item still points to it.
 */
#include "platform/ui/navigation/BarButtonItem.h"

#include "platform/ui/core/View.h"

namespace {
// Maps each system item to a fixed short title. A value outside the switch gets an empty title.
QString systemTitle(BarButtonSystemItem item)
{
    switch (item) {
    case BarButtonSystemItem::Done: return QStringLiteral("完成");
    case BarButtonSystemItem::Cancel: return QStringLiteral("取消");
    case BarButtonSystemItem::Edit: return QStringLiteral("编辑");
    case BarButtonSystemItem::Save: return QStringLiteral("存储");
    case BarButtonSystemItem::Add: return QStringLiteral("+");
    case BarButtonSystemItem::Refresh: return QStringLiteral("↻");
    case BarButtonSystemItem::Action: return QStringLiteral("⇪");
    case BarButtonSystemItem::Trash: return QStringLiteral("删除");
    }
    return QString();
}
} // namespace

BarButtonItem::BarButtonItem(const QString &title, BarButtonItemStyle style, Action action)
    : m_title(title), m_style(style), m_action(std::move(action))
{
}

BarButtonItem::BarButtonItem(BarButtonSystemItem systemItem, Action action)
    : m_title(systemTitle(systemItem)),
      m_style(systemItem == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Plain),
      m_action(std::move(action))
{
}

BarButtonItem::BarButtonItem(View *customView) : m_customView(customView) {}

BarButtonItem::~BarButtonItem()
{
    if (m_customView)
        delete m_customView.data();
}

void BarButtonItem::setTitle(const QString &t)
{
    m_title = t;
    emit changed();
}
void BarButtonItem::setEnabled(bool on)
{
    m_enabled = on;
    emit changed();
}
void BarButtonItem::setTintColor(const QColor &c)
{
    m_tint = c;
    emit changed();
}

void BarButtonItem::trigger()
{
    // A disabled item, or one made without an action, ignores taps.
    if (m_enabled && m_action)
        m_action(this);
}

/*
 * Exposes the app's views to Qt accessibility. A factory, installed once, wraps each View in a
 * ViewAccessible that works out role, name, description, value and state from the view's class and
 * current properties every time it is asked. A view's children are its widget-less parts first
 * (indices 0 to partCount-1), then its shown child views. Parts are PartAccessible objects that
 * are made on first request, registered with Qt, kept by index in the owning ViewAccessible and
 * deleted with it. Pressing a view or a part goes through KeyboardNavigation::press with a Stop,
 * and focus is read back from KeyboardNavigation only while its ring is shown.
 */
#include "platform/ui/application/Accessibility.h"

#include "platform/ui/application/KeyboardNavigation.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/dialogs/ActionSheet.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/navigation/TabBar.h"
#include "platform/ui/navigation/TabBarItem.h"
#include "platform/ui/navigation/Window.h"
#include "platform/ui/text/SearchBar.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/web/WebView.h"

#include <QAccessibleWidget>
#include <QFileInfo>
#include <QHash>

namespace {

using Stop = KeyboardNavigation::Stop;

// Part -1 stands for the view itself, matching the Stop{view, -1} that doAction presses. With no
// KeyboardNavigation instance, or with the ring hidden, nothing reports focus.
bool hasFocus(const View *view, int part)
{
    const KeyboardNavigation *kb = KeyboardNavigation::instance();
    return kb && kb->isRingShown() && kb->focus().view == view && kb->focus().part == part;
}

// A picture is named by its file, without the extension ("tab_map").
QString pictureName(const Image &image)
{
    // completeBaseName drops only the last suffix, so "icons/tab_map.png" gives "tab_map" and
    // "a.b.png" gives "a.b". An empty name gives a null string, so callers can fall through to the
    // next source.
    return image.name().isEmpty() ? QString() : QFileInfo(image.name()).completeBaseName();
}

// The texts of the labels shown inside a view, in tree order (a row reads them all).
QString labelTexts(const View *root)
{
    // findChildren searches at any depth, so labels nested inside subviews are read too. Labels
    // that are invisible or hold only whitespace are skipped, which keeps ", ," runs out of the
    // joined text.
    QStringList texts;
    for (const Label *l : root->findChildren<Label *>())
        if (l->isVisibleOnScreen() && !l->text().trimmed().isEmpty())
            texts.append(l->text().trimmed());
    return texts.join(QStringLiteral(", "));
}

// The tappable parts of a view that has no widget for each come first among its
// children.
int partCount(const View *v)
{
    return KeyboardNavigation::partCount(v);
}

// Controls read as one thing, as the phone's do: a button's title label is not read
// again as a child, nor a field's editor.
bool isLeaf(const View *v)
{
    // A leaf reports no child views, though childCount still adds its parts, so a view with
    // tappable parts keeps those children.
    return qobject_cast<const Control *>(v) || qobject_cast<const Label *>(v) || qobject_cast<const TextView *>(v)
           || qobject_cast<const ImageView *>(v) || qobject_cast<const ActivityIndicatorView *>(v);
}

class PartAccessible;

class ViewAccessible : public QAccessibleWidget
{
public:
    explicit ViewAccessible(View *v) : QAccessibleWidget(v) {}
    ~ViewAccessible() override;

    View *view() const { return static_cast<View *>(widget()); }

    // The first cast that matches wins, so a view that matches more than one of these classes gets
    // the earlier role. A class not listed here reads as a plain Pane.
    QAccessible::Role role() const override
    {
        const View *v = view();
        if (qobject_cast<const Window *>(v))
            return QAccessible::Window;
        if (qobject_cast<const Label *>(v))
            return QAccessible::StaticText;
        if (qobject_cast<const TextField *>(v))
            return QAccessible::EditableText;
        if (auto *tv = qobject_cast<const TextView *>(v))
            return tv->isEditable() ? QAccessible::EditableText : QAccessible::StaticText;
        if (qobject_cast<const SegmentedControl *>(v) || qobject_cast<const TabBar *>(v))
            return QAccessible::PageTabList;
        if (qobject_cast<const Button *>(v))
            return QAccessible::Button;
        if (qobject_cast<const ImageView *>(v))
            return QAccessible::Graphic;
        if (qobject_cast<const ActivityIndicatorView *>(v))
            return QAccessible::Animation;
        if (qobject_cast<const AlertView *>(v))
            return QAccessible::AlertMessage;
        if (qobject_cast<const ActionSheet *>(v))
            return QAccessible::Dialog;
        if (qobject_cast<const NavigationBar *>(v))
            return QAccessible::ToolBar;
        if (qobject_cast<const TableView *>(v))
            return QAccessible::List;
        if (qobject_cast<const TableViewCell *>(v))
            return QAccessible::ListItem;
        if (qobject_cast<const WebView *>(v))
            return QAccessible::WebDocument;
        if (qobject_cast<const SearchBar *>(v))
            return QAccessible::Grouping;
        return QAccessible::Pane;
    }

    QString text(QAccessible::Text t) const override
    {
        const View *v = view();
        // A name set on the view takes precedence; otherwise one is derived from the view's class
        // through name().
        if (t == QAccessible::Name) {
            if (!v->accessibleName().isEmpty())
                return v->accessibleName();
            return name(v);
        }
        if (t == QAccessible::Description) {
            if (!v->accessibleDescription().isEmpty())
                return v->accessibleDescription();
            if (auto *a = qobject_cast<const AlertView *>(v))
                return a->message();
            return QString();
        }
        if (t == QAccessible::Value) {
            if (auto *f = qobject_cast<const TextField *>(v))
                return f->isSecureTextEntry() ? QString(f->text().size(), QChar(0x2022)) : f->text();
            if (auto *tv = qobject_cast<const TextView *>(v))
                return tv->text();
            if (auto *seg = qobject_cast<const SegmentedControl *>(v))
                return seg->titleForSegmentAtIndex(seg->selectedSegmentIndex());
            return QString();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        // Starts from the widget's own state, then overrides invisibility with isVisibleOnScreen
        // and focus with KeyboardNavigation's ring.
        QAccessible::State s = QAccessibleWidget::state();
        const View *v = view();
        s.invisible = !v->isVisibleOnScreen();
        s.focusable = isStop();
        s.focused = hasFocus(v, -1);
        if (auto *c = qobject_cast<const Control *>(v)) {
            s.disabled = !c->isEnabled();
            s.pressed = c->isHighlighted();
            // A selected Button reads as checked; a button that is not selected is not marked
            // checkable at all.
            if (qobject_cast<const Button *>(v) && c->isSelected()) {
                s.checkable = true;
                s.checked = true;
            }
        }
        if (auto *f = qobject_cast<const TextField *>(v)) {
            s.editable = true;
            s.passwordEdit = f->isSecureTextEntry();
            // A field being edited counts as focused even when the keyboard ring is off.
            s.focused = s.focused || f->isEditing();
        }
        if (auto *tv = qobject_cast<const TextView *>(v)) {
            s.multiLine = true;
            s.readOnly = !tv->isEditable();
            s.editable = tv->isEditable();
        }
        if (auto *cell = qobject_cast<const TableViewCell *>(v)) {
            s.selectable = true;
            s.selected = cell->isSelected();
        }
        return s;
    }

    // Must agree with child() and indexOfChild(): parts take the low indices and shown views
    // follow them.
    int childCount() const override { return partCount(view()) + shownChildren().size(); }
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

    QStringList actionNames() const override
    {
        if (!isStop())
            return {};
        // Exactly one action is offered: text entry views take focus, and every other stop is
        // pressed.
        return {qobject_cast<const TextField *>(view()) || qobject_cast<const TextView *>(view())
                    ? QAccessibleActionInterface::setFocusAction()
                    : QAccessibleActionInterface::pressAction()};
    }
    void doAction(const QString &name) override
    {
        // Only the offered action name is acted on, so a view that is not a stop ignores every
        // request.
        if (actionNames().contains(name))
            KeyboardNavigation::press(Stop{view(), -1});
    }

private:
    // A stop of its own; views made of parts are pressed through their parts.
    bool isStop() const
    {
        // Views made of parts, and dialogs, are never stops themselves, so assistive technology
        // lands on their parts instead. Enabled controls, editable text views and table cells are
        // stops; anything else is not.
        const View *v = view();
        if (partCount(v) > 0 || qobject_cast<const DialogView *>(v))
            return false;
        if (auto *c = qobject_cast<const Control *>(v))
            return c->isEnabled();
        if (auto *tv = qobject_cast<const TextView *>(v))
            return tv->isEditable();
        return qobject_cast<const TableViewCell *>(v) != nullptr;
    }

    static QString name(const View *v)
    {
        if (auto *l = qobject_cast<const Label *>(v))
            return l->text();
        // A button falls back from its title to its image's name and then to its background
        // image's name. For example, an untitled button with the image "img/close.png" reads
        // "close".
        if (auto *b = qobject_cast<const Button *>(v)) {
            if (!b->currentTitle().isEmpty())
                return b->currentTitle();
            const QString picture = pictureName(b->currentImage());
            return picture.isEmpty() ? pictureName(b->currentBackgroundImage()) : picture;
        }
        if (auto *f = qobject_cast<const TextField *>(v))
            return f->placeholder();
        if (auto *iv = qobject_cast<const ImageView *>(v))
            return pictureName(iv->image());
        if (auto *a = qobject_cast<const AlertView *>(v))
            return a->title();
        if (auto *sheet = qobject_cast<const ActionSheet *>(v))
            return sheet->title();
        // A navigation bar reads as the title of its top item, or as nothing when it has none.
        if (auto *bar = qobject_cast<const NavigationBar *>(v))
            return bar->topItem() ? bar->topItem()->title() : QString();
        if (auto *sb = qobject_cast<const SearchBar *>(v))
            return sb->placeholder();
        if (auto *cell = qobject_cast<const TableViewCell *>(v))
            return labelTexts(cell);
        if (auto *w = qobject_cast<const Window *>(v))
            return w->windowTitle();
        return QString();
    }

    // The views under this one as they show: hidden ones and widgets that are not views
    // (a field's editor, the focus ring) are left out.
    QList<View *> shownChildren() const
    {
        QList<View *> out;
        if (isLeaf(view()))
            return out;
        // A scroll view's content lies in a view of its own that nobody needs to hear of.
        if (qobject_cast<const ScrollView *>(view())) {
            // subviews() is used here instead of children(), and window-level views are not
            // filtered out on this path.
            for (View *c : view()->subviews())
                if (!c->isHidden())
                    out.append(c);
            return out;
        }
        // QObject child order is kept. The cast drops widgets that are not views, and top-level
        // views are left out.
        for (QObject *o : view()->children())
            if (auto *c = qobject_cast<View *>(o); c && !c->isHidden() && !c->isWindow())
                out.append(c);
        return out;
    }

    // Maps a part index to the id Qt assigned when the part was registered. It is mutable because
    // the const child() fills it on demand. Entries stay until the destructor runs, and a part
    // whose index no longer exists reports itself as invalid.
    mutable QHash<int, QAccessible::Id> m_parts;
    friend class PartAccessible;
};

// One tappable part of a view (see partCount); owned by the view's interface.
class PartAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // m_view is a QPointer, so a deleted view turns isValid false instead of leaving a dangling
    // pointer.
    PartAccessible(View *v, int index) : m_view(v), m_index(index) {}

    // This is also false once the view has fewer parts than m_index + 1.
    bool isValid() const override { return m_view && m_index < partCount(m_view); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    // Qt hands back the cached ViewAccessible of the view, so indexOfChild can compare this result
    // with itself.
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}

    QAccessible::Role role() const override
    {
        // Dialog parts are buttons; tab-bar and segment parts are tabs.
        return qobject_cast<const DialogView *>(m_view.data()) ? QAccessible::Button : QAccessible::PageTab;
    }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        if (auto *d = qobject_cast<const DialogView *>(m_view.data()))
            return t == QAccessible::Name ? d->buttonTitleAtIndex(m_index) : QString();
        if (auto *bar = qobject_cast<const TabBar *>(m_view.data())) {
            const TabBarItem *item = bar->items().value(m_index);
            if (!item)
                return QString();
            if (t == QAccessible::Name)
                return item->title().isEmpty() ? pictureName(item->image()) : item->title();
            return t == QAccessible::Description ? item->badgeValue() : QString();
        }
        if (auto *seg = qobject_cast<const SegmentedControl *>(m_view.data()))
            return t == QAccessible::Name ? seg->titleForSegmentAtIndex(m_index) : QString();
        return QString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        // The part's rectangle is shifted by the view's widgetOrigin, then mapped to the screen
        // with its size kept. For example, local (40,0,80,44) with origin (0,20) maps the widget
        // point (40,20) and keeps 80x44.
        const QRectF local = KeyboardNavigation::rectOf(Stop{m_view, m_index});
        const QPoint origin = m_view->mapToGlobal((local.topLeft() + m_view->widgetOrigin()).toPoint());
        return QRect(origin, local.size().toSize());
    }

    QAccessible::State state() const override
    {
        // The state is built from nothing, since a part has no widget to inherit state from.
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.invisible = !m_view->isVisibleOnScreen();
        s.focusable = true;
        s.focused = hasFocus(m_view, m_index);
        if (auto *bar = qobject_cast<const TabBar *>(m_view.data())) {
            s.selectable = true;
            s.selected = bar->selectedIndex() == m_index;
            const TabBarItem *item = bar->items().value(m_index);
            // A tab index with no item reads as disabled.
            s.disabled = !item || !item->isEnabled();
        } else if (auto *seg = qobject_cast<const SegmentedControl *>(m_view.data())) {
            s.selectable = true;
            s.selected = seg->selectedSegmentIndex() == m_index;
            s.disabled = !seg->isEnabled();
        }
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid())
            KeyboardNavigation::press(Stop{m_view, m_index});
    }

private:
    QPointer<View> m_view;
    int m_index;
};

ViewAccessible::~ViewAccessible()
{
    // Each part registered by child() is deleted here, once its owning interface goes.
    for (QAccessible::Id id : std::as_const(m_parts))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *ViewAccessible::child(int index) const
{
    const int parts = partCount(view());
    // Indices below parts address parts and the rest address shown views. For example, with 3
    // parts, index 4 gives views.at(1).
    if (index < 0)
        return nullptr;
    if (index < parts) {
        auto it = m_parts.constFind(index);
        if (it == m_parts.constEnd())
            it = m_parts.insert(index, QAccessible::registerAccessibleInterface(new PartAccessible(view(), index)));
        return QAccessible::accessibleInterface(*it);
    }
    const QList<View *> views = shownChildren();
    // An index past the last shown view gives nullptr.
    return index - parts < views.size() ? QAccessible::queryAccessibleInterface(views.at(index - parts)) : nullptr;
}

int ViewAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    if (auto *part = dynamic_cast<const PartAccessible *>(child))
        return part->parent() == this ? m_parts.key(QAccessible::uniqueId(const_cast<PartAccessible *>(part)), -1) : -1;
    // Views are offset past the parts, matching the numbering used in child().
    const int at = shownChildren().indexOf(qobject_cast<View *>(child->object()));
    return at < 0 ? -1 : partCount(view()) + at;
}

QAccessibleInterface *makeInterface(const QString &, QObject *object)
{
    // Returning nullptr for an object that is not a View lets Qt try its other factories.
    if (auto *v = qobject_cast<View *>(object))
        return new ViewAccessible(v);
    return nullptr;
}

} // namespace

void Accessibility::install()
{
    static bool installed = false;
    // The static flag makes repeated calls install the factory only once.
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(makeInterface);
}

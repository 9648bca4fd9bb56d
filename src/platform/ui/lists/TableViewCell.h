// A table row: a content view with a text label, a detail label (value 1, value 2 and
// subtitle styles) and an image view, laid out as the phone's four cell styles; an
// accessory (disclosure, check mark or a view); a background view; selection style.
// Screens may add their own views to the cell (or to its content view) and find them
// again by tag.
#pragma once

#include "platform/ui/core/View.h"

class ImageView;
class Label;

class TableViewCell : public View
{
    Q_OBJECT
public:
    TableViewCell(TableViewCellStyle style, const QString &reuseIdentifier);
    ~TableViewCell() override;

    TableViewCellStyle style() const { return m_style; }
    QString reuseIdentifier() const { return m_reuseIdentifier; }

    View *contentView() const { return m_contentView; }
    Label *textLabel() const;
    Label *detailTextLabel() const; // nullptr for the default style
    ImageView *imageView() const;

    TableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(TableViewCellAccessoryType t);
    View *accessoryView() const { return m_accessoryView; }
    void setAccessoryView(View *v); // the cell owns it
    View *backgroundView() const { return m_backgroundView; }
    void setBackgroundView(View *v); // the cell owns it; the old one is deleted
    View *selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(View *v);
    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle s);

    bool isSelected() const { return m_selected; }
    void setSelected_animated(bool selected, bool animated);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted_animated(bool highlighted, bool animated);

    bool isEditing() const { return m_editing; }
    // The swipe-revealed delete button is showing on this cell.
    bool showingDeleteConfirmation() const { return m_showingDelete; }

    // Called before the table hands the cell out again from its reuse queue.
    virtual void prepareForReuse();

protected:
    void drawRect(QPainter &p, const QRectF &rect) override;
    void layoutSubviews() override;

private:
    friend class TableView;
    void ensureLabels() const;
    void layoutParts();
    void layoutContent(bool besideAccessory);
    void setShowingDeleteConfirmation(bool on, const QString &title);
    TableViewCellStyle m_style;
    QString m_reuseIdentifier;
    View *m_contentView;
    mutable Label *m_textLabel = nullptr;
    mutable Label *m_detailTextLabel = nullptr;
    mutable ImageView *m_imageView = nullptr;
    TableViewCellAccessoryType m_accessoryType = TableViewCellAccessoryType::None;
    View *m_accessoryView = nullptr;
    View *m_backgroundView = nullptr;
    View *m_selectedBackgroundView = nullptr;
    TableViewCellSelectionStyle m_selectionStyle = TableViewCellSelectionStyle::Blue;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_editing = false;
    bool m_showingDelete = false;
    View *m_deleteButton = nullptr;
    bool m_groupedFirst = false, m_groupedLast = false, m_grouped = false;
    double m_separatorInset = 15;
    bool m_drawSeparator = true;
    QColor m_separatorColor;
};

// A button, custom (draws only what it is given) or system (tinted title, dims while
// pressed). Title, title colour, image and background image per state, with fallback
// to the normal state; content, title and image insets; touch-up-inside through
// Control::addAction.
#pragma once

#include "platform/ui/controls/Control.h"
#include "platform/ui/core/Image.h"

#include <QHash>

class Label;

class Button : public Control
{
    Q_OBJECT
public:
    explicit Button(ButtonType type = ButtonType::Custom, const QRectF &frame = QRectF());
    static Button *buttonWithType(ButtonType type) { return new Button(type); }

    ButtonType buttonType() const { return m_type; }

    void setTitle_forState(const QString &title, ControlState state);
    QString titleForState(ControlState state) const;
    void setTitleColor_forState(const QColor &color, ControlState state);
    QColor titleColorForState(ControlState state) const;
    void setImage_forState(const Image &image, ControlState state);
    Image imageForState(ControlState state) const;
    void setBackgroundImage_forState(const Image &image, ControlState state);
    Image backgroundImageForState(ControlState state) const;

    QString currentTitle() const;
    QColor currentTitleColor() const;
    Image currentImage() const;
    Image currentBackgroundImage() const;

    // The label that draws the title: set its font here (titleLabel()->setFont).
    Label *titleLabel() const { return m_titleLabel; }
    EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const EdgeInsets &i);
    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const EdgeInsets &i);
    EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const EdgeInsets &i);
    bool adjustsImageWhenHighlighted() const { return m_adjustsImage; }
    void setAdjustsImageWhenHighlighted(bool on);

    QSizeF sizeThatFits(const QSizeF &size) const override;

protected:
    void drawRect(QPainter &p, const QRectF &rect) override;
    void layoutSubviews() override;
    void stateChanged(ControlStates previous) override;

private:
    void refreshTitle();
    template <typename T>
    T lookup(const QHash<int, T> &map, ControlStates state) const;
    QRectF imageRect() const;
    QRectF titleRect() const;
    ButtonType m_type;
    Label *m_titleLabel;
    QHash<int, QString> m_titles;
    QHash<int, QColor> m_titleColors;
    QHash<int, Image> m_images;
    QHash<int, Image> m_backgrounds;
    EdgeInsets m_contentInsets, m_titleInsets, m_imageInsets;
    bool m_adjustsImage = true;
};

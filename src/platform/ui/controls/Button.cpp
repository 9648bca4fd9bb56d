/*
 * Implements a button that keeps titles, title colours, images and background images per control
 * state in hashes, and resolves the current state through lookup with fallbacks. The resolved
 * title and colour are copied onto a private Label child. Every setter and each state change goes
 * through refreshTitle, which lays the label out again. imageRect and titleRect centre the image
 * and the title together as one side-by-side pair. drawRect paints the background, then the image,
 * and on a pressed custom button darkens any picture that has no highlighted variant of its own.
 */
#include "platform/ui/controls/Button.h"

#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Style.h"

#include <QPainter>

namespace {
int key(ControlState s)
{
    // The key is the raw state bits, so a combined state such as Highlighted plus Selected is an
    // entry of its own.
    return int(s);
}

// Darkens a picture where it is opaque, as a pressed custom button shows its images.
QImage darkened(const QImage &src)
{
    QImage img = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    // SourceAtop keeps the picture's alpha, so the shade lands only where the picture is opaque
    // and transparent pixels stay clear.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(img.rect(), Style::standard().button.pressedImageShade);
    return img;
}
} // namespace

Button::Button(ButtonType type, const QRectF &frame) : Control(frame), m_type(type), m_titleLabel(new Label())
{
    m_titleLabel->setProperty("verolt_private", true);
    const ButtonStyle &st = Style::standard().button;
    m_titleLabel->setFont(Font::systemFontOfSize(st.titleFontSize));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setLineBreakMode(LineBreakMode::TruncateMiddle);
    addSubview(m_titleLabel);
    // System buttons get a normal and a disabled colour. Custom buttons get only a normal colour,
    // so a disabled custom button falls back to it through lookup.
    if (type == ButtonType::System) {
        m_titleColors.insert(key(ControlState::Normal), st.systemTitleColor);
        m_titleColors.insert(key(ControlState::Disabled), st.disabledTitleColor);
    } else {
        m_titleColors.insert(key(ControlState::Normal), st.customTitleColor);
    }
    refreshTitle();
}

template <typename T>
T Button::lookup(const QHash<int, T> &map, ControlStates state) const
{
    const int s = int(state);
    // The exact state wins, then Disabled, Selected and Highlighted in that order, then Normal.
    // For example, disabled plus highlighted with both entries set yields Disabled. With no Normal
    // entry the result is a default-constructed T.
    if (map.contains(s))
        return map.value(s);
    if ((state & ControlState::Disabled) && map.contains(key(ControlState::Disabled)))
        return map.value(key(ControlState::Disabled));
    if ((state & ControlState::Selected) && map.contains(key(ControlState::Selected)))
        return map.value(key(ControlState::Selected));
    if ((state & ControlState::Highlighted) && map.contains(key(ControlState::Highlighted)))
        return map.value(key(ControlState::Highlighted));
    return map.value(key(ControlState::Normal));
}

void Button::setTitle_forState(const QString &title, ControlState state)
{
    m_titles.insert(key(state), title);
    refreshTitle();
}
QString Button::titleForState(ControlState state) const
{
    return lookup(m_titles, state);
}

void Button::setTitleColor_forState(const QColor &color, ControlState state)
{
    m_titleColors.insert(key(state), color);
    refreshTitle();
}
QColor Button::titleColorForState(ControlState state) const
{
    return lookup(m_titleColors, state);
}

void Button::setImage_forState(const Image &image, ControlState state)
{
    m_images.insert(key(state), image);
    // An image changes where the title sits, so the label is laid out again here as well.
    refreshTitle();
}
Image Button::imageForState(ControlState state) const
{
    return lookup(m_images, state);
}

void Button::setBackgroundImage_forState(const Image &image, ControlState state)
{
    m_backgrounds.insert(key(state), image);
    refreshTitle();
}
Image Button::backgroundImageForState(ControlState state) const
{
    return lookup(m_backgrounds, state);
}

QString Button::currentTitle() const
{
    return lookup(m_titles, state());
}
QColor Button::currentTitleColor() const
{
    return lookup(m_titleColors, state());
}
Image Button::currentImage() const
{
    return lookup(m_images, state());
}
Image Button::currentBackgroundImage() const
{
    return lookup(m_backgrounds, state());
}

void Button::setContentEdgeInsets(const EdgeInsets &i)
{
    m_contentInsets = i;
    // Lays out at once, so the label moves without waiting for a layout pass.
    layoutSubviews();
    update();
}
void Button::setTitleEdgeInsets(const EdgeInsets &i)
{
    m_titleInsets = i;
    layoutSubviews();
    update();
}
void Button::setImageEdgeInsets(const EdgeInsets &i)
{
    m_imageInsets = i;
    layoutSubviews();
    update();
}
void Button::setAdjustsImageWhenHighlighted(bool on)
{
    m_adjustsImage = on;
    update();
}

void Button::stateChanged(ControlStates)
{
    refreshTitle();
}

// The title label follows the current state's title and colour.
void Button::refreshTitle()
{
    const QString title = currentTitle();
    m_titleLabel->setText(title);
    QColor c = currentTitleColor();
    // A pressed system button shows its title faded by the style's highlighted alpha.
    if (m_type == ButtonType::System && isHighlighted())
        c.setAlphaF(c.alphaF() * Style::standard().button.systemHighlightedAlpha);
    m_titleLabel->setTextColor(c);
    m_titleLabel->setHidden(title.isEmpty());
    layoutSubviews();
    update();
}

// Image and title side by side, centred in the content rectangle, each moved by its insets.
QRectF Button::imageRect() const
{
    const QRectF content = m_contentInsets.insetRect(bounds());
    const Image img = currentImage();
    if (img.isNull())
        return QRectF();
    QSizeF is = img.size();
    const QString title = currentTitle();
    // The title width is capped to what the content leaves beside the image, and is used only to
    // centre the pair.
    const double tw =
        title.isEmpty() ? 0 : qMin(m_titleLabel->sizeThatFits(QSizeF()).width(), content.width() - is.width());
    // An image larger than the content on either axis shrinks, keeping its aspect ratio.
    if (is.width() > content.width() || is.height() > content.height())
        is.scale(content.size(), Qt::KeepAspectRatio);
    const double total = is.width() + qMax(0.0, tw);
    // With a content centre x of 50, a 20-wide image and a 40-wide title, the total is 60. The
    // image spans 20 to 40, and titleRect starts the title at 40.
    QRectF r(content.center().x() - total / 2, content.center().y() - is.height() / 2, is.width(), is.height());
    // Insets shift the image by half their difference; left 10 and right 0 move it 5 to the right.
    return r.translated((m_imageInsets.left - m_imageInsets.right) / 2, (m_imageInsets.top - m_imageInsets.bottom) / 2);
}

QRectF Button::titleRect() const
{
    // Title insets narrow the area the title may take and move it within the content,
    // as on the phone; they never eat into the title's own width.
    const QRectF content = m_contentInsets.insetRect(bounds());
    const QRectF area = m_titleInsets.insetRect(content);
    const QRectF ir = imageRect();
    const double iw = ir.isNull() ? 0 : ir.width();
    const QSizeF ts = m_titleLabel->sizeThatFits(QSizeF());
    // The title's width is clipped to the inset area minus the image, and never goes below zero.
    const double tw = qMin(ts.width(), qMax(0.0, area.width() - iw));
    const double total = iw + tw;
    const double shift = (m_titleInsets.left - m_titleInsets.right) / 2;
    // The title spans the full height of the inset area, shifted by half the difference of its
    // left and right insets.
    return QRectF(content.center().x() - total / 2 + iw + shift, area.top(), tw, qMax(0.0, area.height()));
}

void Button::layoutSubviews()
{
    if (m_titleLabel)
        m_titleLabel->setFrame(titleRect());
}

QSizeF Button::sizeThatFits(const QSizeF &) const
{
    // The size passed in is ignored. Widths add, the taller of title and image sets the height,
    // and only the content insets are counted.
    const QSizeF ts = currentTitle().isEmpty() ? QSizeF() : m_titleLabel->sizeThatFits(QSizeF());
    const QSizeF is = currentImage().size();
    return QSizeF(ts.width() + is.width() + m_contentInsets.left + m_contentInsets.right,
                  qMax(ts.height(), is.height()) + m_contentInsets.top + m_contentInsets.bottom);
}

void Button::drawRect(QPainter &p, const QRectF &rect)
{
    const ButtonStyle &st = Style::standard().button;
    // Darkening applies only to a pressed custom button that adjusts its images.
    const bool dim = isHighlighted() && m_adjustsImage && m_type == ButtonType::Custom;
    const Image bg = currentBackgroundImage();
    if (!bg.isNull()) {
        // The darkened copy keeps the scale and cap insets, so it stretches like the original.
        if (dim && !m_backgrounds.contains(key(ControlState::Highlighted)))
            Image(darkened(bg.toQImage()), bg.scale()).resizableImageWithCapInsets(bg.capInsets()).drawInRect(p, rect);
        else
            bg.drawInRect(p, rect);
    }
    const Image img = currentImage();
    if (!img.isNull()) {
        const QRectF ir = imageRect();
        p.save();
        if (!isEnabled())
            p.setOpacity(st.disabledImageAlpha);
        // setOpacity replaces the value, so on a highlighted system button this alpha wins over
        // the disabled one.
        if (m_type == ButtonType::System && isHighlighted())
            p.setOpacity(st.systemHighlightedAlpha);
        if (dim && !m_images.contains(key(ControlState::Highlighted)))
            Image(darkened(img.toQImage()), img.scale()).drawInRect(p, ir);
        else
            img.drawInRect(p, ir);
        p.restore();
    }
    // The fill shows only when no picture was drawn and the background colour is visible.
    if (dim && bg.isNull() && img.isNull() && backgroundColor().isValid() && backgroundColor().alpha() > 0) {
        // A plain coloured custom button darkens a little while pressed.
        p.fillRect(rect, st.pressedFillShade);
    }
}

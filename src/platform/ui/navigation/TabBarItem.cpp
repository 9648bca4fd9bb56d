/*
 * Holds a tab's title, pictures, tag, badge and enabled flag, and fits every picture as it is set.
 * Every setter defined here emits changed; setTag does not.
 */
#include "platform/ui/navigation/TabBarItem.h"

#include "platform/ui/core/Style.h"

namespace {
// Tab pictures are fitted into a 30 x 30 box, enlarged when smaller.
Image fitted(const Image &image)
{
    const double side = Style::standard().tabBar.imageSize;
    // A null image is returned as it is; any other is scaled to fit a square of the style's
    // imageSize.
    return image.isNull() ? image : image.scaledToFitSize(QSizeF(side, side));
}
} // namespace

TabBarItem::TabBarItem(const QString &title, const Image &image, int tag)
    : m_title(title), m_image(fitted(image)), m_tag(tag)
{
}

// This constructor leaves the tag at its default of 0.
TabBarItem::TabBarItem(const QString &title, const Image &image, const Image &selectedImage)
    : m_title(title), m_image(fitted(image)), m_selectedImage(fitted(selectedImage))
{
}

TabBarItem::~TabBarItem() = default;

void TabBarItem::setTitle(const QString &t)
{
    m_title = t;
    emit changed();
}
void TabBarItem::setImage(const Image &image)
{
    m_image = fitted(image);
    emit changed();
}
void TabBarItem::setSelectedImage(const Image &image)
{
    m_selectedImage = fitted(image);
    emit changed();
}
void TabBarItem::setBadgeValue(const QString &badge)
{
    m_badge = badge;
    emit changed();
}
void TabBarItem::setEnabled(bool on)
{
    m_enabled = on;
    emit changed();
}

// A tab's item: title, image (fitted to 30 x 30 points, scaled up when smaller), an
// optional selected image, a tag and a badge (a null or empty badge shows none).
#pragma once

#include "platform/ui/core/Image.h"

#include <QObject>

class TabBarItem : public QObject
{
    Q_OBJECT
public:
    TabBarItem(const QString &title, const Image &image, int tag);
    TabBarItem(const QString &title, const Image &image, const Image &selectedImage);
    ~TabBarItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString &t);
    Image image() const { return m_image; } // already fitted to 30 x 30
    void setImage(const Image &image);
    Image selectedImage() const { return m_selectedImage; }
    void setSelectedImage(const Image &image);
    int tag() const { return m_tag; }
    void setTag(int t) { m_tag = t; }
    QString badgeValue() const { return m_badge; }
    void setBadgeValue(const QString &badge);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);

signals:
    void changed();

private:
    QString m_title;
    Image m_image, m_selectedImage;
    int m_tag = 0;
    QString m_badge;
    bool m_enabled = true;
};

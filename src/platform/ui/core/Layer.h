// The drawing properties of a view that the phone keeps on its layer: corner radius,
// border, shadow, clipping, and the running key-path animations. Owned by its View.
#pragma once

#include "platform/ui/core/BasicAnimation.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <memory>

class View;

class Layer
{
public:
    explicit Layer(View *view);
    ~Layer();

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double r);
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool on);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double w);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &c);
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor &c);
    QSizeF shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(const QSizeF &o);
    double shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(double o);
    double shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(double r);

    // Adding under a key replaces the animation of that key. Each starts at once.
    void addAnimation_forKey(const BasicAnimation &animation, const QString &key);
    void removeAnimationForKey(const QString &key);
    void removeAllAnimations();
    QStringList animationKeys() const;
    const BasicAnimation *animationForKey(const QString &key) const;

    // What the running animations make of the drawing right now (tests and painting).
    double presentationRotation() const; // radians, added to the view's own
    QPointF presentationOffset() const;  // points, added to the view's position
    double presentationOpacity() const;  // multiplies alpha

    View *view() const { return m_view; }

private:
    friend class View;
    View *m_view;
    double m_cornerRadius = 0;
    bool m_masksToBounds = false;
    double m_borderWidth = 0;
    QColor m_borderColor = Qt::black;
    QColor m_shadowColor = Qt::black;
    QSizeF m_shadowOffset = QSizeF(0, -3);
    double m_shadowOpacity = 0;
    double m_shadowRadius = 3;
    struct Animations;
    std::unique_ptr<Animations> m_animations;
};

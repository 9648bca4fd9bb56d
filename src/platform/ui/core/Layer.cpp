/*
 * Keeps a view's drawn-only properties and its key-path animations. Running animations sit in a
 * map by key with their start time. One Animator tick per layer redraws the view while any remain
 * and drops those past their total time. The presentation getters read the same clock to give the
 * current rotation, offset and opacity when the view draws, leaving the view's own properties
 * unchanged.
 */
#include "platform/ui/core/Layer.h"

#include "platform/ui/core/Animator.h"
#include "platform/ui/core/View.h"
#include "platform/ui/core/ViewInternals.h"

#include <QMap>
#include <QPointer>
#include <cmath>

struct Layer::Animations
{
    struct Running
    {
        BasicAnimation animation;
        qint64 startMs = 0;
    };
    // One animation per key: adding under a key already in use replaces it and restarts it.
    QMap<QString, Running> running;
    AnimationHandle ticker; // redraws the view while anything runs
};

Layer::Layer(View *view) : m_view(view), m_animations(std::make_unique<Animations>()) {}

Layer::~Layer() = default;

void Layer::setCornerRadius(double r)
{
    m_cornerRadius = r;
    // Corner radius and masking go through layerChanged; border and shadow only repaint the view.
    ViewInternals::layerChanged(m_view);
}
void Layer::setMasksToBounds(bool on)
{
    m_masksToBounds = on;
    ViewInternals::layerChanged(m_view);
}
void Layer::setBorderWidth(double w)
{
    m_borderWidth = w;
    m_view->update();
}
void Layer::setBorderColor(const QColor &c)
{
    m_borderColor = c;
    m_view->update();
}
void Layer::setShadowColor(const QColor &c)
{
    m_shadowColor = c;
    m_view->update();
}
void Layer::setShadowOffset(const QSizeF &o)
{
    m_shadowOffset = o;
    m_view->update();
}
void Layer::setShadowOpacity(double o)
{
    m_shadowOpacity = o;
    m_view->update();
}
void Layer::setShadowRadius(double r)
{
    m_shadowRadius = r;
    m_view->update();
}

namespace {
// A 0.5 s animation repeated 3 times runs 1500 ms; a repeat count of 0 means one duration.
double totalMs(const BasicAnimation &a)
{
    return a.duration * 1000.0 * (a.repeatCount > 0 ? a.repeatCount : 1.0);
}

// Progress of one running animation at now: the value between from and to.
double valueAt(const BasicAnimation &a, qint64 startMs, qint64 nowMs, double current)
{
    // At least 1 ms, so a zero duration does not divide by zero.
    const double durMs = qMax(1.0, a.duration * 1000.0);
    const double elapsed = double(nowMs - startMs);
    const double cycles = elapsed / durMs;
    // The fraction within the current cycle: 1250 ms into a 500 ms cycle gives cycles = 2.5, so t
    // = 0.5.
    double t = cycles - std::floor(cycles);
    // Past the total time, t is held at 1 so the value rests on the to value instead of wrapping
    // to 0.
    if (elapsed >= totalMs(a))
        t = 1.0;
    const double f = a.timingFunction.valueAt(t);
    // A missing from or to value uses the current value the caller passes.
    const double from = a.fromValue.isValid() ? a.fromValue.toDouble() : current;
    const double to = a.toValue.isValid() ? a.toValue.toDouble() : current;
    return from + (to - from) * f;
}
} // namespace

void Layer::addAnimation_forKey(const BasicAnimation &animation, const QString &key)
{
    Animations::Running r;
    r.animation = animation;
    r.startMs = Animator::nowMs();
    m_animations->running.insert(key, r);
    // The ticker stops once its tick returns false, so the next add after that starts a new one.
    if (!m_animations->ticker.isRunning()) {
        QPointer<View> view = m_view;
        m_animations->ticker = Animator::start([this, view](qint64 now) {
            if (!view)
                return false;
            auto &run = m_animations->running;
            for (auto it = run.begin(); it != run.end();) {
                // Animations expire on the same total time that valueAt uses.
                if (now - it->startMs >= totalMs(it->animation))
                    it = run.erase(it);
                else
                    ++it;
            }
            ViewInternals::layerChanged(m_view);
            // Returning false ends the ticker when nothing is left to animate.
            return !run.isEmpty();
        });
    }
    ViewInternals::layerChanged(m_view);
}

void Layer::removeAnimationForKey(const QString &key)
{
    m_animations->running.remove(key);
    ViewInternals::layerChanged(m_view);
}

void Layer::removeAllAnimations()
{
    m_animations->running.clear();
    ViewInternals::layerChanged(m_view);
}

QStringList Layer::animationKeys() const
{
    return m_animations->running.keys();
}

const BasicAnimation *Layer::animationForKey(const QString &key) const
{
    auto it = m_animations->running.constFind(key);
    return it == m_animations->running.constEnd() ? nullptr : &it->animation;
}

double Layer::presentationRotation() const
{
    double r = 0;
    const qint64 now = Animator::nowMs();
    // Rotations from all matching keys add up, starting from 0.
    for (const auto &run : m_animations->running)
        if (run.animation.keyPath == QLatin1String("transform.rotation.z")
            || run.animation.keyPath == QLatin1String("transform.rotation"))
            r += valueAt(run.animation, run.startMs, now, 0);
    return r;
}

QPointF Layer::presentationOffset() const
{
    // position.x / position.y animate the layer's centre in its superview.
    QPointF off;
    const qint64 now = Animator::nowMs();
    // position values are absolute centres, so the offset is their distance from the view's own
    // centre. If two keys animate the same axis, the later one in key order wins.
    const QPointF c = m_view->center();
    for (const auto &run : m_animations->running) {
        if (run.animation.keyPath == QLatin1String("position.y"))
            off.setY(valueAt(run.animation, run.startMs, now, c.y()) - c.y());
        else if (run.animation.keyPath == QLatin1String("position.x"))
            off.setX(valueAt(run.animation, run.startMs, now, c.x()) - c.x());
    }
    return off;
}

double Layer::presentationOpacity() const
{
    double o = 1.0;
    const qint64 now = Animator::nowMs();
    // Opacities from several keys multiply and the product is clamped to the range 0 to 1.
    for (const auto &run : m_animations->running)
        if (run.animation.keyPath == QLatin1String("opacity"))
            o *= valueAt(run.animation, run.startMs, now, 1.0);
    return qBound(0.0, o, 1.0);
}

// Internal to the widgets: what animations and containers may change on a view
// without going through its public setters.
#pragma once

#include "platform/ui/core/Animator.h"
#include "platform/ui/core/View.h"

struct ViewInternals
{
    static void setShownFrame(View *v, const QRectF &f);
    static void setShownAlpha(View *v, double a);
    static void setShownRotation(View *v, double r);
    static QRectF shownFrame(const View *v) { return v->m_shownFrame; }
    static double shownAlpha(const View *v) { return v->m_shownAlpha; }
    static double shownRotation(const View *v) { return v->m_shownRotation; }
    static std::shared_ptr<AnimationHandle> &runningAnimation(View *v, AnimatedProperty p)
    {
        return v->m_runningAnimations.at(size_t(p));
    }
    static void layerChanged(View *v)
    {
        v->updateEffect();
        v->update();
    }
    // Whether the effective touch state (own flag, alpha, ancestors) lets v take touches.
    static bool takesTouches(const View *v) { return v->m_effectiveInteraction; }
    // Puts next in slot as one of the holder's own parts (left out of subviews()) and
    // deletes the one it replaces later; false, changing nothing, when next is there.
    static bool replacePartView(View *&slot, View *next)
    {
        if (slot == next)
            return false;
        if (slot)
            slot->deleteLater();
        slot = next;
        if (next)
            next->setProperty("verolt_private", true);
        return true;
    }
};

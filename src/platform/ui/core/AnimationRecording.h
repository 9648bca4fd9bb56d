// Internal: what a block animation records from the view setters called inside it.
#pragma once

#include "platform/ui/core/Animations.h"
#include "platform/ui/core/Animator.h"
#include "platform/ui/core/View.h"

#include <QList>
#include <QPointer>
#include <functional>

struct Animations::Recording
{
    struct Change
    {
        QPointer<View> view;
        AnimatedProperty property = AnimatedProperty::Frame;
        QRectF fromFrame, toFrame;
        double from = 0, to = 0;
    };
    double duration = 0.2;
    double delay = 0;
    Animations::Curve curve = Animations::EaseInOut;
    QList<Change> changes;
    std::function<void(bool)> completion;
};

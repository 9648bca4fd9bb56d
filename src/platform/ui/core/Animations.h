// Block animations of view properties: inside the block, setFrame / setCenter /
// setAlpha / setTransformRotation record a change that then runs over the duration
// (on the foundation's Timer: tests on the virtual clock advance it); the completion
// runs when it has finished. The older begin/commit form is here too.
#pragma once

#include "platform/ui/core/BasicAnimation.h"

#include <QString>
#include <functional>

class Animations
{
public:
    enum Curve { EaseInOut, EaseIn, EaseOut, Linear };

    static void animateWithDuration_animations(double seconds, std::function<void()> animations);
    static void animateWithDuration_animations_completion(double seconds, std::function<void()> animations,
                                                          std::function<void(bool finished)> completion);
    static void animateWithDuration_delay_options_animations_completion(double seconds, double delay, Curve curve,
                                                                        std::function<void()> animations,
                                                                        std::function<void(bool finished)> completion);

    // beginAnimations_context ... commitAnimations: the changes between them animate.
    static void beginAnimations_context(const QString &name);
    static void setAnimationDuration(double seconds);
    static void setAnimationCurve(Curve curve);
    static void commitAnimations();

    // Off: every change applies at once and completions run at once (transitions too).
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

    // Internal to the widgets: the animation being recorded, if any.
    struct Recording;
    static Recording *currentRecording();
    // Number of property animations still running (tests settle on zero).
    static int runningCount();
};

/*
 * Records view property changes made inside an animation block and plays them back as eased, timed
 * interpolations. Each animateWithDuration call, or each begin/commit pair, pushes a Recording
 * onto a static stack; while it is on top, code run by the block can reach it through
 * currentRecording() and add Changes to it. run() takes ownership of a popped Recording. With
 * animations disabled or a non-positive duration, it applies every end value at once and calls the
 * completion. Otherwise it registers one Animator tick that moves all changes together, and it
 * records the tick's id in each view's per-property slot so that a later animation of the same
 * property cancels this one.
 */
#include "platform/ui/Animations.h"

#include "platform/ui/AnimationRecording.h"
#include "platform/ui/Animator.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewInternals.h"

#include <QPointer>


namespace {
// Open recordings, innermost last. Nested blocks each push their own, and setAnimationDuration and
// setAnimationCurve touch only the last one.
QList<Animations::Recording *> &stack()
{
    static QList<Animations::Recording *> s;
    return s;
}
// Read when run() starts, not when the block records, so a block recorded while enabled still
// jumps straight to its end values if animations were disabled before its commit.
bool &enabledFlag()
{
    static bool e = true;
    return e;
}
// Raised when run() registers a tick and lowered when that tick reaches t = 1; runningCount()
// reports it.
int &running()
{
    static int r = 0;
    return r;
}

// EaseInOut, and any value not listed, falls through to ease-in-ease-out.
MediaTimingFunction curveFunction(Animations::Curve c)
{
    switch (c) {
    case Animations::EaseIn: return MediaTimingFunction::easeIn();
    case Animations::EaseOut: return MediaTimingFunction::easeOut();
    case Animations::Linear: return MediaTimingFunction::linear();
    case Animations::EaseInOut: break;
    }
    return MediaTimingFunction::easeInEaseOut();
}

// Where the view keeps the id of the animation running on the change's property.
int &animationSlot(const Animations::Recording::Change &c)
{
    // Property 0 is the frame, 1 is alpha and anything else is rotation, the same split that run()
    // uses when it applies values.
    return c.property == 0 ? ViewInternals::frameAnim(c.view)
         : c.property == 1 ? ViewInternals::alphaAnim(c.view)
                           : ViewInternals::rotationAnim(c.view);
}

// The unique_ptr deletes the Recording on return, so the tick below works on copies of the changes
// and the completion, never on rec.
void run(Animations::Recording *rec)
{
    std::unique_ptr<Animations::Recording> owned(rec);
    // Immediate path: changes whose view is already gone are skipped, and the completion still
    // receives true.
    if (!enabledFlag() || rec->duration <= 0) {
        for (auto &c : rec->changes) {
            if (!c.view)
                continue;
            if (c.property == 0) ViewInternals::setShownFrame(c.view, c.toFrame);
            else if (c.property == 1) ViewInternals::setShownAlpha(c.view, c.to);
            else ViewInternals::setShownRotation(c.view, c.to);
        }
        if (rec->completion)
            rec->completion(true);
        return;
    }
    // Start time in milliseconds. With delay 0.5 the start is now + 500, and ticks before it keep
    // t at 0, so the views hold their from values.
    const qint64 start = Animator::nowMs() + qint64(rec->delay * 1000);
    const double durMs = rec->duration * 1000;
    const MediaTimingFunction fn = curveFunction(rec->curve);
    // Shared on the heap so that the tick's copy outlives rec.
    auto changes = std::make_shared<QList<Animations::Recording::Change>>(rec->changes);
    auto completion = rec->completion;
    // Each property's animation replaces one already running on the same property.
    for (auto &c : *changes) {
        if (!c.view)
            continue;
        int &slot = animationSlot(c);
        if (slot)
            Animator::cancel(slot);
        // The loop after Animator::add() writes the real id only into slots that still hold -1.
        slot = -1; // claimed; the real id follows below
    }
    ++running();
    auto finished = std::make_shared<bool>(false);
    // Example with durMs 300 and the tick arriving 150 ms after start: t = 0.5, and f is the
    // curve's value there, so alpha 0 to 1 shows fn.valueAt(0.5).
    const int id = Animator::add([changes, start, durMs, fn, completion, finished](qint64 now) {
        // The branch above guarantees durMs > 0, so the division is defined; t is clamped at 1 so
        // a late frame lands exactly on the end values.
        const double t = now <= start ? 0.0 : qMin(1.0, (now - start) / durMs);
        const double f = fn.valueAt(t);
        for (auto &c : *changes) {
            if (!c.view)
                continue;
            if (c.property == 0) {
                const QRectF a = c.fromFrame, b = c.toFrame;
                ViewInternals::setShownFrame(c.view, QRectF(a.x() + (b.x() - a.x()) * f, a.y() + (b.y() - a.y()) * f,
                                                            a.width() + (b.width() - a.width()) * f,
                                                            a.height() + (b.height() - a.height()) * f));
            } else if (c.property == 1) {
                ViewInternals::setShownAlpha(c.view, c.from + (c.to - c.from) * f);
            } else {
                ViewInternals::setShownRotation(c.view, c.from + (c.to - c.from) * f);
            }
        }
        // Returning true keeps the tick registered; the frame that reaches t = 1 has already
        // applied the end values above.
        if (t < 1.0)
            return true;
        // Slots go back to 0 so that a later animation on these properties does not cancel an id
        // that is no longer registered.
        for (auto &c : *changes) {
            if (!c.view)
                continue;
            int &slot = animationSlot(c);
            slot = 0;
        }
        *finished = true;
        --running();
        if (completion)
            completion(true);
        return false;
    });
    // The id is known only after add(); the first tick comes a frame later, so no slot can be read
    // before this loop runs.
    for (auto &c : *changes) {
        if (!c.view)
            continue;
        int &slot = animationSlot(c);
        if (slot == -1)
            slot = id;
    }
}
} // namespace

// Shorthand with no delay, the ease-in-out curve and no completion.
void Animations::animateWithDuration_animations(double seconds, std::function<void()> animations)
{
    animateWithDuration_delay_options_animations_completion(seconds, 0, EaseInOut, std::move(animations), nullptr);
}

void Animations::animateWithDuration_animations_completion(double seconds, std::function<void()> animations,
                                                           std::function<void(bool)> completion)
{
    animateWithDuration_delay_options_animations_completion(seconds, 0, EaseInOut, std::move(animations), std::move(completion));
}

void Animations::animateWithDuration_delay_options_animations_completion(double seconds, double delay, Curve curve,
                                                                         std::function<void()> animations,
                                                                         std::function<void(bool)> completion)
{
    // Allocated on the heap because run() takes ownership and deletes it.
    auto *rec = new Recording;
    rec->duration = seconds;
    rec->delay = delay;
    rec->curve = curve;
    rec->completion = std::move(completion);
    stack().append(rec);
    if (animations)
        animations();
    // Popped before run(), so a block nested inside animations() has already pushed and popped its
    // own recording.
    stack().removeLast();
    run(rec);
}

// Opens a recording that stays on the stack until commitAnimations(); the name is ignored.
void Animations::beginAnimations_context(const QString &name)
{
    Q_UNUSED(name);
    stack().append(new Recording);
}

// Without an open recording this does nothing.
void Animations::setAnimationDuration(double seconds)
{
    if (!stack().isEmpty())
        stack().last()->duration = seconds;
}

void Animations::setAnimationCurve(Curve curve)
{
    if (!stack().isEmpty())
        stack().last()->curve = curve;
}

// A commit without a matching begin is ignored; otherwise the innermost recording is popped and
// run.
void Animations::commitAnimations()
{
    if (stack().isEmpty())
        return;
    run(stack().takeLast());
}

void Animations::setAnimationsEnabled(bool enabled) { enabledFlag() = enabled; }
bool Animations::areAnimationsEnabled() { return enabledFlag(); }

// Null outside any animation block.
Animations::Recording *Animations::currentRecording()
{
    return stack().isEmpty() ? nullptr : stack().last();
}

int Animations::runningCount() { return running(); }

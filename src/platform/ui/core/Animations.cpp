/*
 * Records the view property changes made inside an animation block and plays them on the shared
 * Animator. A stack of Recordings lets blocks nest: the widgets find the innermost one through
 * currentRecording and add Changes to it while the block's closure runs. When a block closes,
 * run() takes the recording. It either applies every change at once, or starts one tick that moves
 * each change along the chosen curve and calls the completion after the last frame. Each view
 * keeps the handle for each animated property, so animating that property again cancels the old
 * block; running() counts the ticks still alive.
 */
#include "platform/ui/core/Animations.h"

#include "platform/ui/core/AnimationRecording.h"
#include "platform/ui/core/Animator.h"
#include "platform/ui/core/View.h"
#include "platform/ui/core/ViewInternals.h"

#include <QPointer>

#include <memory>
#include <utility>

namespace {
// Open recordings, innermost last. Each was made with new and is deleted by run() once a block
// closes or is committed.
QList<Animations::Recording *> &stack()
{
    static QList<Animations::Recording *> s;
    return s;
}
bool &enabledFlag()
{
    static bool e = true;
    return e;
}
// Number of RunningBlock objects alive, which is one per block tick that the Animator still holds.
int &running()
{
    static int r = 0;
    return r;
}

// EaseInOut, and any value not listed, falls through to easeInEaseOut.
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

// Shows one change at fraction f of its way.
void apply(const Animations::Recording::Change &c, double f)
{
    switch (c.property) {
    case AnimatedProperty::Frame: {
        // Each edge moves linearly: x going from 0 to 100 at f = 0.25 shows 25; width and height
        // move the same way.
        const QRectF a = c.fromFrame, b = c.toFrame;
        ViewInternals::setShownFrame(c.view, QRectF(a.x() + (b.x() - a.x()) * f, a.y() + (b.y() - a.y()) * f,
                                                    a.width() + (b.width() - a.width()) * f,
                                                    a.height() + (b.height() - a.height()) * f));
        break;
    }
    case AnimatedProperty::Alpha: ViewInternals::setShownAlpha(c.view, c.from + (c.to - c.from) * f); break;
    case AnimatedProperty::Rotation: ViewInternals::setShownRotation(c.view, c.from + (c.to - c.from) * f); break;
    }
}

// Counts a block animation as running for as long as its tick lives, however it ends.
struct RunningBlock
{
    RunningBlock() { ++running(); }
    ~RunningBlock() { --running(); }
    RunningBlock(const RunningBlock &) = delete;
    RunningBlock &operator=(const RunningBlock &) = delete;
};

void run(Animations::Recording *rec)
{
    // The recording dies when run returns on either path, so the tick keeps copies of the changes
    // and the completion, never pointers into it.
    std::unique_ptr<Animations::Recording> owned(rec);
    // Instant path: the delay is ignored and the completion gets true before run returns.
    if (!enabledFlag() || rec->duration <= 0) {
        for (const auto &c : rec->changes)
            if (c.view)
                apply(c, 1.0);
        if (rec->completion)
            rec->completion(true);
        return;
    }
    // The delay moves the start: with a delay of 0.5 s and now at 1000 ms, start is 1500, and
    // until then t stays 0 so the views show the from values.
    const qint64 start = Animator::nowMs() + qint64(rec->delay * 1000);
    const double durMs = rec->duration * 1000;
    const MediaTimingFunction fn = curveFunction(rec->curve);
    const QList<Animations::Recording::Change> changes = rec->changes;
    auto completion = rec->completion;
    // Each property's animation replaces one already running on the same property.
    for (const auto &c : changes)
        if (c.view)
            if (auto old = std::exchange(ViewInternals::runningAnimation(c.view, c.property), nullptr))
                old->cancel();
    // Shared only by the tick, so the running count drops when the Animator destroys the tick,
    // whether it finished or was cancelled.
    auto block = std::make_shared<RunningBlock>();
    // A block that moves no view holds itself, and runs only for its completion.
    auto self = std::make_shared<std::shared_ptr<AnimationHandle>>();
    auto handle = std::make_shared<AnimationHandle>(
        Animator::start([changes, start, durMs, fn, completion, block, self](qint64 now) {
            // With durMs 300, a tick 150 ms after start gives t = 0.5; at 300 ms or later t is
            // clamped to 1.
            const double t = now <= start ? 0.0 : qMin(1.0, (now - start) / durMs);
            const double f = fn.valueAt(t);
            for (const auto &c : changes)
                if (c.view)
                    apply(c, f);
            if (t < 1.0)
                return true;
            // Dropping the views' handles stops this id inside the Animator while the tick is
            // still running. runTicks runs a copy of the tick, so the lambda lives until it
            // returns.
            for (const auto &c : changes)
                if (c.view)
                    ViewInternals::runningAnimation(c.view, c.property).reset();
            // Only reached on a natural end; a cancelled block never calls its completion.
            if (completion)
                completion(true);
            return false;
        }));
    // The views hold the animation: it stops when the last of them goes or when one of
    // its properties is set outright or animated anew.
    bool held = false;
    for (const auto &c : changes) {
        if (c.view) {
            ViewInternals::runningAnimation(c.view, c.property) = handle;
            held = true;
        }
    }
    // With no view holding the handle, its destructor would cancel the tick at once. self and the
    // tick now keep each other alive until the Animator drops the tick.
    if (!held)
        *self = handle;
}
} // namespace

// No delay, EaseInOut curve.
void Animations::animateWithDuration_animations(double seconds, std::function<void()> animations)
{
    animateWithDuration_delay_options_animations_completion(seconds, 0, EaseInOut, std::move(animations), nullptr);
}

void Animations::animateWithDuration_animations_completion(double seconds, std::function<void()> animations,
                                                           std::function<void(bool)> completion)
{
    animateWithDuration_delay_options_animations_completion(seconds, 0, EaseInOut, std::move(animations),
                                                            std::move(completion));
}

// The recording is pushed before the closure so that setters inside it find it, and popped before
// run so that later changes do not land in it.
void Animations::animateWithDuration_delay_options_animations_completion(double seconds, double delay, Curve curve,
                                                                         std::function<void()> animations,
                                                                         std::function<void(bool)> completion)
{
    auto *rec = new Recording;
    rec->duration = seconds;
    rec->delay = delay;
    rec->curve = curve;
    rec->completion = std::move(completion);
    stack().append(rec);
    if (animations)
        animations();
    stack().removeLast();
    run(rec);
}

// The name is ignored. Nothing animates until commitAnimations takes this recording off the stack.
void Animations::beginAnimations_context(const QString &name)
{
    Q_UNUSED(name);
    stack().append(new Recording);
}

// Sets the innermost open recording, which may also be one opened by animateWithDuration; outside
// any block it does nothing.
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

// A commit with no open block is ignored; otherwise the innermost block runs.
void Animations::commitAnimations()
{
    if (stack().isEmpty())
        return;
    run(stack().takeLast());
}

void Animations::setAnimationsEnabled(bool enabled)
{
    enabledFlag() = enabled;
}
bool Animations::areAnimationsEnabled()
{
    return enabledFlag();
}

Animations::Recording *Animations::currentRecording()
{
    return stack().isEmpty() ? nullptr : stack().last();
}

// Counts block ticks, one per block however many changes it moves.
int Animations::runningCount()
{
    return running();
}

// Internal: the one ticker behind every animation of the widgets. It runs a repeating
// foundation Timer at 60 Hz while anything animates, so that the virtual clock of the
// tests drives animations like any other timer. Whoever starts an animation holds its
// handle; the animation stops when the handle goes, so none outlives its owner.
#pragma once

#include <QtGlobal>
#include <functional>

// The properties of a view that a block animation interpolates.
enum class AnimatedProperty { Frame, Alpha, Rotation };

class AnimationHandle
{
public:
    AnimationHandle() = default;
    AnimationHandle(AnimationHandle &&other) noexcept;
    AnimationHandle &operator=(AnimationHandle &&other) noexcept;
    AnimationHandle(const AnimationHandle &) = delete;
    AnimationHandle &operator=(const AnimationHandle &) = delete;
    ~AnimationHandle();

    void cancel();
    bool isRunning() const;

private:
    friend class Animator;
    explicit AnimationHandle(quint64 id) : m_id(id) {}
    quint64 m_id = 0;
};

class Animator
{
public:
    // A tick gets the clock in milliseconds and answers whether it wants more ticks.
    using Tick = std::function<bool(qint64 nowMs)>;

    static qint64 nowMs();
    // The first tick comes one frame from now.
    [[nodiscard]] static AnimationHandle start(Tick tick);
    static int count();

private:
    friend class AnimationHandle;
    static void stop(quint64 id);
    static bool runs(quint64 id);
};

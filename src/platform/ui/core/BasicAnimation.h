// A layer animation of one key path, as the map pins and the countdown ring use:
// "transform.rotation.z", "position.y", "position.x", "opacity". It only changes how
// the view is drawn while it runs; the view's own properties stay as they were.
// Runs on the foundation's Timer, so tests on the virtual clock advance it.
#pragma once

#include <QString>
#include <QVariant>

// A cubic timing curve through (0,0), c1, c2, (1,1).
struct MediaTimingFunction
{
    double c1x = 0.25, c1y = 0.1, c2x = 0.25, c2y = 1.0; // the platform's default

    static MediaTimingFunction linear() { return {0, 0, 1, 1}; }
    static MediaTimingFunction easeIn() { return {0.42, 0, 1, 1}; }
    static MediaTimingFunction easeOut() { return {0, 0, 0.58, 1}; }
    static MediaTimingFunction easeInEaseOut() { return {0.42, 0, 0.58, 1}; }
    static MediaTimingFunction defaultFunction() { return {}; }
    static MediaTimingFunction functionWithControlPoints(double x1, double y1, double x2, double y2)
    {
        return {x1, y1, x2, y2};
    }
    // Progress (0..1) of the curve at time fraction t (0..1).
    double valueAt(double t) const;
};

struct BasicAnimation
{
    QString keyPath;
    QVariant fromValue; // absent: the current value
    QVariant toValue;
    double duration = 0.25; // seconds
    double repeatCount = 0; // 0 = once
    MediaTimingFunction timingFunction;

    static BasicAnimation animationWithKeyPath(const QString &keyPath)
    {
        BasicAnimation a;
        a.keyPath = keyPath;
        return a;
    }
};

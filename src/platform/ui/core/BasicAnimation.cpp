/*
 * Evaluates a cubic timing curve by finding the curve parameter whose x equals the time fraction,
 * then returning that parameter's y.
 */
#include "platform/ui/core/BasicAnimation.h"

#include <cmath>

double MediaTimingFunction::valueAt(double t) const
{
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    // Solve x(s) = t for the curve parameter s by Newton steps with a bisection fallback,
    // then read y(s).
    auto bez = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    auto dbez = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
    };
    // Newton's method starts from s = t; for the linear curve x(s) = s, so the first step already
    // matches and returns.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double x = bez(c1x, c2x, s) - t;
        const double dx = dbez(c1x, c2x, s);
        if (std::fabs(x) < 1e-6)
            return bez(c1y, c2y, s);
        if (std::fabs(dx) < 1e-6)
            break;
        s -= x / dx;
    }
    // Bisection is used when Newton stalls on a flat slope or needs more than 8 steps. Each step
    // halves [lo, hi], so 40 steps narrow the interval far below the 1e-7 tolerance.
    double lo = 0, hi = 1;
    s = t;
    for (int i = 0; i < 40; ++i) {
        const double x = bez(c1x, c2x, s);
        if (std::fabs(x - t) < 1e-7)
            break;
        if (x < t)
            lo = s;
        else
            hi = s;
        s = (lo + hi) / 2;
    }
    return bez(c1y, c2y, s);
}

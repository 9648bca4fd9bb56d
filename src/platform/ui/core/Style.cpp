#include "platform/ui/core/Style.h"

const Style &Style::standard()
{
    static const Style style;
    return style;
}

bool Style::isDark(const QColor &c)
{
    // Perceived brightness; the threshold sits high enough that saturated blues and
    // reds count as dark, as the phone puts white on them.
    const double luma = 0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF();
    return luma < 0.62;
}

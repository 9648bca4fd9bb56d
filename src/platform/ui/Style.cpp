/*
 * One shared default Style, built on first use.
 */
#include "platform/ui/Style.h"

const Style &Style::standard()
{
    static const Style style;
    return style;
}

// A row of the More menu: the value-2 style of the phone, with the title moved clear of
// the row's icon (the style's narrow title column would run a four-character title
// into it).
#pragma once

#include "platform/ui/lists/TableViewCell.h"

class MoreMenuCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit MoreMenuCell(const QString &reuseIdentifier);

    // Where titles begin: right of the icon at (20, 10, 25, 25).
    static constexpr double TitleLeft = 58;

protected:
    void layoutSubviews() override;
};

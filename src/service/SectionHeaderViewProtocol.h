// What a help header tells its screen after a tap: its arrow now shows open or closed.
#pragma once

#include <QtGlobal>

class AssistView;

class SectionHeaderViewProtocol
{
public:
    virtual ~SectionHeaderViewProtocol() = default;
    virtual void sectionHeaderView_sectionOpened(AssistView *sectionHeaderView, qint64 section) {}
    virtual void sectionHeaderView_sectionClosed(AssistView *sectionHeaderView, qint64 section) {}
};

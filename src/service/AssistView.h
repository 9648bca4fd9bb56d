// The header of one help section: the question and an arrow that shows whether the
// answer is open. A tap anywhere on it flips the arrow and tells the delegate.
#pragma once

#include "service/SectionHeaderViewProtocol.h"

#include "platform/ui/core/View.h"
#include "platform/ui/core/WeakDelegate.h"

class Button;
class Label;

class AssistView : public View
{
    Q_OBJECT
public:
    AssistView(const QRectF &frame, const QString &title, qint64 section, bool opened,
               SectionHeaderViewProtocol *delegate);
    ~AssistView() override;

    void handleTapGesture();

    SectionHeaderViewProtocol *aDelegate() const { return m_delegate.get(); }
    void setADelegate(SectionHeaderViewProtocol *d) { m_delegate = d; }

    Label *aTitleLab() const { return m_titleLab; }
    Button *aIsOpenedBtn() const { return m_isOpenedBtn; }
    qint64 aSection() const { return m_section; }
    bool aIsOpened() const { return m_isOpened; }

private:
    Label *m_titleLab = nullptr;
    Button *m_isOpenedBtn = nullptr;
    qint64 m_section = 0;
    bool m_isOpened = false;
    WeakDelegate<SectionHeaderViewProtocol> m_delegate;
};

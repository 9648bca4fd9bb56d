/*
 * Font and colour are read from and written to the editor widget itself. begin and end move the
 * window's first responder to this input and back, and switch the editor's focus policy between
 * strong and none to match.
 */
#include "platform/ui/text/TextInputCore.h"

#include "platform/ui/navigation/Window.h"

#include <QWidget>

TextInputCore::~TextInputCore()
{
    // m_window is a QPointer, so a window already deleted is skipped. The slot is cleared only if
    // it still names this input.
    if (m_window && m_window->m_firstResponder == m_input)
        m_window->m_firstResponder = nullptr;
}

QFont TextInputCore::font() const
{
    return m_editor->font();
}

void TextInputCore::setFont(const QFont &font)
{
    m_editor->setFont(font);
    m_input->update();
}

QColor TextInputCore::textColor() const
{
    return m_editor->palette().color(QPalette::Text);
}

void TextInputCore::setTextColor(const QColor &c)
{
    QPalette pal = m_editor->palette();
    pal.setColor(QPalette::Text, c);
    m_editor->setPalette(pal);
}

bool TextInputCore::begin(Window *w)
{
    w->setFirstResponder(m_input);
    // setFirstResponder can leave another input in place, for example when that input refuses to
    // resign. In that case nothing here changes.
    if (w->firstResponder() != m_input)
        return false;
    m_editing = true;
    m_window = w;
    m_editor->setFocusPolicy(Qt::StrongFocus);
    m_editor->setFocus(Qt::OtherFocusReason);
    return true;
}

void TextInputCore::end()
{
    m_editing = false;
    if (m_window && m_window->m_firstResponder == m_input)
        m_window->m_firstResponder = nullptr;
    m_window = nullptr;
    m_editor->clearFocus();
    // With NoFocus, Qt cannot hand the editor focus by click or tab outside editing.
    m_editor->setFocusPolicy(Qt::NoFocus);
}

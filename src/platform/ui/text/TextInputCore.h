// What TextField and TextView share around the Qt editor inside them: the text's font
// and colour, and editing as the window's first responder. Editing begins only through
// begin() (the input's becomeFirstResponder) and ends only through end(); the editor
// gaining or losing Qt focus by itself begins or ends nothing.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>

class QWidget;
class View;
class Window;

class TextInputCore
{
public:
    // input: the view that becomes first responder; editor: its child that holds the text.
    TextInputCore(View *input, QWidget *editor) : m_input(input), m_editor(editor) {}
    // Leaves no dangling first responder behind in the window.
    ~TextInputCore();
    TextInputCore(const TextInputCore &) = delete;
    TextInputCore &operator=(const TextInputCore &) = delete;

    QFont font() const;
    void setFont(const QFont &font);
    QColor textColor() const;
    void setTextColor(const QColor &c);

    bool isEditing() const { return m_editing; }
    // Makes the input w's first responder and gives the editor keyboard focus; false
    // when the input already holding the keyboard refuses to resign.
    bool begin(Window *w);
    // Gives up the first responder and the editor's focus.
    void end();

private:
    View *m_input;
    QWidget *m_editor;
    bool m_editing = false;
    QPointer<Window> m_window;
};

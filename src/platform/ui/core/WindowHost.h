// What a view asks of the window that shows it, without knowing the window's class:
// the window lies above every view in the toolkit's groups, so a view finds it as this
// interface (View::windowHost) and Window implements it.
#pragma once

class View;
class Window;

class WindowHost
{
public:
    virtual Window *hostedWindow() = 0; // the window itself, as the callers above know it
    virtual View *hostView() = 0;       // the same object as a view: positions, visibility
    virtual View *firstResponder() const = 0;

protected:
    ~WindowHost() = default;
};

// The four progress messages that every screen with a request shows over the progress
// HUD. A screen inherits this class to carry them as its own operations. The spinner
// belongs to the screen that put it up: a screen that goes while its spinner is still
// up takes the spinner with it, so that a request whose screen is gone cannot leave it
// over every later screen. The other three keep no state and can be called as
// ProgressMessages::dismiss() from a completion that outlives its screen.
#pragma once

#include <QString>

class ProgressMessages
{
public:
    // A null or empty text shows the bare spinner.
    void showWithStatusMsg(const QString &text);
    static void dismiss();
    // The success and error forms replace whatever form is up and go away by themselves.
    static void dismissSuccessMsg(const QString &text);
    static void dismissErrorMsg(const QString &text);

protected:
    ProgressMessages() = default;
    ProgressMessages(const ProgressMessages &) = delete;
    ProgressMessages &operator=(const ProgressMessages &) = delete;
    ~ProgressMessages();
};

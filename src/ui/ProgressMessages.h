// The four progress messages that every screen with a request shows over the progress
// HUD. A screen inherits this class to carry them as its own operations; they keep no
// state, so they can also be called as ProgressMessages::dismiss().
#pragma once

#include <QString>

class ProgressMessages
{
public:
    // A null or empty text shows the bare spinner.
    static void showWithStatusMsg(const QString &text);
    static void dismiss();
    // The success and error forms replace whatever form is up and go away by themselves.
    static void dismissSuccessMsg(const QString &text);
    static void dismissErrorMsg(const QString &text);

protected:
    ~ProgressMessages() = default;
};

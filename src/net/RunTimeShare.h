// Process-wide flags: the signed-in flag (mirrored in user defaults), the first-run
// mark and the main screen's rectangle. One instance for the process.
#pragma once

#include <QRectF>

class RunTimeShare
{
public:
    static RunTimeShare &sharedInstance();

    // The flag and the live session's check together. A failed check turns the flag
    // off in memory only; user defaults keep what was stored.
    bool isLoginIn();
    // The same with a given session age limit in seconds.
    bool isLoginInWithLimit(int limit);
    void setLoginInOrOut(bool loggedIn);

    // Only the presence of a stored value counts: any value ends the first run.
    bool isFirstTimeRun() const;
    void setFirstTimeRun(bool firstTime);

    void setMainRect(const QRectF &rect);
    QRectF getMainRect() const;

private:
    RunTimeShare();
    RunTimeShare(const RunTimeShare &) = delete;
    RunTimeShare &operator=(const RunTimeShare &) = delete;

    bool m_rLoginInOrNot = false;
    QRectF m_rMainRect;
};

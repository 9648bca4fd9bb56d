// Process-wide flags: the signed-in flag (mirrored in user defaults), the first-run
// mark and the main screen's rectangle. One instance for the process.
#pragma once

#include <QRectF>
#include <optional>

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

    // Only the presence of a stored value counts: any value ends the first run. Defaults
    // that cannot be read are no first run: the guide would come back for a customer
    // who has seen it.
    bool isFirstTimeRun() const;
    void setFirstTimeRun(bool firstTime);

    void setMainRect(const QRectF &rect);
    QRectF getMainRect() const;

private:
    RunTimeShare();
    RunTimeShare(const RunTimeShare &) = delete;
    RunTimeShare &operator=(const RunTimeShare &) = delete;

    // Nothing until the stored flag could be read: defaults that cannot be read just
    // now must not sign the customer out.
    std::optional<bool> m_rLoginInOrNot;
    QRectF m_rMainRect;
};

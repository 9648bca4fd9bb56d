/*
 * Holds at most one sign-in panel, tracked by a QPointer that clears itself if the panel is
 * deleted elsewhere.
 */
#include "ui/LoginGate.h"

#include "ui/LoginView.h"

LoginGate::~LoginGate() = default;

void LoginGate::show(View *host, CustomLoginInDelegate *delegate)
{
    if (m_panel)
        return;
    m_panel = new LoginView(host->bounds());
    m_panel->setLDelegate(delegate);
    host->addSubview(m_panel);
}

void LoginGate::remove()
{
    if (!m_panel)
        return;
    LoginView *panel = m_panel;
    // Cleared first, so a second remove does nothing.
    m_panel = nullptr;
    panel->removeFromSuperview();
    panel->deleteLater();
}

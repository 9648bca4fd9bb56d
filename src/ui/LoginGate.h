// The sign-in panel a screen lays over its view while the customer is signed out,
// held in one place: each screen's addLoginView / delteLoginView ask this.
#pragma once

#include <QPointer>

class CustomLoginInDelegate;
class LoginView;
class View;

class LoginGate
{
public:
    LoginGate() = default;
    LoginGate(const LoginGate &) = delete;
    LoginGate &operator=(const LoginGate &) = delete;
    ~LoginGate();

    // Lays a panel over the whole of `host` (once: a shown panel stays as it is).
    void show(View *host, CustomLoginInDelegate *delegate);
    // Deleted, not only removed, so that its code countdown stops; later, because the
    // panel may be the one calling the host.
    void remove();
    LoginView *panel() const { return m_panel.data(); }
    bool isShown() const { return !m_panel.isNull(); }

private:
    QPointer<LoginView> m_panel;
};

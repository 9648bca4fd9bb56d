// The progress HUD: one per window, a rounded grey square centred on the key window with
// a spinner and an optional status text, or a check mark (success) or cross (error)
// with a text; those two forms dismiss themselves after Style::hud.successErrorSeconds
// on the foundation's Timer. A new form replaces the one up. Touches pass through.
#pragma once

#include <QString>

class ProgressHUD
{
public:
    enum class Form { None, Spinner, Success, Error };

    static void show();                                // the bare spinner
    static void showWithStatus(const QString &status); // an empty status: the bare spinner
    static void showSuccessWithStatus(const QString &status);
    static void showErrorWithStatus(const QString &status);
    static void dismiss();

    static bool isVisible();
    static Form currentForm();
    static QString currentStatus();
};

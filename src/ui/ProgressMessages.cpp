#include "ui/ProgressMessages.h"

#include "platform/foundation/SystemLog.h"
#include "platform/ui/dialogs/ProgressHUD.h"
#include "ui/UiLog.h"

namespace {

// The screen whose spinner is up, and its text; main thread only.
const ProgressMessages *g_spinnerOwner = nullptr;
QString g_spinnerStatus;

void forgetSpinner()
{
    g_spinnerOwner = nullptr;
    g_spinnerStatus.clear();
}

} // namespace

ProgressMessages::~ProgressMessages()
{
    if (g_spinnerOwner != this)
        return;
    // Only the spinner this screen put up: another may have replaced it through the HUD.
    if (ProgressHUD::currentForm() == ProgressHUD::Form::Spinner && ProgressHUD::currentStatus() == g_spinnerStatus)
        ProgressHUD::dismiss();
    forgetSpinner();
}

void ProgressMessages::showWithStatusMsg(const QString &text)
{
    if (text.isEmpty())
        ProgressHUD::show();
    else
        ProgressHUD::showWithStatus(text);
    g_spinnerOwner = this;
    g_spinnerStatus = text;
}

void ProgressMessages::dismiss()
{
    forgetSpinner();
    ProgressHUD::dismiss();
}

void ProgressMessages::dismissSuccessMsg(const QString &text)
{
    forgetSpinner();
    ProgressHUD::showSuccessWithStatus(text);
}

void ProgressMessages::dismissErrorMsg(const QString &text)
{
    forgetSpinner();
    ProgressHUD::showErrorWithStatus(text);
    SystemLog::log(lcUi(), QStringLiteral("dismissErrorMsg: called"));
}

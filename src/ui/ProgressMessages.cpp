#include "ui/ProgressMessages.h"

#include "platform/foundation/SystemLog.h"
#include "platform/ui/ProgressHUD.h"
#include "ui/UiLog.h"

void ProgressMessages::showWithStatusMsg(const QString &text)
{
    if (text.isEmpty())
        ProgressHUD::show();
    else
        ProgressHUD::showWithStatus(text);
}

void ProgressMessages::dismiss()
{
    ProgressHUD::dismiss();
}

void ProgressMessages::dismissSuccessMsg(const QString &text)
{
    ProgressHUD::showSuccessWithStatus(text);
}

void ProgressMessages::dismissErrorMsg(const QString &text)
{
    ProgressHUD::showErrorWithStatus(text);
    SystemLog::log(lcUi(), QStringLiteral("dismissErrorMsg: called"));
}

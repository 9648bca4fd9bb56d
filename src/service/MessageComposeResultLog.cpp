#include "service/MessageComposeResultLog.h"

#include "platform/foundation/SystemLog.h"

void logMessageComposeResult(MessageComposeResult result)
{
    switch (result) {
    case MessageComposeResult::Cancelled:
        SystemLog::log(QStringLiteral("Result: SMS sending canceled"));
        break;
    case MessageComposeResult::Sent:
        SystemLog::log(QStringLiteral("Result: SMS sent"));
        break;
    case MessageComposeResult::Failed:
        SystemLog::log(QStringLiteral("短信发送失败"));
        break;
    default:
        SystemLog::log(QStringLiteral("Result: SMS not sent"));
        break;
    }
}

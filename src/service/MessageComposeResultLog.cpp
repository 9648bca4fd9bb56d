/*
 * Turns a composer result into one log line; any result other than cancelled, sent or failed falls
 * to the default line, "not sent".
 */
#include "service/MessageComposeResultLog.h"

#include "platform/foundation/SystemLog.h"
#include "service/ServiceLog.h"

void logMessageComposeResult(MessageComposeResult result)
{
    switch (result) {
    case MessageComposeResult::Cancelled:
        SystemLog::log(lcService(), QStringLiteral("Result: SMS sending canceled"));
        break;
    case MessageComposeResult::Sent: SystemLog::log(lcService(), QStringLiteral("Result: SMS sent")); break;
    case MessageComposeResult::Failed: SystemLog::log(lcService(), QStringLiteral("短信发送失败")); break;
    default: SystemLog::log(lcService(), QStringLiteral("Result: SMS not sent")); break;
    }
}

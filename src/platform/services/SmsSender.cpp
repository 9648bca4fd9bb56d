#include "platform/services/SmsSender.h"

#include "platform/services/KdeConnectSmsSender.h"

namespace {
std::shared_ptr<SmsSender> &replacement()
{
    static std::shared_ptr<SmsSender> s;
    return s;
}
} // namespace

SmsSender::~SmsSender() = default;

std::shared_ptr<SmsSender> SmsSender::defaultSender()
{
    if (replacement())
        return replacement();
    // Looked up afresh each time: the phone may have been paired since.
    return std::make_shared<KdeConnectSmsSender>();
}

void SmsSender::setDefaultSenderForTesting(std::shared_ptr<SmsSender> sender)
{
    replacement() = std::move(sender);
}

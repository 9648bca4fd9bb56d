// What a web view is asked to load: a URL, a cache policy and a time-out in seconds.
#pragma once

#include "platform/ui/core/UiTypes.h"

#include <QUrl>

struct URLRequest
{
    QUrl url;
    URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy;
    double timeoutInterval = 60;

    static URLRequest requestWithURL(const QUrl &url)
    {
        return {url, URLRequestCachePolicy::UseProtocolCachePolicy, 60};
    }
    static URLRequest requestWithURL_cachePolicy_timeoutInterval(const QUrl &url, URLRequestCachePolicy policy,
                                                                 double seconds)
    {
        return {url, policy, seconds};
    }
};

// The guard and the hop from a worker back to a screen, written once: what the worker
// hands over (a reply, a notification) reaches the handler on the main thread, and only
// while the receiver lives. A null receiver hears everything.
#pragma once

#include "platform/foundation/MainQueue.h"

#include <QObject>
#include <QPointer>
#include <functional>

template <class Reply>
std::function<void(const Reply &)> onMainThread(const QObject *receiver, std::function<void(const Reply &)> handler)
{
    const bool guarded = receiver != nullptr;
    QPointer<const QObject> target(receiver);
    return [guarded, target, handler = std::move(handler)](const Reply &reply) {
        MainQueue::async([guarded, target, handler, reply]() {
            if (guarded && !target)
                return;
            handler(reply);
        });
    };
}

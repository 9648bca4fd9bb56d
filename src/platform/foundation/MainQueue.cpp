#include "platform/foundation/MainQueue.h"

#include <QCoreApplication>
#include <QThread>

void MainQueue::async(std::function<void()> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !fn)
        return;
    // Queued on the application object: the main thread's loop runs posted calls in
    // posting order, and never inside this call even on the main thread.
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

bool MainQueue::isMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

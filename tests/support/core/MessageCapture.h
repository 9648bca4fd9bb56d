// What Qt's message handler is given for the length of a scope, from any thread: the
// platform's categories included, or only one of them. Messages still reach the
// handler that was installed before.
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

class MessageCapture
{
public:
    // category: keep only that category's messages; empty for all.
    explicit MessageCapture(const QByteArray &category = QByteArray())
    {
        QMutexLocker lock(&mutex());
        kept().clear();
        filter() = category;
        m_previous = qInstallMessageHandler(&MessageCapture::keep);
        previous() = m_previous;
    }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&mutex());
        return kept();
    }

private:
    static void keep(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QtMessageHandler next = nullptr;
        {
            QMutexLocker lock(&mutex());
            if (filter().isEmpty() || filter() == context.category)
                kept() << message;
            next = previous();
        }
        if (next)
            next(type, context, message);
    }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList &kept()
    {
        static QStringList k;
        return k;
    }
    static QByteArray &filter()
    {
        static QByteArray f;
        return f;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler p = nullptr;
        return p;
    }
    QtMessageHandler m_previous = nullptr;
};

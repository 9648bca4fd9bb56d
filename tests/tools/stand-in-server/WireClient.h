// A plain HTTP client for the stand-in's own tests: it sends the request target
// exactly as written (no re-escaping) and builds order-server queries the way the
// wire carries them, without the app's URL builders.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QString>

#include <httplib.h>

namespace wire {

struct Got
{
    int status = 0; // 0: no answer (connection closed)
    QByteArray body;
    QByteArray contentType;
    QByteArray cacheControl;
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
};

inline Got get(quint16 port, const QByteArray &target)
{
    httplib::Client cli("127.0.0.1", port);
    cli.set_url_encode(false);
    cli.set_keep_alive(false);
    cli.set_read_timeout(20, 0);
    Got g;
    if (auto res = cli.Get(target.toStdString())) {
        g.status = res->status;
        g.body = QByteArray::fromStdString(res->body);
        g.contentType = QByteArray::fromStdString(res->get_header_value("Content-Type"));
        g.cacheControl = QByteArray::fromStdString(res->get_header_value("Cache-Control"));
    }
    return g;
}

// Every byte outside A-Z a-z 0-9 - . _ ~ as %XX (upper case), as the client escapes.
inline QByteArray escape(const QString &v)
{
    return v.toUtf8().toPercentEncoding();
}

using Pairs = QList<QPair<QString, QString>>;

inline QByteArray query(const Pairs &pairs)
{
    QByteArray q;
    for (const auto &p : pairs) {
        if (!q.isEmpty())
            q += '&';
        q += p.first.toUtf8() + '=' + escape(p.second);
    }
    return q;
}

inline QByteArray target(const QString &operation, const Pairs &pairs,
                         const QString &service = QStringLiteral("clientMobileService"))
{
    return "/velmarn/" + service.toUtf8() + '/' + operation.toUtf8() + '?' + query(pairs);
}

inline Got ask(quint16 port, const QString &operation, const Pairs &pairs)
{
    return get(port, target(operation, pairs));
}

inline const QString kAgent = QStringLiteral("0000000000000000000000000000000A");
inline const QString kVer = QStringLiteral("3.150000");

} // namespace wire

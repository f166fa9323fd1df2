// Byte-buffer operations.

#include "foundation/collections/QVNSDataAdditions.h"

#include "foundation/diagnostics/QVNSErrorAdditions.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace QVNSDataAdditions {

QByteArray newDataWithContentsOfURL(const QUrl &url, QVError *error)
{
    QVNSErrorAdditions::resetErrorParameter(error);
    // A manager of its own per call: nothing from one download (cookies, cache) reaches another.
    QNetworkAccessManager manager;
    manager.setCookieJar(nullptr);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    QByteArray data;
    if (reply->error() == QNetworkReply::NoError) {
        data = reply->readAll();
        if (data.isNull())
            data = QByteArray("");
    } else {
        QVSetError(error, QVError(QStringLiteral("QNetworkReply"), reply->error(), reply->errorString()));
    }
    delete reply;
    return data;
}

QList<std::pair<qsizetype, qsizetype>> nullTerminatedStringRanges(const QByteArray &data)
{
    QList<std::pair<qsizetype, qsizetype>> ranges;
    qsizetype start = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data.at(i) == '\0') {
            ranges.append({start, i + 1 - start});
            start = i + 1;
        }
    }
    return ranges;
}

QString asHexString(const QByteArray &data)
{
    return QString::fromLatin1(data.toHex().toUpper());
}

QByteArray SHA1(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1);
}

} // namespace QVNSDataAdditions

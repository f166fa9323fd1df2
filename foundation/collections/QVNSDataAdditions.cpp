// Byte-buffer operations.

#include "foundation/collections/QVNSDataAdditions.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVNSErrorAdditions.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <cerrno>
#include <memory>

namespace QVNSDataAdditions {

// The asynchronous reply is made blocking by a local event loop. The handlers below share `data`
// and `failure`: bytes gather in the first, and the first limit broken fills the second and aborts
// the reply, which ends the loop. Since other events run meanwhile, the caller can be re-entered
// during the call.
QByteArray newDataWithContentsOfURL(const QUrl &url, QVError *error, const DownloadLimits &limits)
{
    QVNSErrorAdditions::resetErrorParameter(error);
    // A manager of its own per call: nothing from one download (cookies, cache) reaches another.
    QNetworkAccessManager manager;
    manager.setCookieJar(nullptr);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are followed, except one that would lead from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Declared after the manager, the reply is destroyed before it.
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));

    QByteArray data;
    QVError failure;
    auto abandon = [&](int code, const char *text) {
        // Only the first failure is kept. It is recorded before abort(), because abort() emits
        // signals at once and the handlers they reach must already see it.
        if (!failure.isNull())
            return;
        failure = QVError(QVPOSIXErrorDomain, code,
                          QVFormat(QCoreApplication::translate("QuorvexKit", text), url.toDisplayString()));
        reply->abort();
    };
    auto tooLarge = [&] { abandon(EFBIG, "The download of %@ is larger than the program accepts."); };
    // Read as it comes, never more than one byte past the limit.
    auto take = [&] {
        while (failure.isNull() && reply->bytesAvailable() > 0) {
            // The count asked for stays at least 1, as `data` never exceeds the limit while no
            // failure is set. With a limit of 10 and 8 bytes held, at most 3 are read; an eleventh
            // byte proves the excess without buffering the rest.
            data += reply->read(limits.maximumBytes - data.size() + 1);
            if (data.size() > limits.maximumBytes)
                tooLarge();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [&] {
        // A declared length over the limit ends the transfer before its body is read. Without that
        // header, the count in `take` is what enforces the limit.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maximumBytes)
            tooLarge();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, take);
    // One timer covers the whole transfer and is not restarted when data arrives, so a slow
    // trickle of bytes cannot extend it.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout,
                     [&] { abandon(ETIMEDOUT, "The download of %@ did not end in time."); });
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(limits.timeout);
    // A reply that has already finished will not emit finished() again, so entering the loop then
    // would leave nothing to quit it.
    if (!reply->isFinished())
        loop.exec();
    // Collects what is still buffered after the last readyRead. This can itself break the size
    // limit, so `failure` is checked only afterwards.
    take();
    // Must come before the reply's own error: after an abort that one says merely "cancelled",
    // hiding the size or time-out cause.
    if (!failure.isNull()) {
        QVSetError(error, failure);
        return {};
    }
    if (reply->error() != QNetworkReply::NoError) {
        QVSetError(error, QVError(QStringLiteral("QNetworkReply"), reply->error(), reply->errorString()));
        return {};
    }
    // An empty body is a success, and a null array means failure, so the empty result is made
    // non-null.
    if (data.isNull())
        data = QByteArray("");
    return data;
}

QList<std::pair<qsizetype, qsizetype>> nullTerminatedStringRanges(const QByteArray &data)
{
    QList<std::pair<qsizetype, qsizetype>> ranges;
    qsizetype start = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data.at(i) == '\0') {
            // The length counts the NUL: "ab\0c\0" gives (0, 3) and (3, 2). Two NULs in a row give
            // a range of length 1, an empty string.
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

bool isEqualInConstantTime(const QByteArray &a, const QByteArray &b)
{
    // Besides deciding the result, this keeps b[i] within bounds in the loop below.
    if (a.size() != b.size())
        return false;
    // Every byte is looked at and the differences are gathered without a branch; the volatile
    // result keeps the compiler from stopping at the first difference.
    volatile unsigned char difference = 0;
    // XOR leaves bits set only where two bytes differ (0x41 ^ 0x43 is 0x02), and OR never clears
    // them, so zero at the end means all were equal.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference = difference | static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace QVNSDataAdditions

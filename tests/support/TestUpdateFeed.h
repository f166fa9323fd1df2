// Stands in for the network under the update check: answers the bytes or the failure it was given,
// and notes each address asked for and the limits it came with. Asked on the check's worker thread.
#pragma once

#include "sync/updates/QVUpdateFeed.h"

#include <QList>
#include <QUrl>

#include <mutex>

class TestUpdateFeed
{
public:
    TestUpdateFeed()
    {
        QVUpdateFeed::setFetch(
            [this](const QUrl &url, QVError *error, const QVNSDataAdditions::DownloadLimits &limits) {
                return fetch(url, error, limits);
            });
    }
    ~TestUpdateFeed() { QVUpdateFeed::setFetch({}); }
    TestUpdateFeed(const TestUpdateFeed &) = delete;
    TestUpdateFeed &operator=(const TestUpdateFeed &) = delete;

    void answer(const QByteArray &bytes) { set(bytes, {}); }
    void fail(const QVError &error) { set({}, error); }
    QList<QUrl> requests() const
    {
        const std::lock_guard lock(guard);
        return asked;
    }
    QVNSDataAdditions::DownloadLimits lastLimits() const
    {
        const std::lock_guard lock(guard);
        return limits;
    }

private:
    void set(const QByteArray &bytes, const QVError &error)
    {
        const std::lock_guard lock(guard);
        data = bytes;
        failure = error;
    }
    QByteArray fetch(const QUrl &url, QVError *error, const QVNSDataAdditions::DownloadLimits &given)
    {
        const std::lock_guard lock(guard);
        asked.append(url);
        limits = given;
        if (error)
            *error = failure;
        return data;
    }
    mutable std::mutex guard;
    QByteArray data;
    QVError failure;
    QList<QUrl> asked;
    QVNSDataAdditions::DownloadLimits limits;
};

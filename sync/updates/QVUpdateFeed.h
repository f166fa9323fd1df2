// Reading the update feed: fetched only from an "https" address, never more than 1 MiB and never
// longer than 30 seconds, then parsed. The fetch and parse block, so they run on a worker thread of
// their own; the result is handed to the main thread without waiting. Tests put a fetch of their own
// in place of the network.
#pragma once

#include "foundation/collections/QVNSDataAdditions.h"
#include "sync/updates/QVUpdatesElement.h"

#include <QObject>

#include <functional>
#include <optional>

namespace QVUpdateFeed {

inline constexpr qint64 maximumFeedBytes = qint64(1) << 20;
inline constexpr std::chrono::milliseconds feedTimeout = std::chrono::seconds(30);

// A blocking download, called on the worker thread: the bytes, or a null array with the failure.
using Fetch = std::function<QByteArray(const QUrl &url, QVError *error,
                                       const QVNSDataAdditions::DownloadLimits &limits)>;
// Puts `fetch` in place of the network; an empty one restores the network.
void setFetch(Fetch fetch);

// The feed's root, or nothing when the address is not an "https" one, the download fails or
// brings too much, or the bytes do not parse; each failure is logged. Blocks.
std::optional<QVUpdatesElement> getUpdates(const QString &address);

// Runs getUpdates on a worker thread and calls `completion` with its result on `context`'s thread
// (nothing when `context` has gone by then).
void getUpdatesOnWorkerThread(const QString &address, QObject *context,
                              std::function<void(const std::optional<QVUpdatesElement> &root)> completion);

} // namespace QVUpdateFeed

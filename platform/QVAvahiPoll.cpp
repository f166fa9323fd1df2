/*
 * Implements the table of functions through which Avahi asks its host program to watch sockets and
 * run timers. Avahi creates, updates and frees AvahiWatch and AvahiTimeout objects through that
 * table, and Qt's notifiers and timers call back into Avahi when something happens. Avahi may free
 * either object from within its own callback, which shapes how both are torn down.
 */
#include "platform/QVAvahiPoll.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/time.h>

#include <algorithm>
#include <memory>

struct AvahiWatch
{
    int fd = -1;
    AvahiWatchEvent events = AvahiWatchEvent(0);
    AvahiWatchEvent happened = AvahiWatchEvent(0);
    AvahiWatchCallback callback = nullptr;
    void *userdata = nullptr;
    std::unique_ptr<QSocketNotifier> read, write;
};

struct AvahiTimeout
{
    AvahiTimeoutCallback callback = nullptr;
    void *userdata = nullptr;
    QTimer timer;
};

namespace {

// The event is stored first because Avahi may ask for it through watchGetEvents during the
// callback. Nothing may touch the watch after the callback, which may have freed it.
void fire(AvahiWatch *watch, AvahiWatchEvent event)
{
    watch->happened = event;
    watch->callback(watch, watch->fd, event, watch->userdata);
}

void watchUpdate(AvahiWatch *watch, AvahiWatchEvent events)
{
    watch->events = events;
    // A notifier is made the first time its direction is wanted and afterwards only switched on
    // and off below, so repeated updates do not create new ones.
    if ((events & AVAHI_WATCH_IN) && !watch->read) {
        watch->read = std::make_unique<QSocketNotifier>(watch->fd, QSocketNotifier::Read);
        QObject::connect(watch->read.get(), &QSocketNotifier::activated, watch->read.get(),
                         [watch] { fire(watch, AVAHI_WATCH_IN); });
    }
    if ((events & AVAHI_WATCH_OUT) && !watch->write) {
        watch->write = std::make_unique<QSocketNotifier>(watch->fd, QSocketNotifier::Write);
        QObject::connect(watch->write.get(), &QSocketNotifier::activated, watch->write.get(),
                         [watch] { fire(watch, AVAHI_WATCH_OUT); });
    }
    if (watch->read)
        watch->read->setEnabled(events & AVAHI_WATCH_IN);
    if (watch->write)
        watch->write->setEnabled(events & AVAHI_WATCH_OUT);
}

AvahiWatch *watchNew(const AvahiPoll *, int fd, AvahiWatchEvent events, AvahiWatchCallback callback,
                     void *userdata)
{
    auto *watch = new AvahiWatch;
    watch->fd = fd;
    watch->callback = callback;
    watch->userdata = userdata;
    watchUpdate(watch, events);
    return watch;
}

AvahiWatchEvent watchGetEvents(AvahiWatch *watch)
{
    return watch->happened;
}

void watchFree(AvahiWatch *watch)
{
    // Freed from inside its own callback at times: the notifiers go once the event is handled.
    if (watch->read) {
        // Disabling stops further activations at once, while deleteLater leaves the notifier alive
        // until its signal has been handled. The watch itself can go immediately.
        watch->read->setEnabled(false);
        watch->read.release()->deleteLater();
    }
    if (watch->write) {
        watch->write->setEnabled(false);
        watch->write.release()->deleteLater();
    }
    delete watch;
}

void timeoutUpdate(AvahiTimeout *timeout, const struct timeval *when)
{
    // A null time disarms the timer but keeps the object, which a later update can start again.
    if (!when) {
        timeout->timer.stop();
        return;
    }
    timeval now{};
    gettimeofday(&now, nullptr);
    // Avahi gives an absolute time and QTimer wants a delay. With now at 9 s 900000 µs and a
    // target of 10 s 200000 µs, this is 1000 + (-700000 / 1000) = 300 ms.
    const qint64 milliseconds =
        (qint64(when->tv_sec) - now.tv_sec) * 1000 + (qint64(when->tv_usec) - now.tv_usec) / 1000;
    // A time already past becomes 0 and fires on the next pass of the event loop. The upper bound
    // of one day, 86400000 ms, keeps the value within an int.
    timeout->timer.start(int(std::clamp<qint64>(milliseconds, 0, 24 * 3600 * 1000)));
}

AvahiTimeout *timeoutNew(const AvahiPoll *, const struct timeval *when, AvahiTimeoutCallback callback,
                         void *userdata)
{
    auto *timeout = new AvahiTimeout;
    timeout->callback = callback;
    timeout->userdata = userdata;
    timeout->timer.setSingleShot(true);
    QObject::connect(&timeout->timer, &QTimer::timeout, &timeout->timer,
                     [timeout] { timeout->callback(timeout, timeout->userdata); });
    timeoutUpdate(timeout, when);
    return timeout;
}

void timeoutFree(AvahiTimeout *timeout)
{
    // Stopped at once so that the callback cannot run between now and the delayed deletion.
    timeout->timer.stop();
    // Freed from inside its own callback at times.
    QTimer::singleShot(0, [timeout] { delete timeout; });
}

} // namespace

QVAvahiPoll::QVAvahiPoll()
{
    m_poll.userdata = this;
    m_poll.watch_new = watchNew;
    m_poll.watch_update = watchUpdate;
    m_poll.watch_get_events = watchGetEvents;
    m_poll.watch_free = watchFree;
    m_poll.timeout_new = timeoutNew;
    m_poll.timeout_update = timeoutUpdate;
    m_poll.timeout_free = timeoutFree;
}

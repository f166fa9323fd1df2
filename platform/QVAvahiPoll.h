// Avahi's main-loop interface on Qt's event loop: watches are socket notifiers and time-outs are
// single-shot timers, so that every Avahi callback runs on the main thread, inside modal runs too.
#pragma once

#include <avahi-common/watch.h>

class QVAvahiPoll
{
public:
    QVAvahiPoll();
    QVAvahiPoll(const QVAvahiPoll &) = delete;
    QVAvahiPoll &operator=(const QVAvahiPoll &) = delete;

    [[nodiscard]] const AvahiPoll *poll() const { return &m_poll; }

private:
    AvahiPoll m_poll{};
};

/*
 * Caches the zone in a function-local static, initialised once even across threads.
 */
#include "platform/QVSystemTimeZone.h"

QTimeZone QVSystemTimeZone()
{
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

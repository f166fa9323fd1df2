// The time zone every calendar operation and date formatter uses: the system's, read once per run,
// so that a change of zone while the program runs never splits one day's dates between two zones.
#pragma once

#include <QTimeZone>

QTimeZone QVSystemTimeZone();

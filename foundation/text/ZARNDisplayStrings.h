// Numbers turned into the texts the kit shows: a byte count, a duration as a clock or in words,
// and an integer rounded to a multiple.
#pragma once

#include <QString>

#include <cstdint>

// "%i bytes" below 1024, else "%.1fKB", "%.1fMB" or "%.1fGB"; not localised, no space before the unit.
QString ZARNStringFromByteCount(uint64_t byteCount);
// "%02i:%02i:%02i" of hours, minutes and seconds, the seconds rounded to whole ones; the hours are
// not wrapped at 24.
QString ZARNClockStringFromSeconds(double seconds);
// Days, hours, minutes and seconds in words ("1 day, 1 hour, 1 minute"); no seconds from a day up;
// "--:--:--:--" for nothing (zero or negative). The unit words come from the "QuorvexKit" texts.
QString ZARNDurationStringFromSeconds(double seconds);
// The value less its remainder by n (truncating toward zero), plus n when the remainder reaches n / 2:
// 15 gives 20 and -14 gives -10 for n = 10. With n = 0 the value is answered unchanged.
int64_t ZARNRoundToNearestMultiple(int64_t value, int64_t n);

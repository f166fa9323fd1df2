// Function-local statics make each set exactly once, even when two threads ask at the same moment.
#include "foundation/text/QVNSCharacterSetAdditions.h"

// Defines a whole function, which is why its uses end without a semicolon. `maker` runs on the
// first call only, and the reference handed out stays valid until static objects are destroyed at
// exit. `maker` may call another of these functions, as the inverted sets do: the base set is then
// built first, whatever order callers ask in. A comma in `maker` must stand inside parentheses or
// a string literal, or the preprocessor takes it for a further argument.
#define QV_CACHED_SET(name, maker)                                                                           \
    const QVCharacterSet &name()                                                                             \
    {                                                                                                        \
        static const QVCharacterSet set = maker;                                                             \
        return set;                                                                                          \
    }

namespace QVNSCharacterSetAdditions {

QV_CACHED_SET(alphanumericCharacterSet, QVCharacterSet::withPattern("[[:L:][:M:][:N:]]"))
QV_CACHED_SET(capitalizedLetterCharacterSet, QVCharacterSet::withPattern("[:Lt:]"))
QV_CACHED_SET(controlCharacterSet, QVCharacterSet::withPattern("[[:Cc:][:Cf:]]"))
QV_CACHED_SET(decimalDigitCharacterSet, QVCharacterSet::withPattern("[:Nd:]"))
QV_CACHED_SET(decomposableCharacterSet, QVCharacterSet::withPattern("[:NFD_QC=No:]"))
QV_CACHED_SET(illegalCharacterSet, QVCharacterSet::withPattern("[:Cn:]"))
QV_CACHED_SET(letterCharacterSet, QVCharacterSet::withPattern("[[:L:][:M:]]"))
QV_CACHED_SET(lowercaseLetterCharacterSet, QVCharacterSet::withPattern("[:Ll:]"))
QV_CACHED_SET(newlineCharacterSet, QVCharacterSet::withPattern("[\\u000A-\\u000D\\u0085\\u2028\\u2029]"))
QV_CACHED_SET(nonBaseCharacterSet, QVCharacterSet::withPattern("[:M:]"))
QV_CACHED_SET(punctuationCharacterSet, QVCharacterSet::withPattern("[:P:]"))
QV_CACHED_SET(symbolCharacterSet, QVCharacterSet::withPattern("[:S:]"))
QV_CACHED_SET(uppercaseLetterCharacterSet, QVCharacterSet::withPattern("[[:Lu:][:Lt:]]"))
QV_CACHED_SET(whitespaceAndNewlineCharacterSet, QVCharacterSet::withPattern("[[:Z:]\\u0009-\\u000D\\u0085]"))
QV_CACHED_SET(whitespaceCharacterSet, QVCharacterSet::withPattern("[[:Zs:]\\u0009]"))

QV_CACHED_SET(datePunctuationCharacterSet,
              QVCharacterSet::withCharactersInString(QStringLiteral("/\\-.,*+^!@#$%&()_=[]{}|;:'\"<>`~ ")))
QV_CACHED_SET(emptyCharacterSet, QVCharacterSet::withCharactersInString(QString()))
QV_CACHED_SET(nonDecimalDigitCharacterSet, decimalDigitCharacterSet().invertedSet())
QV_CACHED_SET(nonAlphanumericCharacterSet, alphanumericCharacterSet().invertedSet())

} // namespace QVNSCharacterSetAdditions

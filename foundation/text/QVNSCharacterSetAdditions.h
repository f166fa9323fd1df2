// The program's character sets, each made once on first use and then shared for the life of the
// process, so that asking again answers the very same set. The four sets of our own serve the
// date and number parsing of the import readers, the amount formatter and version comparison.
#pragma once

#include "platform/QVCharacterSet.h"

namespace QVNSCharacterSetAdditions {

// The standard sets, as Unicode defines their categories.
const QVCharacterSet &alphanumericCharacterSet();
const QVCharacterSet &capitalizedLetterCharacterSet();
const QVCharacterSet &controlCharacterSet();
const QVCharacterSet &decimalDigitCharacterSet();
const QVCharacterSet &decomposableCharacterSet();
const QVCharacterSet &illegalCharacterSet();
const QVCharacterSet &letterCharacterSet();
const QVCharacterSet &lowercaseLetterCharacterSet();
const QVCharacterSet &newlineCharacterSet();
const QVCharacterSet &nonBaseCharacterSet();
const QVCharacterSet &punctuationCharacterSet();
const QVCharacterSet &symbolCharacterSet();
const QVCharacterSet &uppercaseLetterCharacterSet();
const QVCharacterSet &whitespaceAndNewlineCharacterSet();
const QVCharacterSet &whitespaceCharacterSet();

// The 32 punctuation characters (and the space) that may stand between the parts of a typed date.
const QVCharacterSet &datePunctuationCharacterSet();
const QVCharacterSet &emptyCharacterSet();
const QVCharacterSet &nonDecimalDigitCharacterSet();
const QVCharacterSet &nonAlphanumericCharacterSet();

} // namespace QVNSCharacterSetAdditions

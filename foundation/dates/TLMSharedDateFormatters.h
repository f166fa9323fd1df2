// The two date formatters the whole program shares, one for dates and one for dates with times,
// and the patterns of the locale's date styles. The shared formatters are made on first use and
// remade when the user changes the date style; at most one of each exists at a time.
#pragma once

#include "platform/QVDateFormatter.h"

#include <QString>

#include <memory>

// The shared short-date formatter; made without a pattern when there is none.
std::shared_ptr<QVDateFormatter> TLMSharedShortDateFormatter();
// Drops the current one and makes a new one; a non-null pattern replaces the short style's.
std::shared_ptr<QVDateFormatter> TLMMakeSharedShortDateFormatter(const QString &pattern = QString());
void TLMReleaseSharedShortDateFormatter();

std::shared_ptr<QVDateFormatter> TLMSharedShortDateTimeFormatter();
std::shared_ptr<QVDateFormatter> TLMMakeSharedShortDateTimeFormatter(const QString &pattern = QString());
void TLMReleaseSharedShortDateTimeFormatter();

// Rebuilds both shared formatters for the preferences' date style: 0 the short patterns, 5 the
// long ones; any other value leaves them to be made with the short style on first use.
void TLMInternationalizeSharedDateFormatters(int dateFormat);

// Patterns of a fresh Gregorian formatter in the user's locale.
QString TLMShortDateFormatString();
QString TLMLongDateFormatString();
QString TLMShortDateTimeFormatString();
QString TLMLongDateTimeFormatString();
QString QVShortDateFormatString();
QString QVLongDateFormatString();

// The rows of the contacts picker: built from the address book's people (one row per postal
// address, sorted, under one-letter headings) and narrowed by a search text.
#pragma once

#include "contacts/QVContactEntry.h"
#include "platform/QVVCardReader.h"

#include <QList>

namespace QVContactsList {

// The heading of rows whose sort string is empty.
QString noNameHeading();

// The picture as shown: more than 48 points wide, drawn whole into 48 × 48 points; otherwise as it
// is. Null without picture data or when it does not decode.
QImage pictureForPerson(const QByteArray &imageData);

// Every row with its headings, in display order. `nameOrdering` is QVAddressBook's.
QList<QVContactEntry> buildContactsList(const QList<QVVCardPerson> &people, qint64 nameOrdering);

// `text` without case and diacritics, as searches compare it.
QString foldedForSearch(const QString &text);

// Whether a search for `text` only narrows the one for `prior` (`text` begins with it, without
// regard to case and diacritics); never for an empty prior text.
bool narrows(const QString &text, const QString &prior);

struct SearchResult
{
    QList<QVContactEntry> rows;
    // The matching rows, headings not counted.
    qint64 count = 0;
};
// The rows of `base` whose name or address contains `text` (without regard to case and
// diacritics), each group's heading before its matches.
SearchResult search(const QList<QVContactEntry> &base, const QString &text);

// The rows that are not headings.
qint64 countOfPeopleRows(const QList<QVContactEntry> &rows);

} // namespace QVContactsList

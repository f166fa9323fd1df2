// One occurrence of a schedule that was committed into the register or skipped: the entry made
// from it, that entry's other half when it is a transfer, and the occurrence's date number. A
// plain value of five 32-bit integers, never changed once made; a schedule keeps its records in
// ascending order of date, and each is one row of `schedulecommittedentries`.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QVariantMap>

#include <cstdint>

class TLMCommittedEntryRecord
{
public:
    TLMCommittedEntryRecord(const QVUIID &entry, const QVUIID &linkedEntry, int32_t committedDate);
    // A record from its dictionary form: an absent or unreadable identifier is a new null
    // identifier, an absent date 0.
    explicit TLMCommittedEntryRecord(const QVariantMap &dictionary);

    // "entry" and "linkedEntry" as 8-byte identifier data, "committedDate" as a number.
    QVariantMap asDictionary() const;

    QVUIID entry() const { return QVUIIDMake(m_entryCreator, m_entryNumber); }
    QVUIID linkedEntry() const { return QVUIIDMake(m_linkedEntryCreator, m_linkedEntryNumber); }
    int32_t committedDate() const { return m_committedDate; }

    // The columns of a row, in the order of every statement that names them.
    static constexpr const char *SQLite3ColumnList =
        "scheduleCreator,scheduleNumber,entryCreator,entryNumber,linkedEntryCreator,linkedEntryNumber,"
        "committedDate";
    enum class SQLite3Column {
        scheduleCreator,
        scheduleNumber,
        entryCreator,
        entryNumber,
        linkedEntryCreator,
        linkedEntryNumber,
        committedDate,
    };

private:
    int32_t m_entryCreator;
    int32_t m_entryNumber;
    int32_t m_linkedEntryCreator;
    int32_t m_linkedEntryNumber;
    int32_t m_committedDate;
};

static_assert(sizeof(TLMCommittedEntryRecord) == 20, "a committed-entry record is five 32-bit integers");

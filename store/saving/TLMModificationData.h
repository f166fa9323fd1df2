// What the document knows of who changed it and when: one record per machine, holding the time of
// that machine's last change (table modifications of every Accounts database), and the bits in
// which a comparison of two databases' records says whether, and why, they must be merged.
#pragma once

#include <QList>
#include <QString>

struct TLMModificationRecord
{
    // The machine's identifier: its preferences' `uniqueID`.
    QString clientID;
    // Seconds since 1 January 2001.
    double modifiedDate = 0;

    bool operator==(const TLMModificationRecord &) const = default;
};

// One record per machine, in the order the machines were first read, each with the newest date
// seen for it.
using TLMModificationData = QList<TLMModificationRecord>;

// The merge decision. Any bit set means the two databases must be merged rather than one copied
// over the other.
enum TLMSyncNecessity : int {
    // A machine's record is newer in the working database: its changes are not in the other yet.
    TLMSyncNecessaryForWorkingChanges = 1,
    // A machine's record is newer in the other database, or the working database does not know the
    // machine at all: the merged result holds changes made elsewhere, and the document reloads.
    TLMSyncNecessaryForOtherChanges = 2,
};

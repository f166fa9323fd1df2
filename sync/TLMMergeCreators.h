// The creators phase of a merge. Creator indexes are local to each database, so before rows are
// compared the receiving database's creators list becomes the union of both lists, and every
// creator index stored in the incoming database is rewritten into the receiving numbering: the
// creator columns of every table (a reference whose number means "none" is left alone), the
// comma-separated identifier lists of accounts and `general`, and the selections archived in
// `accountPreferences`.
#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

class TLMMergeRun;

// The whole phase; false after a failure (reported) or a cancelled checkpoint. Creators that
// cannot be read or written, or an incoming `general` without its row, fail it before anything is
// renumbered.
[[nodiscard]] bool TLMMergeRenumberCreators(TLMMergeRun &run);

// A list of "creator-number" pieces joined by ",", each piece's creator replaced by its element of
// `creatorMap`; pieces that are no identifier, are null, or whose creator has no element are
// dropped.
QString TLMMergeRenumberIdentifierList(const QString &list, const QList<qint32> &creatorMap);
// The same for an array of 8-byte identifier data, as archived selections hold them.
QVariantList TLMMergeRenumberIdentifierData(const QVariantList &identifiers, const QList<qint32> &creatorMap);

// A diagnostic of damaged or badly merged documents: the record identifiers that two record tables
// share, which a sound document never has. It only logs what it finds; identifiers repeated within
// one table are not its concern.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <QHash>

#include <optional>
#include <vector>

namespace {

// The record tables compared, in the report's order. Their names go into the SQL text, so only
// these ever do.
const char *const recordTables[] = {
    "accounts", "categories", "checkaddresses", "entries",   "filterconditiongroups",
    "filters",  "folders",    "schedules",      "summaries", "types"};

enum class IdeeColumn { creator, number };

// The identifiers of every row of the table as "creator-number" texts, in identifier order; none
// when the table cannot be read to its end (the errors are in the caller's scope). The statement is
// the read's own and is finalized as the read ends, failed or not. The connection's other
// statements belong to its statement cache, idle until a writer takes them again: finalized here,
// the cache would hand out statements that no longer exist.
std::optional<QStringList> identifiersOfTable(sqlite3 *database, const char *table)
{
    const QByteArray sql = QByteArray("SELECT creator,number FROM ") + table + " ORDER BY creator,number";
    TLMSQLiteStatement select;
    if (!select.prepare(database, sql.constData()))
        return std::nullopt;
    QStringList identifiers;
    int result;
    while ((result = select.step()) == SQLITE_ROW) {
        const TLMSQLiteRow<IdeeColumn> row(select);
        identifiers.append(QVUIIDAdditions::stringFromUIID(row.uiid(IdeeColumn::creator)));
    }
    if (result != SQLITE_DONE)
        return std::nullopt;
    return identifiers;
}

// One line for every equal pair of an identifier of the first table and one of the second, in the
// first table's order: an identifier twice in the second gives two lines.
QString sharedIdentifierLines(const QStringList &first, const QStringList &second)
{
    QHash<QString, int> counts;
    for (const QString &identifier : second)
        ++counts[identifier];
    QString lines;
    for (const QString &identifier : first) {
        for (int i = counts.value(identifier); i > 0; --i)
            lines += QVFormat(QStringLiteral("\t\t%@\n"), identifier);
    }
    return lines;
}

} // namespace

void TLMAccountsDocument::duplicateIdeesDiagnostic()
{
    sqlite3 *handle = database();
    std::vector<QStringList> identifiers;
    for (const char *table : recordTables) {
        std::optional<QStringList> read = identifiersOfTable(handle, table);
        if (!read) {
            QVLog(QStringLiteral("Error in %s"), "duplicateIdeesDiagnostic");
            break;
        }
        identifiers.push_back(std::move(*read));
    }

    const QString heading = QStringLiteral("Duplicates\n");
    QString report = heading;
    for (size_t first = 0; first < identifiers.size(); ++first) {
        QString tableText;
        for (size_t second = first + 1; second < identifiers.size(); ++second) {
            const QString lines = sharedIdentifierLines(identifiers[first], identifiers[second]);
            if (!lines.isEmpty())
                tableText += QVFormat(QStringLiteral("\t%s:\n\n%@\n"), recordTables[second], lines);
        }
        if (!tableText.isEmpty())
            report += QVFormat(QStringLiteral("%s:\n\n%@\n\n"), recordTables[first], tableText);
    }
    if (report.size() <= heading.size())
        QVLog(QStringLiteral("No duplicates found"));
    else
        QVLog(QStringLiteral("%@\n\n"), report);
}

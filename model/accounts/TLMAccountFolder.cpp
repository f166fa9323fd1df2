// A folder's own values and its row of `folders` read into the dictionary form.
#include "model/accounts/TLMAccountFolder.h"

#include "foundation/dates/QVClock.h"
#include "sqlite/TLMSQLiteRow.h"

#include <QCoreApplication>

using namespace QVUIIDAdditions;

namespace {

using Column = TLMAccountFolder::SQLite3Column;
// Columns are read by their place in the enum, so the header's column list and the enum must
// change together.
static_assert(TLMSQLiteColumnListEndsAt(TLMAccountFolder::SQLite3ColumnList, Column::accountNumber));

QString untitled()
{
    return QCoreApplication::translate("Tallomir", "Untitled");
}

} // namespace

TLMAccountFolder::TLMAccountFolder()
    : m_name(untitled()), m_idee(QVUIIDNull()), m_modifiedDate(QVTimeIntervalSinceReferenceDate())
{
}

void TLMAccountFolder::setName(const QString &name)
{
    // Only a null text is replaced; an empty but non-null one is kept as the name.
    m_name = name.isNull() ? untitled() : name;
}

QVariantMap TLMAccountFolder::SQLite3ToFolderDictionary(sqlite3_stmt *statement)
{
    if (!statement)
        return {};
    const TLMSQLiteRow<Column> row(statement);
    // The identifier goes in as bytes, the form the dictionary constructor turns back with asUIID.
    QVariantMap dictionary{{QStringLiteral("idee"), dataWithUIID(row.uiid(Column::creator))},
                           {QStringLiteral("modifiedDate"), row.real(Column::modifiedDate)}};
    if (!row.isNull(Column::name))
        dictionary.insert(QStringLiteral("name"), row.text(Column::name));
    return dictionary;
}

std::shared_ptr<TLMAccountFolder> TLMAccountFolder::folderWithSQLite3(sqlite3_stmt *statement)
{
    if (!statement)
        return nullptr;
    // The row's account columns are not carried over, so the new folder has no account. Call
    // setAccount before entries(), which otherwise settles on an empty list and does not read
    // again.
    return std::make_shared<TLMAccountFolder>(SQLite3ToFolderDictionary(statement));
}

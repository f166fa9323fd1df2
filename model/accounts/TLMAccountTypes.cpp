// The account's entry types: the active and inactive lists, the lookups by identifier and by name,
// deactivation, and the account's rows of `types`, which hold exactly the active list.
#include "model/accounts/TLMAccount.h"

#include "foundation/dates/QVClock.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"

namespace {

// The eight placeholders are bound by position in writeTypesToSQLite3, where each identifier fills
// two of them (creator, then number). A change of column order here has to be made there too.
constexpr const char *insertTypeSQL = "INSERT into types (accountCreator,accountNumber,name,creator,number,"
                                      "isCheck,isDeposit,modifiedDate) VALUES (?,?,?,?,?,?,?,?)";
constexpr const char *insertRemovedTypeSQL =
    "INSERT into removedtypes (creator,number,removedDate) VALUES (?,?,?)";
// The replacement identifier comes first and the retired one last. The schedule statement below
// has the same shape, so that one loop can bind both.
constexpr const char *retireEntryTypeSQL =
    "UPDATE entries set typeCreator=?,typeNumber=? WHERE typeCreator=? AND typeNumber=?";
constexpr const char *retireScheduleTypeSQL =
    "UPDATE schedules set typeCreator=?,typeNumber=? WHERE typeCreator=? AND typeNumber=?";
constexpr const char *updateTypeModifiedDateSQL =
    "UPDATE types SET modifiedDate=? WHERE accountCreator=? AND accountNumber=? AND creator=? AND number=?";

// The name must match exactly, letter case included, and the first match wins. The kind is
// compared too, so a debit type and a deposit type may share a name.
std::shared_ptr<TLMAccountEntryType> typeNamed(const TLMAccountEntryTypeList &types, const QString &name,
                                               bool deposit)
{
    for (const auto &type : types) {
        if (type && type->isDeposit() == deposit && type->name() == name)
            return type;
    }
    return nullptr;
}

TLMAccountEntryTypeList typesOfKind(const TLMAccountEntryTypeList &types, bool deposit)
{
    TLMAccountEntryTypeList found;
    for (const auto &type : types) {
        if (type && type->isDeposit() == deposit)
            found.append(type);
    }
    return found;
}

} // namespace

TLMAccountEntryType *TLMAccount::typeWithIdee(const QVUIID &idee) const
{
    // A null creator stands for no type at all, so it is answered before the search and can't
    // match a listed type.
    if (idee.creator == QVUIIDNullCreator)
        return nullptr;
    for (const auto &type : m_types) {
        if (type && QVUIIDEqual(type->idee(), idee))
            return type.get();
    }
    return nullptr;
}

std::shared_ptr<TLMAccountEntryType> TLMAccount::debitEntryTypeForName(const QString &name) const
{
    // The active list is asked first. The inactive list is the fallback, so that a name still
    // resolves after its type has been deactivated, while an active type of the same name takes
    // precedence.
    auto found = typeNamed(m_types, name, false);
    return found ? found : typeNamed(m_inactiveTypes, name, false);
}

std::shared_ptr<TLMAccountEntryType> TLMAccount::depositEntryTypeForName(const QString &name) const
{
    auto found = typeNamed(m_types, name, true);
    return found ? found : typeNamed(m_inactiveTypes, name, true);
}

TLMAccountEntryTypeList TLMAccount::debitTypes() const
{
    return typesOfKind(m_types, false);
}

TLMAccountEntryTypeList TLMAccount::depositTypes() const
{
    return typesOfKind(m_types, true);
}

void TLMAccount::deactivateType(const std::shared_ptr<TLMAccountEntryType> &type)
{
    if (!type)
        return;
    // An inactive type must not stay the default for new use, so the default that points to it is
    // cleared and not replaced by another.
    if (type == m_defaultDebitType)
        m_defaultDebitType = nullptr;
    else if (type == m_defaultDepositType)
        m_defaultDepositType = nullptr;
    // Appending comes before removing because the parameter is a reference that may point into
    // m_types itself; removing first could leave it referring to a different or destroyed element.
    m_inactiveTypes.append(type);
    m_types.removeOne(type);
}

bool TLMAccount::writeTypesToSQLite3(sqlite3 *database) const
{
    // The removal and the inserts share one savepoint, so the old rows and the new ones are
    // replaced as a unit.
    return QVsqlite3RunWriterInSavepoint(database, "writeTypesToSQLite3", QVsqlite3ErrorScope::own, [&] {
        TLMSQLiteStatement insert;
        // All the account's rows go first. That is how a type deactivated since the last write
        // loses its row, as the loop below inserts only active ones.
        if (!removeTypesFromSQLite3(database) || !insert.prepareCached(database, insertTypeSQL))
            return false;
        for (const auto &type : m_types) {
            insert.bindUIID(m_idee)
                .bindText(type->name())
                .bindUIID(type->idee())
                .bindInteger(type->isCheck())
                .bindInteger(type->isDeposit())
                .bindDouble(type->modifiedDate());
            if (!insert.stepDone())
                return false;
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // each round ends with a reset.
            insert.reset();
        }
        return true;
    });
}

bool TLMAccount::retireTypesInSQLite3(const TLMAccountEntryTypeList &types, sqlite3 *database,
                                      QList<RetiredType> *retired)
{
    // With nothing to retire, no savepoint is opened and the caller's list is left untouched.
    if (types.isEmpty())
        return true;
    return QVsqlite3RunWriterInSavepoint(database, "retireTypesInSQLite3", QVsqlite3ErrorScope::own, [&] {
        TLMSQLiteStatement tombstone;
        TLMSQLiteStatement entries;
        TLMSQLiteStatement schedules;
        if (!tombstone.prepareCached(database, insertRemovedTypeSQL) ||
            !entries.prepareCached(database, retireEntryTypeSQL) ||
            !schedules.prepareCached(database, retireScheduleTypeSQL))
            return false;
        // Read once, so that all types retired together carry the same removal date.
        const double now = QVTimeIntervalSinceReferenceDate();
        QList<RetiredType> replacements;
        for (const auto &type : types) {
            tombstone.bindUIID(type->idee()).bindDouble(now);
            if (!tombstone.stepDone())
                return false;
            tombstone.reset();
            // Both replacements are the null identifier: entries and schedules that used the type
            // end up with none.
            const RetiredType replacement{type->idee(), QVUIIDNull(), QVUIIDNull()};
            // For each type the entries are updated first, then the schedules, each statement
            // paired with its own replacement.
            for (auto [users, replaced] : {std::pair{&entries, replacement.entriesType},
                                           std::pair{&schedules, replacement.schedulesType}}) {
                users->bindUIID(replaced).bindUIID(type->idee());
                // An UPDATE that matches no row still steps to done, so a type that nothing uses
                // is not a failure.
                if (!users->stepDone())
                    return false;
                users->reset();
            }
            replacements.append(replacement);
        }
        // Filled only after every statement has succeeded, so a failure part-way never hands the
        // caller a partial list. Earlier contents are overwritten, not extended.
        if (retired)
            *retired = replacements;
        return true;
    });
}

bool TLMAccount::removeTypesFromSQLite3(sqlite3 *database) const
{
    return removeTypesForAccountIdee(m_idee, database);
}

bool TLMAccount::updateTypeModifiedDate(TLMAccountEntryType &type, sqlite3 *database) const
{
    if (!database)
        return false;
    // Kept so that a failed write can be undone in memory. The new date has to be set before the
    // statement runs, because the binding reads it back from the type.
    const double previous = type.modifiedDate();
    type.setModifiedDate(QVTimeIntervalSinceReferenceDate());
    const bool ok =
        QVsqlite3RunWriterInSavepoint(database, "updateTypeModifiedDate", QVsqlite3ErrorScope::own, [&] {
            TLMSQLiteStatement update;
            return update.prepareCached(database, updateTypeModifiedDateSQL) &&
                   update.bindDouble(type.modifiedDate()).bindUIID(m_idee).bindUIID(type.idee()).stepDone();
        });
    // Without this the object would claim a newer date than its row holds.
    if (!ok)
        type.setModifiedDate(previous);
    return ok;
}

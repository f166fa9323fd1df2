/*
 * Opens the store, reads its name lists and category tree, and assembles the import result from
 * them. A reader is handed out only once openFile has a connection; parse then collects the
 * accounts, the entries of each and the category names, and closes the store last. Each list is
 * queried on first use and kept in a RecordList, whose index turns the store's row keys into
 * records. Statements come from the virtual listStatement and the tree from the virtual
 * parseCategories, so a derived reader can change both and keep the rest.
 */
#include "interchange/documents/TLMQEMImport.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/text/TLMLocalized.h"
#include "interchange/documents/TLMForeignStore.h"
#include "sqlite/QVsqlite3.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace {

const QString nameKey = QStringLiteral("name");
const QString numberKey = QStringLiteral("number");

} // namespace

// Builds the index while the list is still here, then takes the list over. Records numbered 7, 9,
// 7 give 7 at position 0 and 9 at position 1. An empty list still counts as read, so an empty
// table is not queried again.
void TLMQEMImport::RecordList::set(QVariantList list)
{
    byNumber.clear();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const int64_t number = list.at(i).toMap().value(numberKey).toLongLong();
        if (!byNumber.contains(number))
            byNumber.insert(number, i);
    }
    records = std::move(list);
}

const QVariantMap *TLMQEMImport::RecordList::find(int64_t number) const
{
    const auto found = byNumber.constFind(number);
    if (!records || found == byNumber.constEnd())
        return nullptr;
    // The pointer leads into the kept list, so it holds only as long as that list is not replaced;
    // each list is set once, behind a check of its records. The cast relies on every record being
    // a QVariantMap.
    return static_cast<const QVariantMap *>(records->at(*found).constData());
}

TLMQEMImport::TLMQEMImport() = default;
// Defined here because the header only declares TLMForeignStore, and the unique_ptr needs the
// complete class to delete it.
TLMQEMImport::~TLMQEMImport() = default;

std::unique_ptr<TLMQEMImport> TLMQEMImport::initWithFile(const QString &path)
{
    auto reader = std::make_unique<TLMQEMImport>();
    if (!reader->openFile(path))
        return nullptr;
    return reader;
}

bool TLMQEMImport::openFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    m_databaseLocation = path;
    m_store = std::make_unique<TLMForeignStore>(path);
    // Asking for the connection is the test of the file. On failure the store is dropped again, so
    // database() gives null from then on.
    if (!database()) {
        m_store.reset();
        return false;
    }
    m_sourceName = QFileInfo(path).fileName();
    return true;
}

sqlite3 *TLMQEMImport::database()
{
    return m_store ? m_store->database() : nullptr;
}

void TLMQEMImport::closeDatabase()
{
    if (m_store)
        m_store->close();
}

QVariantMap TLMQEMImport::parse()
{
    QVariantMap result;
    // The reference stays good through the loop: reading entries fills the payee and category
    // lists but does not touch m_accounts.
    const QVariantList &accountList = accounts();
    if (!accountList.isEmpty()) {
        QVariantList accountRecords;
        accountRecords.reserve(accountList.size());
        for (const QVariant &account : accountList) {
            const QVariantMap record = account.toMap();
            accountRecords.append(
                QVariantMap{{TLMImportAccountNameKey, record.value(nameKey)},
                            {TLMImportEntriesKey,
                             entriesForAccountNumber(int32_t(record.value(numberKey).toLongLong()))}});
        }
        result.insert(TLMImportAccountsKey, accountRecords);
    }
    QStringList names;
    for (const QVariant &category : categoryRecords())
        names.append(category.toMap().value(nameKey).toString());
    result.insert(TLMImportCategoriesKey, names);
    // Closing comes after the last query, since a later database() call would open the store
    // again. The lists already read stay cached and usable.
    closeDatabase();
    return result;
}

std::unique_ptr<TLMForeignStatement> TLMQEMImport::listStatement(const char *sql)
{
    return std::make_unique<TLMForeignStatement>(database(), sql);
}

// Serves tables whose query gives the key in column 0 and the name in column 1. Rows lacking
// either are skipped, and a failed statement gives an empty list.
QVariantList TLMQEMImport::parseNamedList(const char *sql)
{
    QVariantList list;
    const std::unique_ptr<TLMForeignStatement> statement = listStatement(sql);
    if (statement->failed())
        return list;
    while (statement->step() == SQLITE_ROW) {
        const std::optional<int64_t> number = statement->integer(0);
        if (!number || statement->isNull(1))
            continue;
        list.append(QVariantMap{{nameKey, statement->text(1)}, {numberKey, qlonglong(*number)}});
    }
    return list;
}

const QVariantList &TLMQEMImport::accounts()
{
    if (m_accounts.records)
        return *m_accounts.records;
    QVariantList list;
    const std::unique_ptr<TLMForeignStatement> statement = listStatement("SELECT Z_PK,ZNAME FROM ZACCOUNT");
    if (!statement->failed()) {
        int result = SQLITE_ROW;
        while ((result = statement->step()) == SQLITE_ROW) {
            const std::optional<int64_t> number = statement->integer(0);
            if (!number || statement->isNull(1))
                continue;
            list.append(QVariantMap{{nameKey, statement->text(1)}, {numberKey, qlonglong(*number)}});
        }
        // Anything but SQLITE_DONE means that stepping broke off. The error is recorded, yet the
        // accounts read so far are kept and cached.
        if (result != SQLITE_DONE)
            QVErrorController::errorControllerForCurrentThread().addErrorNamed(
                QStringLiteral("unableToStepDatabaseStatement"),
                QVsqlite3_statementErrorDetails(statement->sql(), database()));
    }
    m_accounts.set(std::move(list));
    return *m_accounts.records;
}

const QVariantList &TLMQEMImport::categoryRecords()
{
    if (!m_categories.records)
        m_categories.set(parseCategories());
    return *m_categories.records;
}

QVariantList TLMQEMImport::parseCategories()
{
    // Entity 37 of ZTAG is the store's category entity.
    return walkCategories("SELECT Z_PK,ZNAME,ZPARENTCATEGORY,ZTAXRELATED FROM ZTAG WHERE Z_ENT=37 AND "
                          "(ZPARENTCATEGORY=0 OR ZPARENTCATEGORY IS NULL)",
                          "SELECT Z_PK,ZNAME,ZPARENTCATEGORY FROM ZTAG WHERE Z_ENT=37 AND ZPARENTCATEGORY=?",
                          false);
}

std::vector<TLMQEMImport::CategoryRow> TLMQEMImport::readCategoryRows(TLMForeignStatement &statement,
                                                                      bool userAssignable)
{
    // Read whole before any descent, so that one child statement serves every level.
    std::vector<CategoryRow> rows;
    while (statement.step() == SQLITE_ROW) {
        const std::optional<int64_t> number = statement.integer(0);
        if (!number || statement.isNull(1))
            continue; // a nameless row is left out with its whole subtree
        // Column 2 is looked at only on request, because the plain query holds the parent there. A
        // NULL flag counts as not assignable.
        const std::optional<int64_t> assignable = userAssignable ? statement.integer(2) : std::nullopt;
        rows.push_back({*number, statement.text(1), assignable && *assignable >= 1});
    }
    return rows;
}

// Lists each top category directly before its descendants, for example "Auto", "Auto:Fuel",
// "Auto:Service", "Home". If only the child statement fails, the top categories are still listed,
// without their children.
QVariantList TLMQEMImport::walkCategories(const char *topSql, const char *childSql, bool userAssignable)
{
    QVariantList list;
    const std::unique_ptr<TLMForeignStatement> top = listStatement(topSql);
    const std::unique_ptr<TLMForeignStatement> children = listStatement(childSql);
    if (top->failed())
        return list;
    // Shared by the whole walk, not by one branch, so a number listed under one top category is
    // not listed again under another.
    QHash<int64_t, bool> visited;
    bool depthLogged = false;
    for (const CategoryRow &row : readCategoryRows(*top, userAssignable)) {
        if (visited.contains(row.number)) {
            QVLog(QStringLiteral("Category %lli is read once; it appears again under another"), row.number);
            continue;
        }
        visited.insert(row.number, true);
        QVariantMap record{{nameKey, row.name}, {numberKey, qlonglong(row.number)}};
        if (userAssignable)
            record.insert(QStringLiteral("userAssignable"), row.userAssignable);
        list.append(record);
        if (!children->failed())
            walkChildren(*children, row.number, row.name, 1, userAssignable, visited, depthLogged, list);
    }
    return list;
}

void TLMQEMImport::walkChildren(TLMForeignStatement &children, int64_t parent, const QString &parentName,
                                int level, bool userAssignable, QHash<int64_t, bool> &visited,
                                bool &depthLogged, QVariantList &into)
{
    // Top categories are the first level and their children come in with level 1, so the deepest
    // records are made at level 99, which gives 100 levels in all. The flag is shared as well,
    // which limits the log to one line per walk.
    if (level >= MaximumCategoryLevels) {
        if (!depthLogged)
            QVLog(QStringLiteral("Categories deeper than %i levels are not read (under %@)"),
                  MaximumCategoryLevels, parentName);
        depthLogged = true;
        return;
    }
    // The calls below bind this same statement to other parents, so its rows must be in the vector
    // before the loop starts.
    children.rebind(parent);
    const std::vector<CategoryRow> rows = readCategoryRows(children, userAssignable);
    for (const CategoryRow &row : rows) {
        if (visited.contains(row.number)) {
            QVLog(QStringLiteral("Category %lli is its own ancestor or appears twice; it is read once"),
                  row.number);
            continue;
        }
        // Marked before the descent: in a loop such as 5, 8, 5 the second 5 is then already known
        // and the recursion ends.
        visited.insert(row.number, true);
        // The full name is handed down as the next parent name, so "Auto" gives "Auto:Fuel" and
        // that gives "Auto:Fuel:Diesel".
        const QString fullName = parentName + QLatin1Char(':') + row.name;
        QVariantMap record{{nameKey, fullName}, {numberKey, qlonglong(row.number)}};
        if (userAssignable)
            record.insert(QStringLiteral("userAssignable"), row.userAssignable);
        into.append(record);
        walkChildren(children, row.number, fullName, level + 1, userAssignable, visited, depthLogged, into);
    }
}

QVariantList TLMQEMImport::parseChildCategoriesForCategoryNumber(int32_t number, const QString &parentName)
{
    QVariantList list;
    const std::unique_ptr<TLMForeignStatement> children =
        listStatement("SELECT Z_PK,ZNAME,ZPARENTCATEGORY FROM ZTAG WHERE Z_ENT=37 AND ZPARENTCATEGORY=?");
    if (children->failed())
        return list;
    // The starting category counts as visited from the outset, so a loop leading back to it does
    // not list it among its own descendants.
    QHash<int64_t, bool> visited{{number, true}};
    bool depthLogged = false;
    walkChildren(*children, number, parentName, 1, false, visited, depthLogged, list);
    return list;
}

const QVariantList &TLMQEMImport::payees()
{
    if (!m_payees.records)
        m_payees.set(parseNamedList("SELECT Z_PK,ZNAME FROM ZUSERPAYEE"));
    return *m_payees.records;
}

// Names a bank payee after the user payee its ZALIAS points to, and falls back to its own ZNAME
// when no such row exists. Both statements must be usable, or the list stays empty.
const QVariantList &TLMQEMImport::FIPayees()
{
    if (m_FIPayees.records)
        return *m_FIPayees.records;
    QVariantList list;
    const std::unique_ptr<TLMForeignStatement> bank = listStatement("SELECT Z_PK,ZALIAS,ZNAME FROM ZFIPAYEE");
    const std::unique_ptr<TLMForeignStatement> alias =
        listStatement("SELECT ZNAME FROM ZUSERPAYEE WHERE Z_PK=?");
    if (!bank->failed() && !alias->failed()) {
        while (bank->step() == SQLITE_ROW) {
            const std::optional<int64_t> number = bank->integer(0);
            if (!number)
                continue;
            // One alias statement serves all bank rows and is bound anew for each.
            alias->rebind(bank->key(1));
            QString name;
            if (alias->step() == SQLITE_ROW)
                name = alias->text(0);
            else
                name = bank->text(2);
            if (!name.isNull())
                list.append(QVariantMap{{nameKey, name}, {numberKey, qlonglong(*number)}});
        }
    }
    m_FIPayees.set(std::move(list));
    return *m_FIPayees.records;
}

const QVariantList &TLMQEMImport::cashFlowActions()
{
    if (!m_cashFlowActions.records)
        m_cashFlowActions.set(parseNamedList("SELECT Z_PK,ZNAME FROM ZCASHFLOWACTION"));
    return *m_cashFlowActions.records;
}

const QVariantMap *TLMQEMImport::accountWithNumber(int64_t number)
{
    // Called for its effect of filling the list; find on a list not yet read gives null. The other
    // lookups work the same way.
    accounts();
    return m_accounts.find(number);
}

const QVariantMap *TLMQEMImport::categoryWithNumber(int64_t number)
{
    categoryRecords();
    return m_categories.find(number);
}

const QVariantMap *TLMQEMImport::payeeWithNumber(int64_t number)
{
    payees();
    return m_payees.find(number);
}

const QVariantMap *TLMQEMImport::FIPayeeWithNumber(int64_t number)
{
    FIPayees();
    return m_FIPayees.find(number);
}

const QVariantMap *TLMQEMImport::cashFlowActionWithNumber(int64_t number)
{
    cashFlowActions();
    return m_cashFlowActions.find(number);
}

// Only records the error; the caller must leave the transaction out itself. In English the text
// reads like "Transaction 42:  Its amount is not a number."
void TLMQEMImport::refuseTransaction(int64_t number, const QString &reason)
{
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(
        QStringLiteral("unableToImport"),
        QVFormat(QStringLiteral("%@ %lli:  %@"), TLMLocalized("Transaction"), number, reason));
}

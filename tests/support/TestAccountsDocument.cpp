/*
 * Ties a test database to an identifier generator and its creators list. At first the list lives
 * in memory only; initIdeeGenerator() replaces it with the one read from the database and writes
 * it back with a new creator. The generator calls back through UIIDGeneratorDidResetCounter(),
 * which moves it on to another creator. Category lookups all walk the flat list that
 * allCategories() builds, and addEntities() records removed identifiers in a table the caller
 * names.
 */
#include "support/TestAccountsDocument.h"

#include "foundation/dates/QVClock.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/QVsqlite3Savepoint.h"

#include <tuple>

TestAccountsDocument::TestAccountsDocument(const char *schema)
    : m_file(schema), m_creatorsController(std::make_unique<QVUIIDCreatorsController>())
{
    m_generator.setDelegate(this);
}

TestAccountsDocument::TestAccountsDocument(TestDatabase::TemplateLayout layout, const char *sql)
    : m_file(layout, sql), m_creatorsController(std::make_unique<QVUIIDCreatorsController>())
{
    m_generator.setDelegate(this);
}

TLMAccountEntryCategoryList TestAccountsDocument::allCategories()
{
    // Built anew on each call, every top-level category directly followed by what its
    // allChildren() returns; the lookups return the first match in this order.
    TLMAccountEntryCategoryList all;
    for (const auto &category : m_categories) {
        all.append(category);
        all.append(category->allChildren());
    }
    return all;
}

std::shared_ptr<TLMAccountEntryCategory> TestAccountsDocument::categoryWithIdee(const QVUIID &idee)
{
    // A null identifier finds nothing, even if some category has a null identifier itself.
    if (QVUIIDIsNull(idee))
        return nullptr;
    for (const auto &category : allCategories()) {
        if (category->idee() == idee)
            return category;
    }
    return nullptr;
}

std::shared_ptr<TLMAccountEntryCategory> TestAccountsDocument::categoryWithName(const QString &name)
{
    for (const auto &category : allCategories()) {
        if (category->name() == name)
            return category;
    }
    return nullptr;
}

std::shared_ptr<TLMAccountEntryCategory> TestAccountsDocument::categoryWithFullName(const QString &fullName)
{
    for (const auto &category : allCategories()) {
        if (category->fullName().compare(fullName, Qt::CaseInsensitive) == 0)
            return category;
    }
    return nullptr;
}

bool TestAccountsDocument::initIdeeGenerator()
{
    auto controller = QVUIIDCreatorsController::initWithSQLite3(database());
    if (!controller)
        return false;
    m_creatorsController = std::move(controller);
    const uint8_t *creator = m_creatorsController->newCreator();
    sqlite3_stmt *statement = nullptr;
    // The chain stops at the first failure, and finalizing a null statement does no harm.
    // SQLITE_TRANSIENT makes SQLite take its own copy of the 16 bytes.
    bool ok = QVsqlite3_prepare_v2_andAddError(database(), "UPDATE general SET creator=?", -1, &statement) ==
                  SQLITE_OK &&
              sqlite3_bind_blob(statement, 1, creator, 16, SQLITE_TRANSIENT) == SQLITE_OK &&
              QVsqlite3_step_andAddError(statement) == SQLITE_DONE;
    QVsqlite3_finalize(statement);
    ok = ok && m_creatorsController->writeToSQLite3(database());
    // The generator switches only once both the general row and the creators table are written.
    if (ok)
        m_generator.setCreator(m_creatorsController->indexOfCreator(creator));
    return ok;
}

void TestAccountsDocument::UIIDGeneratorDidResetCounter(QVUIIDGenerator *generator)
{
    if (generator != &m_generator)
        return;
    const uint8_t *creator = m_creatorsController->newCreator();
    // Best effort: the generator's answer has no result; a failed write is in the error scope, and
    // the new creator serves this session from memory all the same.
    std::ignore = m_creatorsController->writeToSQLite3(database());
    m_generator.setCreator(m_creatorsController->indexOfCreator(creator));
    m_generator.setCounter(10000);
}

bool TestAccountsDocument::addEntities(const QList<QVUIID> &identifiers, const QString &removedTableName,
                                       sqlite3 *database)
{
    QString quoted = removedTableName;
    // A table name cannot be a bound parameter, so it goes in as a quoted identifier with inner
    // quotes doubled: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    const QByteArray sql =
        QStringLiteral("INSERT INTO \"%1\" (creator,number,removedDate) VALUES (?,?,?)").arg(quoted).toUtf8();
    QVsqlite3Savepoint savepoint(database, "addEntities");
    sqlite3_stmt *statement = nullptr;
    // The statement is prepared even for an empty list, so a missing table gives false there too.
    bool ok = savepoint.isOpen() &&
              QVsqlite3_prepare_v2_andAddError(database, sql.constData(), -1, &statement) == SQLITE_OK;
    // Read once, so that all rows of one call carry the same removal date.
    const double now = QVTimeIntervalSinceReferenceDate();
    for (qsizetype i = 0; ok && i < identifiers.size(); ++i) {
        sqlite3_bind_int(statement, 1, identifiers[i].creator);
        sqlite3_bind_int(statement, 2, identifiers[i].number);
        sqlite3_bind_double(statement, 3, now);
        ok = QVsqlite3_step_andAddError(statement) == SQLITE_DONE;
        // SQLite refuses new bindings on a stepped statement until it is reset.
        sqlite3_reset(statement);
    }
    QVsqlite3_finalize(statement);
    // The savepoint is released only after every row went in.
    return ok && savepoint.release();
}

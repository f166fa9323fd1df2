/*
 * Turns an entry type into a dictionary and back, and reads one from a database row. The
 * dictionary is the common form: the row reader and asDictionary() use the same keys that the
 * constructor looks up, and copy() is a round trip through it. A field added to the type must
 * therefore be added to both directions, or copies lose it.
 */
#include "model/TLMAccountEntryType.h"

#include "foundation/dates/QVClock.h"
#include "platform/QVLocalizedStandardCompare.h"

#include <sqlite3.h>

using namespace QVUIIDAdditions;

namespace {
const QString nameKey = QStringLiteral("name");
const QString isCheckKey = QStringLiteral("isCheck");
const QString isDepositKey = QStringLiteral("isDeposit");
const QString ideeKey = QStringLiteral("idee");
const QString modifiedDateKey = QStringLiteral("modifiedDate");
} // namespace

TLMAccountEntryType::TLMAccountEntryType()
    : m_idee(QVUIIDNull()), m_modifiedDate(QVTimeIntervalSinceReferenceDate())
{
}

// Starts from the default type and changes only what the dictionary names: one that holds just a
// name gives a type with a null identifier and the current time.
TLMAccountEntryType::TLMAccountEntryType(const QVariantMap &dictionary) : TLMAccountEntryType()
{
    if (dictionary.contains(nameKey))
        setName(dictionary.value(nameKey).toString());
    if (dictionary.contains(isCheckKey))
        setIsCheck(dictionary.value(isCheckKey).toBool());
    if (dictionary.contains(isDepositKey))
        setIsDeposit(dictionary.value(isDepositKey).toBool());
    if (dictionary.contains(ideeKey))
        setIdee(asUIID(dictionary.value(ideeKey).toByteArray()));
    if (dictionary.contains(modifiedDateKey))
        setModifiedDate(dictionary.value(modifiedDateKey).toDouble());
}

QVariantMap TLMAccountEntryType::asDictionary() const
{
    return {{nameKey, m_name},
            {isCheckKey, m_isCheck},
            {isDepositKey, m_isDeposit},
            {ideeKey, dataWithUIID(m_idee)},
            {modifiedDateKey, m_modifiedDate}};
}

std::shared_ptr<TLMAccountEntryType> TLMAccountEntryType::copy() const
{
    return std::make_shared<TLMAccountEntryType>(asDictionary());
}

// Columns 0 and 1 are not read; the identifier takes 3 and 4. The flags stay integers here, and
// the constructor's toBool() turns any nonzero value into true.
QVariantMap TLMAccountEntryType::SQLite3ToEntryTypeDictionary(sqlite3_stmt *statement)
{
    if (!statement)
        return {};
    QVariantMap dictionary;
    if (sqlite3_column_type(statement, 2) != SQLITE_NULL) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 2));
        dictionary.insert(nameKey, QString::fromUtf8(text, sqlite3_column_bytes(statement, 2)));
    }
    dictionary.insert(ideeKey, dataWithUIID(QVsqlite3_column_UIID(statement, 3)));
    dictionary.insert(isCheckKey, sqlite3_column_int(statement, 5));
    dictionary.insert(isDepositKey, sqlite3_column_int(statement, 6));
    dictionary.insert(modifiedDateKey, sqlite3_column_double(statement, 7));
    return dictionary;
}

int TLMAccountEntryType::nameIsGreaterThan(const TLMAccountEntryType &other) const
{
    return QVLocalizedStandardCompare::localizedStandardCompare(m_name, other.m_name);
}

// A null name keeps the current one; an empty one replaces it.
void TLMAccountEntryType::setName(const QString &name)
{
    if (!name.isNull())
        m_name = name;
}

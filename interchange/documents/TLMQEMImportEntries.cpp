// The transactions of one account as entry records, their cash-flow rows as a category or split
// records, and the digest that finds a record again in a later import.
#include "interchange/documents/TLMQEMImport.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/text/TLMLocalized.h"
#include "interchange/documents/TLMForeignStore.h"

#include <QCryptographicHash>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

const QString nameKey = QStringLiteral("name");

// "%.5f" as the C library writes it in its own locale: a point, never a comma.
void appendNumber(QString &text, double value)
{
    // Large enough for the longest double: a sign, 309 digits, the point and 5 decimals make 316
    // characters, so to_chars cannot run out of room.
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 5);
    text += QLatin1String(buffer, written.ptr - buffer);
}

// Decides which values enter the digest as numbers. Bool is among them, so true is written as
// "1.00000".
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The entered date: whole seconds since 1 January 2001, a stored fraction dropped.
std::optional<int32_t> enteredSeconds(const TLMForeignStatement &row, int column)
{
    const std::optional<double> seconds = row.number(column);
    // The range is checked before the cast, because converting a double that does not fit an
    // int32_t is undefined. The upper bound is exclusive at 2147483648, so 2147483647.9 still
    // passes and truncates to the largest value.
    if (!seconds || *seconds < double(std::numeric_limits<int32_t>::min()) ||
        *seconds >= double(std::numeric_limits<int32_t>::max()) + 1.0)
        return std::nullopt;
    return int32_t(std::trunc(*seconds));
}

} // namespace

int32_t TLMQEMImport::dateNumberOfSeconds(int32_t seconds)
{
    // The calendar is slow to ask: it is asked once per day met, and the day's bounds answer every
    // other time of that day.
    if (seconds >= m_day.start && seconds < m_day.end)
        return m_day.number;
    const QDateTime date = QVDateWithTimeIntervalSinceReferenceDate(seconds);
    const int32_t number = QVNSDateAdditions::dateNumber(date);
    // The date number packs year, month and day: 20240131 splits into 2024, 1 and 31.
    const QDateTime midnight =
        QVNSDateAdditions::dateWithYear(number / 10000, number / 100 % 100, number % 100, 0, 0, 0);
    const double start = QVTimeIntervalSinceReferenceDate(midnight);
    // The end is found by adding a calendar day, not 86400 seconds, so a day of 23 or 25 hours
    // gets its true bounds.
    const double end =
        QVTimeIntervalSinceReferenceDate(QVNSDateAdditions::dateByAddingYears(midnight, {.days = 1}));
    // A day whose bounds the zone makes odd is not kept.
    if (start <= seconds && seconds < end && QVNSDateAdditions::dateNumber(midnight) == number)
        m_day = {start, end, number};
    return number;
}

bool TLMQEMImport::isDepositAmount(double amount, bool zeroIsDeposit)
{
    if (std::isnan(amount))
        return false;
    return amount > 0 || (amount == 0 && zeroIsDeposit);
}

// The numbers after the SQL are positions in its column list and must change with it. ZACTION is
// selected as column 5 but has no slot, hence the jump from 4 to 6.
TLMQEMImport::TransactionColumns TLMQEMImport::transactionColumns() const
{
    return {
        "SELECT Z_PK,ZENTEREDDATE,ZAMOUNT,ZUSERPAYEE,ZFIPAYEE,ZACTION,ZNOTE,ZRECONCILESTATUS,ZCHECKNUMBER,"
        "ZCREATIONDATE FROM ZTRANSACTION WHERE ZACCOUNT=? ORDER BY ZCREATIONDATE ASC",
        4,
        -1,
        -1,
        6,
        7,
        8,
        9};
}

QString TLMQEMImport::otherPayeeName(const TLMForeignStatement &, const TransactionColumns &)
{
    return QString();
}

// Runs one statement over the account's transactions and a second, bound anew for each of them,
// over their lines. Refused transactions are skipped and the rest go on. If only the second
// statement fails, the entries come without categories or splits.
QVariantList TLMQEMImport::entriesForAccountNumber(int32_t number)
{
    QVariantList entries;
    const TransactionColumns columns = transactionColumns();
    const std::unique_ptr<TLMForeignStatement> rows = listStatement(columns.sql);
    const std::unique_ptr<TLMForeignStatement> cashFlows =
        listStatement("SELECT ZCATEGORYTAG,ZNOTE,ZAMOUNT FROM ZCASHFLOWTRANSACTIONENTRY WHERE ZPARENT=? "
                      "ORDER BY ZSEQUENCENUMBER ASC");
    if (rows->failed())
        return entries;
    rows->rebind(number);
    while (rows->step() == SQLITE_ROW) {
        if (std::optional<QVariantMap> entry = entryFromRow(*rows, columns, *cashFlows))
            entries.append(*entry);
    }
    return entries;
}

// Checks everything that can refuse the transaction before building the record, so a refusal
// leaves nothing half made.
std::optional<QVariantMap> TLMQEMImport::entryFromRow(const TLMForeignStatement &row,
                                                      const TransactionColumns &columns,
                                                      TLMForeignStatement &cashFlows)
{
    const std::optional<int64_t> number = row.integer(0);
    if (!number)
        return std::nullopt; // a row without a key is no transaction
    const std::optional<int32_t> seconds = enteredSeconds(row, 1);
    if (!seconds) {
        refuseTransaction(*number, TLMLocalized("Its date is not a number of seconds the program can read."));
        return std::nullopt;
    }
    const std::optional<double> amount = row.number(2);
    if (!amount) {
        refuseTransaction(*number, TLMLocalized("Its amount is not a number."));
        return std::nullopt;
    }
    // A NULL check number is taken as 0, meaning none. Only a number above the int32_t range or
    // one that does not read is refused; zero and negative ones pass but are not stored below.
    const std::optional<int64_t> checkNumber =
        row.isNull(columns.checkNumber) ? std::optional<int64_t>(0) : row.integer(columns.checkNumber);
    if (!checkNumber || *checkNumber > std::numeric_limits<int32_t>::max()) {
        refuseTransaction(*number,
                          TLMLocalized("Its check number is not a whole number the program can keep."));
        return std::nullopt;
    }
    std::optional<double> created = row.isNull(columns.created) ? 0.0 : row.number(columns.created);
    if (!created) {
        refuseTransaction(*number, TLMLocalized("Its creation date is not a number."));
        return std::nullopt;
    }
    bool refused = false;
    // The lines are read ahead of the entry because one unreadable line amount refuses the whole
    // transaction.
    const QVariantList splits =
        cashFlows.failed() ? QVariantList() : cashFlowRows(cashFlows, *number, refused);
    if (refused)
        return std::nullopt;

    QVariantMap entry;
    entry.insert(TLMImportDateKey, dateNumberOfSeconds(*seconds));
    entry.insert(TLMImportAmountKey, *amount);
    entry.insert(TLMImportIsDepositKey, isDepositAmount(*amount, m_importZeroAmountsAsDeposits));
    QString toFrom;
    // The name is sought in a fixed order: the user payee, then the bank payee if the query has
    // that column, then whatever otherPayeeName finds. Without a name the key is left out.
    if (const QVariantMap *payee = payeeWithNumber(row.key(3)))
        toFrom = payee->value(nameKey).toString();
    else if (columns.FIPayee >= 0) {
        if (const QVariantMap *bankPayee = FIPayeeWithNumber(row.key(columns.FIPayee)))
            toFrom = bankPayee->value(nameKey).toString();
    }
    if (toFrom.isNull())
        toFrom = otherPayeeName(row, columns);
    if (!toFrom.isNull())
        entry.insert(TLMImportToFromKey, toFrom);
    if (!row.isNull(columns.note))
        entry.insert(TLMImportDescriptionKey, row.text(columns.note));
    entry.insert(TLMImportClearedKey, row.key(columns.reconcileStatus) > 0);
    if (*checkNumber > 0)
        entry.insert(TLMImportNumberKey, int32_t(*checkNumber));
    entry.insert(TLMImportCreatedDateKey, *created);
    // A single line gives only its category to the entry; its own note and amount are not carried
    // over. From two lines on, each is kept as a split record.
    if (splits.size() == 1) {
        const QVariant category = splits.first().toMap().value(TLMImportCategoryKey);
        if (category.isValid())
            entry.insert(TLMImportCategoryKey, category);
    } else if (splits.size() >= 2) {
        entry.insert(TLMImportSplitsKey, splits);
    }
    entry.insert(TLMImportIdentificationDataVersionKey, identificationDataVersion());
    // Must stay the last insert: the digest covers every key present by now, including the version
    // and the deposit flag. Adding, renaming or removing a key above changes the digest, and the
    // entry no longer matches the one made before.
    entry.insert(TLMImportIdentificationDataOriginalDataHashKey, entryToImportIdentificationDatav1(entry));
    return entry;
}

// Gives the lines in sequence order. An empty list can mean no lines or a refusal, and only the
// refused flag tells them apart.
QVariantList TLMQEMImport::cashFlowRows(TLMForeignStatement &cashFlows, int64_t transaction, bool &refused)
{
    QVariantList rows;
    cashFlows.rebind(transaction);
    while (cashFlows.step() == SQLITE_ROW) {
        // A NULL amount counts as 0, while a value that is present but not numeric refuses the
        // transaction.
        const std::optional<double> amount = cashFlows.isNull(2) ? 0.0 : cashFlows.number(2);
        if (!amount) {
            refuseTransaction(transaction, TLMLocalized("The amount of one of its lines is not a number."));
            refused = true;
            return {};
        }
        QVariantMap split;
        // The virtual lookup gives the category's record, whose name is the full path. A line with
        // an unknown category is kept without that key.
        if (const QVariantMap *category = categoryWithNumber(cashFlows.key(0)))
            split.insert(TLMImportCategoryKey, category->value(nameKey));
        if (!cashFlows.isNull(1))
            split.insert(TLMImportDescriptionKey, cashFlows.text(1));
        split.insert(TLMImportAmountKey, *amount);
        rows.append(split);
    }
    return rows;
}

QVariantList TLMQEMImport::cashFlowTransactionEntriesForTransactionNumber(int32_t number)
{
    const std::unique_ptr<TLMForeignStatement> cashFlows =
        listStatement("SELECT ZCATEGORYTAG,ZNOTE,ZAMOUNT FROM ZCASHFLOWTRANSACTIONENTRY WHERE ZPARENT=? "
                      "ORDER BY ZSEQUENCENUMBER ASC");
    bool refused = false;
    // The flag goes no further here: a refusal shows to the caller as an empty list, with the
    // error already recorded.
    return cashFlows->failed() ? QVariantList() : cashFlowRows(*cashFlows, number, refused);
}

QString TLMQEMImport::identificationText(const QVariantMap &entry)
{
    QStringList keys = entry.keys();
    // Sorting without regard to case fixes the order of the values. Keys that differ only in case
    // keep the order in which the map gave them.
    std::stable_sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QString text;
    for (const QString &key : keys) {
        const QVariant value = entry.value(key);
        if (isNumber(value))
            appendNumber(text, value.toDouble());
        else if (value.typeId() == QMetaType::QString)
            text += value.toString();
        // Every key adds its comma even when its value adds no text, so positions are kept. With
        // A="x", b=2 and c a list the text is "x,2.00000," once the last comma is dropped; split
        // records therefore count only as an empty place.
        text += QLatin1Char(',');
    }
    if (!text.isEmpty())
        text.chop(1);
    return text;
}

QByteArray TLMQEMImport::entryToImportIdentificationDatav1(const QVariantMap &entry)
{
    return QCryptographicHash::hash(identificationText(entry).toUtf8(), QCryptographicHash::Sha1);
}

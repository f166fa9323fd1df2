// The summary's options dictionary: written whole, read key by key, and made from a `summaries`
// row. The row's columns and the dictionary's keys are listed once, side by side, so that the two
// forms cannot drift apart.
#include "model/summaries/TLMAccountSummary.h"

#include "foundation/numbers/QVCheckedNumbers.h"
#include "sqlite/TLMSQLiteRow.h"

#include <sqlite3.h>

using namespace QVUIIDAdditions;

namespace {

using Column = TLMAccountSummary::SQLite3Column;
using S = TLMAccountSummary;
// Columns are read by position, so the build stops if the column list no longer ends at
// modifiedDate.
static_assert(TLMSQLiteColumnListEndsAt(TLMAccountSummary::SQLite3ColumnList, Column::modifiedDate));

// These five keys stand outside the tables below because their values are text, bytes, a real
// number or a wider integer and need their own conversions.
const QString nameKey = QStringLiteral("name");
const QString ideeKey = QStringLiteral("idee");
const QString filterDataKey = QStringLiteral("filterData");
const QString modifiedDateKey = QStringLiteral("modifiedDate");
const QString subtotalChartStyleKey = QStringLiteral("subtotalChartStyle");

// Ties one dictionary key to its column and to the summary's getter and setter, called through
// member pointers. Value must match the type of both accessors exactly.
template <typename Value> struct Option
{
    QString key;
    Column column;
    Value (S::*get)() const;
    void (S::*set)(Value);
};

// One line here is enough for an option to be written, read back and loaded from a row, as all
// three functions loop over this table. Key and column names may differ, as with dateRangeStyle
// and dateRangeStructure, so each line must pair them with care.
const Option<int32_t> integerOptions[] = {
    {QStringLiteral("dateRangeStyle"), Column::dateRangeStructure, &S::dateRangeStyle, &S::setDateRangeStyle},
    {QStringLiteral("startDate"), Column::startDate, &S::startDate, &S::setStartDate},
    {QStringLiteral("endDate"), Column::endDate, &S::endDate, &S::setEndDate},
    {QStringLiteral("showStyle"), Column::showStyle, &S::showStyle, &S::setShowStyle},
    {QStringLiteral("showResolved"), Column::showResolved, &S::showResolved, &S::setShowResolved},
    {QStringLiteral("showTaxDeductible"), Column::showTaxDeductible, &S::showTaxDeductible,
     &S::setShowTaxDeductible},
    {QStringLiteral("showChecks"), Column::showChecks, &S::showChecks, &S::setShowChecks},
    {QStringLiteral("groupEntriesStyle"), Column::groupEntriesStyle, &S::groupEntriesStyle,
     &S::setGroupEntriesStyle},
    {QStringLiteral("subtotalPeriodStyle"), Column::subtotalPeriodStyle, &S::subtotalPeriodStyle,
     &S::setSubtotalPeriodStyle},
    {QStringLiteral("filterType"), Column::filterType, &S::filterType, &S::setFilterType},
};

// Kept apart from the integers because these are read with toBool() and taken from the row by
// their low byte.
const Option<bool> switchOptions[] = {
    {QStringLiteral("showDebits"), Column::showDebits, &S::showDebits, &S::setShowDebits},
    {QStringLiteral("showDeposits"), Column::showDeposits, &S::showDeposits, &S::setShowDeposits},
    {QStringLiteral("subtotalDescriptions"), Column::subtotalDescriptions, &S::subtotalDescriptions,
     &S::setSubtotalDescriptions},
    {QStringLiteral("subtotalTypes"), Column::subtotalTypes, &S::subtotalTypes, &S::setSubtotalTypes},
    {QStringLiteral("subtotalToFroms"), Column::subtotalToFroms, &S::subtotalToFroms, &S::setSubtotalToFroms},
    {QStringLiteral("subtotalCategories"), Column::subtotalCategories, &S::subtotalCategories,
     &S::setSubtotalCategories},
    {QStringLiteral("parentCategorySubtotalsIncludeSubcategorySubtotals"),
     Column::parentCategorySubtotalsIncludeSubcategorySubtotals,
     &S::parentCategorySubtotalsIncludeSubcategorySubtotals,
     &S::setParentCategorySubtotalsIncludeSubcategorySubtotals},
    {QStringLiteral("filter"), Column::filter, &S::filter, &S::setFilter},
};

} // namespace

// Writes every option whether or not it differs from its default, so reading the result back into
// another summary overwrites all of its options.
TLMSummaryOptionsDictionary TLMAccountSummary::optionsAsDictionary() const
{
    TLMSummaryOptionsDictionary options{{nameKey, m_name},
                                        {ideeKey, dataWithUIID(m_idee)},
                                        {filterDataKey, m_filterData},
                                        {modifiedDateKey, m_modifiedDate},
                                        {subtotalChartStyleKey, qint64(m_subtotalChartStyle)}};
    // The getter is called on this summary through the table's member pointer.
    for (const auto &option : integerOptions)
        options.insert(option.key, (this->*option.get)());
    for (const auto &option : switchOptions)
        options.insert(option.key, (this->*option.get)());
    return options;
}

// A key that is missing leaves its field untouched, so a partial dictionary changes only what it
// names. Values go through the setters, so whatever a setter does to its value applies here too.
void TLMAccountSummary::setOptionsFromDictionary(const TLMSummaryOptionsDictionary &options)
{
    // Looks a key up once and runs `apply` only if it is there; a key with an empty value still
    // counts as present.
    const auto present = [&](const QString &key, auto apply) {
        const auto found = options.constFind(key);
        if (found != options.constEnd())
            apply(*found);
    };
    present(nameKey, [this](const QVariant &value) { setName(value.toString()); });
    present(ideeKey, [this](const QVariant &value) { setIdee(asUIID(value.toByteArray())); });
    present(filterDataKey, [this](const QVariant &value) { setFilterData(value.toString()); });
    present(modifiedDateKey, [this](const QVariant &value) { setModifiedDate(value.toDouble()); });
    present(subtotalChartStyleKey, [this](const QVariant &value) {
        // The dictionary holds this as a 64-bit number while the field is an int32_t, hence the
        // checked conversion, which is also given the current value.
        setSubtotalChartStyle(QVIntegerFromNumber<int32_t>(value, m_subtotalChartStyle, "chart style"));
    });
    // The same checked conversion as for the chart style, with the option's key as its label.
    for (const auto &option : integerOptions)
        present(option.key, [&](const QVariant &value) {
            (this->*option.set)(
                QVIntegerFromNumber<int32_t>(value, (this->*option.get)(), qPrintable(option.key)));
        });
    for (const auto &option : switchOptions)
        present(option.key, [&](const QVariant &value) { (this->*option.set)(value.toBool()); });
}

// Reads the row the statement stands on; stepping and finalizing it stay with the caller. The keys
// match those of optionsAsDictionary(), so setOptionsFromDictionary() takes either form. Of a
// switch stored as 256 the low byte is 0, which reads as false, while 257 reads as true.
TLMSummaryOptionsDictionary TLMAccountSummary::SQLite3ToOptionsDictionary(sqlite3_stmt *statement)
{
    if (!statement)
        return {};
    const TLMSQLiteRow<Column> row(statement);
    TLMSummaryOptionsDictionary options{
        {ideeKey, dataWithUIID(row.uiid(Column::creator))},
        {modifiedDateKey, row.real(Column::modifiedDate)},
        {subtotalChartStyleKey,
         qint64(sqlite3_column_int64(statement, TLMSQLiteRow<Column>::index(Column::subtotalChartStyle)))}};
    // A null column leaves its key out, so setOptionsFromDictionary() keeps the name it finds
    // instead of setting an empty one. The filter text below is handled alike.
    if (!row.isNull(Column::name))
        options.insert(nameKey, row.text(Column::name));
    if (!row.isNull(Column::filterData))
        options.insert(filterDataKey, row.text(Column::filterData));
    for (const auto &option : integerOptions)
        options.insert(option.key, row.integer(option.column));
    // Switches are stored as one-byte booleans: only the low byte of the integer counts.
    for (const auto &option : switchOptions)
        options.insert(option.key, (row.integer(option.column) & 0xff) != 0);
    return options;
}

// Without a statement the result is a null pointer, where SQLite3ToOptionsDictionary() would give
// an empty dictionary; the check here prevents a summary made from no row.
std::shared_ptr<TLMAccountSummary> TLMAccountSummary::accountSummaryWithSQLite3(sqlite3_stmt *statement)
{
    if (!statement)
        return nullptr;
    // The row holds only options, so the summary starts with an empty entry list.
    return std::make_shared<TLMAccountSummary>(SQLite3ToOptionsDictionary(statement),
                                               QList<std::shared_ptr<TLMAccountEntry>>());
}

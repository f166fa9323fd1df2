/*
 * Holds the tables of names from which merge statements are put together: one description per
 * record kind, and the column lists of the child rows. It is constant data without logic;
 * `TLMMergeKindDescriptionOf` picks a description by using the kind's value as an index.
 */
#include "sync/TLMMergeKinds.h"

#include "model/accounts/TLMAccountSQLite3Columns.h"
#include "model/entries/TLMAccountEntry.h"

namespace {

// Adjacent literals are joined as they stand, so each piece but the last must end in a comma;
// without it, customIntervalType and customIntervalQualifier would fuse into one unknown column.
constexpr const char *scheduleColumns =
    "accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,categoryCreator,"
    "categoryNumber,typeCreator,typeNumber,description,toFrom,notes,linkedAccountCreator,linkedAccountNumber,"
    "linkedExchangedAmount,modifiedDate,userModifiedDate,repeatIntervalType,repeatInterval,"
    "customIntervalType,"
    "customIntervalQualifier,customIntervalData,repeatUntilType,repeatUntil,alternateDayStyle";

constexpr const char *summaryColumns =
    "accountCreator,accountNumber,name,creator,number,dateRangeStructure,startDate,endDate,showStyle,"
    "groupEntriesStyle,showDebits,showDeposits,showResolved,showTaxDeductible,showChecks,subtotalChartStyle,"
    "subtotalDescriptions,subtotalTypes,subtotalToFroms,subtotalCategories,subtotalPeriodStyle,"
    "parentCategorySubtotalsIncludeSubcategorySubtotals,filter,filterType,filterData,modifiedDate";

} // namespace

// The rows must keep the order of `TLMMergeKind`, because lookup goes by position and not by the
// `kind` field: smartFolders has the value 8 and so gets the ninth row, whose table is `filters`.
// The two flags are the owner account, then the key by code; swapping them would still compile. A
// row left out would leave a zeroed description with null names at the end.
const std::array<TLMMergeKindDescription, TLMMergeKindCount> TLMMergeKinds{{
    {TLMMergeKind::accounts, "Accounts", "accounts", "removedaccounts", false, false,
     TLMAccountSQLite3ColumnList},
    {TLMMergeKind::entries, "Entries", "entries", "removedentries", true, false,
     TLMAccountEntry::SQLite3ColumnList},
    {TLMMergeKind::types, "Types", "types", "removedtypes", true, false,
     "accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,modifiedDate"},
    {TLMMergeKind::schedules, "Schedules", "schedules", "removedschedules", true, false, scheduleColumns},
    {TLMMergeKind::summaries, "Summaries", "summaries", "removedsummaries", true, false, summaryColumns},
    {TLMMergeKind::categories, "Categories", "categories", "removedcategories", false, false,
     "name,creator,number,modifiedDate,parentCreator,parentNumber"},
    {TLMMergeKind::currencies, "Currencies", "currencies", "removedcurrencies", false, true,
     "code,description,symbol,symbolPrecedesAmounts,thousandsSeparator,decimalSeparator,rate,lastUpdate,"
     "modifiedDate"},
    {TLMMergeKind::folders, "Folders", "folders", "removedfolders", true, false,
     "name,creator,number,modifiedDate,accountCreator,accountNumber"},
    {TLMMergeKind::smartFolders, "SmartFolders", "filters", "removedfilters", true, false,
     "name,creator,number,accountCreator,accountNumber,modifiedDate"},
    {TLMMergeKind::checkAddresses, "CheckAddresses", "checkaddresses", "removedcheckaddresses", false, false,
     "creator,number,address,checkTo,modifiedDate"},
}};

// entryCreator and entryNumber tie a split line to its entry.
const char *const TLMMergeSplitLineItemColumns =
    "entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,amount,exchangedAmount";
// Groups point to their filter through filterCreator and filterNumber, and conditions point to
// their group, so a filter's conditions are reached only by way of its groups.
const char *const TLMMergeConditionGroupColumns = "creator,number,logic,qualifier,filterCreator,filterNumber";
const char *const TLMMergeConditionColumns =
    "category,logic,qualifier,data,conditiongroupCreator,conditiongroupNumber";

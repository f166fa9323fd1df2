/*
 * Builds the delimited text of one account, of several accounts or of a list of entries, and joins
 * the QIF texts of several accounts. The one-account writer puts down the optional header, the
 * opening row when there are no filters, then the rows of exportedEntries, each rendered by the
 * entry itself. The writer for several accounts calls it once per account with the header switched
 * off. Header, opening row and entry rows all take their delimiter from fieldDelimiterOf, which
 * keeps their columns aligned. The text is returned, not written to disk.
 */
#include "interchange/export/TLMAccountExport.h"

#include "foundation/text/QVComboBoxCellAdditions.h"
#include "foundation/text/TLMLocalized.h"
#include "interchange/export/TLMExportDates.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMEntryDateOrderKey.h"
#include "model/filters/TLMFilter.h"

#include <algorithm>

namespace {

// "%.2f" with a full stop in any locale, without the minus sign of a negative zero.
QString amountText(double amount)
{
    // Adding 0.0 turns -0.0 into 0.0, so an exact negative zero gives "0.00"; other amounts are
    // unchanged.
    return QString::number(amount + 0.0, 'f', 2);
}

// The entry renderer's options for the same export.
TLMAccountEntry::TextOptions entryTextOptions(const TLMAccountExportOptions &options)
{
    TLMAccountEntry::TextOptions entryOptions;
    entryOptions.dataFormat = options.dataFormat;
    // Resolved here, so the entry renderer gets the delimiter that the header and opening row use.
    // The record delimiter is not passed on, because the writers below add it after each row.
    entryOptions.fieldDelimiter = TLMAccountExport::fieldDelimiterOf(options);
    entryOptions.exportCurrency = options.exportCurrency;
    entryOptions.dateFormat = options.dateFormat;
    entryOptions.includeSplitLineItems = options.includeSplitLineItems;
    entryOptions.includeParentEntryAmounts = options.includeParentEntryAmounts;
    // Each lambda holds its own shared pointer, so a filter lives as long as the options that may
    // call it. Null filters are dropped and the rest keep their order.
    for (const auto &filter : options.exportFilters)
        if (filter)
            entryOptions.exportFilters.append([filter](const TLMAccountEntry::SplitLineItems &lines) {
                return filter->filterSplitLineItems(lines);
            });
    return entryOptions;
}

// The opening row: the first entry's date (today without entries), the account, "Starting
// Balance", resolved, the starting balance as amount and balance, and the account's number.
QString openingRow(TLMAccount &account, const TLMAccountExportOptions &options, const QString &delimiter)
{
    TLMExportDates dates(options.dateFormat);
    const auto first = account.firstEntry();
    double balance = account.startingBalance();
    // An account without a currency keeps its starting balance unconverted, since there is nothing
    // to convert from.
    if (options.exportCurrency && account.currency() && options.exportCurrency != account.currency())
        balance = account.currency()->convertAmount(balance, *options.exportCurrency);
    // Only comma-separated rows are made safe here, as other programs have always read them.
    const auto field = [&](const QString &text) {
        // The delimiter passed is the resolved one: with dataFormat 0 and a fieldDelimiter of ";",
        // the name is formatted for a semicolon-separated row.
        return options.dataFormat == 0
                   ? QVComboBoxCellAdditions::stringByFormattingAsDataFieldWithDelimiter(text, delimiter)
                   : text;
    };
    // Fields count by position, and empty strings hold the unused columns: the amount is the tenth
    // field and the balance the fourteenth. Dropping an empty one would shift all that follow.
    const QStringList fields = {dates.textOfDate(first ? first->date() : TLMExportDates::today()),
                                field(account.name()),
                                QString(),
                                TLMLocalized("Starting Balance"),
                                QString(),
                                QString(),
                                QString(),
                                QStringLiteral("Yes"),
                                QString(),
                                field(amountText(balance)),
                                QString(),
                                QString(),
                                QString::number(account.idee().number),
                                field(amountText(balance))};
    return fields.join(delimiter);
}

} // namespace

namespace TLMAccountExport {

QString fieldDelimiterOf(const TLMAccountExportOptions &options)
{
    // Null means not set, while an empty but non-null string counts as set and is returned as it
    // is.
    if (!options.fieldDelimiter.isNull())
        return options.fieldDelimiter;
    return options.dataFormat == 10 ? QStringLiteral("\t") : QStringLiteral(",");
}

QList<std::shared_ptr<TLMAccountEntry>> exportedEntries(TLMAccount &account,
                                                        const TLMAccountExportOptions &options)
{
    QList<std::shared_ptr<TLMAccountEntry>> entries;
    // The selected folder matters only with filters; without them the whole account is exported. A
    // list holding nothing but null filters still counts as filtered, so it takes the second
    // branch and also suppresses the opening row.
    if (options.exportFilters.isEmpty()) {
        entries = account.allEntries();
    } else {
        entries = account.folder() ? account.folder()->entries() : account.entries();
        // Each filter gets what the one before it let through, so an entry must pass them all.
        for (const auto &filter : options.exportFilters)
            if (filter)
                entries = filter->filterEntries(entries);
    }
    // The sort is stable, so entries with equal keys keep their order from the list above.
    std::stable_sort(entries.begin(), entries.end(), [](const auto &left, const auto &right) {
        return TLMEntryDateOrderKeyOf(*left) < TLMEntryDateOrderKeyOf(*right);
    });
    return entries;
}

QString asTextStringWithOptions(TLMAccount &account, const TLMAccountExportOptions &options)
{
    // Must come first, so that any balance read for the rows below is read after the refresh.
    account.cacheRunningBalancesIfChanged();
    const QString delimiter = fieldDelimiterOf(options);
    QString text;
    if (options.includeHeader)
        text += TLMAccountEntry::textStringHeaderWithFieldDelimiter(delimiter) + options.recordDelimiter;
    if (options.exportFilters.isEmpty())
        text += openingRow(account, options, delimiter) + options.recordDelimiter;
    const TLMAccountEntry::TextOptions entryOptions = entryTextOptions(options);
    const QList<std::shared_ptr<TLMAccountEntry>> entries = exportedEntries(account, options);
    // Room for a typical row per entry up front: a large account's text is not copied as it grows.
    text.reserve(text.size() + entries.size() * 128);
    for (const auto &entry : entries) {
        // An entry none of whose split lines passes the filters has no row, not an empty one.
        const QString row = entry->asTextStringWithOptions(entryOptions);
        if (row.isEmpty())
            continue;
        text += row;
        text += options.recordDelimiter;
    }
    return text;
}

QString allAccountsAsText(const QList<std::shared_ptr<TLMAccount>> &accounts,
                          const TLMAccountExportOptions &options)
{
    TLMAccountExportOptions accountOptions = options;
    // Left on, the header row would be repeated before each account's rows.
    accountOptions.includeHeader = false;
    QString text =
        TLMAccountEntry::textStringHeaderWithFieldDelimiter(fieldDelimiterOf(options)) + QLatin1Char('\n');
    // Null and locked accounts add nothing; if there are no others, the text is just the header
    // row.
    for (const auto &account : accounts)
        if (account && account->authenticated())
            text += asTextStringWithOptions(*account, accountOptions);
    return text;
}

QString allAccountsAsQIF(const QList<std::shared_ptr<TLMAccount>> &accounts,
                         const TLMAccountExportOptions &options)
{
    // Each account's QIF text opens with its own header, so the texts can be joined as they are.
    QString text;
    for (const auto &account : accounts)
        if (account && account->authenticated())
            text += asQIFStringWithOptions(*account, options);
    return text;
}

QString shownEntriesAsText(const QList<std::shared_ptr<TLMAccountEntry>> &entries,
                           const TLMAccountExportOptions &options)
{
    const TLMAccountEntry::TextOptions entryOptions = entryTextOptions(options);
    QString text =
        TLMAccountEntry::textStringHeaderWithFieldDelimiter(entryOptions.fieldDelimiter) + QLatin1Char('\n');
    // A null entry and one whose row is empty are treated alike: neither leaves a blank line.
    for (const auto &entry : entries)
        if (const QString row = entry ? entry->asTextStringWithOptions(entryOptions) : QString();
            !row.isEmpty())
            text += row + QLatin1Char('\n');
    return text;
}

} // namespace TLMAccountExport

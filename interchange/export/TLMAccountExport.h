// The QIF and delimited-text forms of accounts, for File > Export: one account, every unlocked
// account one after another, or the entries of the current search. Amounts are written with a full
// stop and two decimals and dates in the chosen pattern whatever the user's language, since other
// programs read these files.
#pragma once

#include <QList>
#include <QString>

#include <memory>

class TLMAccount;
class TLMAccountEntry;
class TLMCurrency;
class TLMFilter;

struct TLMAccountExportOptions
{
    // Pattern of every date; null gives "M/d/yyyy".
    QString dateFormat;
    // QIF: written after every line.
    QString lineEnding = QStringLiteral("\n");
    // QIF: cleared entries are marked "X" instead of "*".
    bool resolvedMeansReconciled = false;
    // Entries and split lines pass every filter in order, and no opening record or row is written.
    // With filters the entries are those of the account's selected folder, else its own list.
    QList<std::shared_ptr<TLMFilter>> exportFilters;
    // Text: amounts and balances are converted into it when it is not the account's currency.
    std::shared_ptr<TLMCurrency> exportCurrency;
    // Text: 10 selects the tab, anything else the comma.
    int dataFormat = 0;
    // Text: overrides dataFormat when not null.
    QString fieldDelimiter;
    // Text: after each row of the account writer.
    QString recordDelimiter = QStringLiteral("\n");
    // Text: the account writer starts with the header row.
    bool includeHeader = false;
    // Text: split lines get rows of their own; the entry's row then keeps its amount only with
    // includeParentEntryAmounts.
    bool includeSplitLineItems = false;
    bool includeParentEntryAmounts = false;
};

namespace TLMAccountExport {

// The account's QIF text: its header as a bank account, the opening record (without filters),
// then its entries by date.
QString asQIFStringWithOptions(TLMAccount &account, const TLMAccountExportOptions &options);
// The account's rows: the header row (with includeHeader), the opening row (without filters),
// then one row per entry by date, with its split rows when asked.
QString asTextStringWithOptions(TLMAccount &account, const TLMAccountExportOptions &options);

// Every unlocked account in the order given, one after another; locked accounts are left out.
// The text starts with one header row for the whole file.
QString allAccountsAsQIF(const QList<std::shared_ptr<TLMAccount>> &accounts,
                         const TLMAccountExportOptions &options);
QString allAccountsAsText(const QList<std::shared_ptr<TLMAccount>> &accounts,
                          const TLMAccountExportOptions &options);
// The rows a register shows, in its order, after one header row, without an opening row; the
// filters pick the split lines.
QString shownEntriesAsText(const QList<std::shared_ptr<TLMAccountEntry>> &entries,
                           const TLMAccountExportOptions &options);

// The field delimiter the options choose.
QString fieldDelimiterOf(const TLMAccountExportOptions &options);
// The entries the writers export: all entries, or with filters the selected folder's (else the
// own list's) that pass them; sorted by date, ties by identifier.
QList<std::shared_ptr<TLMAccountEntry>> exportedEntries(TLMAccount &account,
                                                        const TLMAccountExportOptions &options);

} // namespace TLMAccountExport

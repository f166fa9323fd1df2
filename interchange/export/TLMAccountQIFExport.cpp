// The QIF writer. Every account is written with the type Bank; amounts are signed as stored,
// deposits positive and debits negative.
#include "interchange/export/TLMAccountExport.h"

#include "foundation/text/TLMLocalized.h"
#include "interchange/export/TLMExportDates.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/filters/TLMFilter.h"

namespace {

QString amountText(double amount)
{
    return QString::number(amount + 0.0, 'f', 2);
}

// A QIF field is one line: every run of carriage returns and line feeds becomes one space.
QString oneLine(const QString &text)
{
    // Most text has no break and is returned as it is, without building a copy.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString line;
    line.reserve(text.size());
    // Remembers whether the previous character was a break, so only the first of a run adds a
    // space: "Rent\r\n\r\nMay" becomes "Rent May".
    bool inBreak = false;
    for (const QChar character : text) {
        const bool isBreak = character == QLatin1Char('\n') || character == QLatin1Char('\r');
        if (!isBreak)
            line += character;
        else if (!inBreak)
            line += QLatin1Char(' ');
        inBreak = isBreak;
    }
    return line;
}

// Collects the QIF text of one account. The caller writes the header first, then the opening
// record if wanted, then the entries; each call appends to the same text.
class QIFWriter
{
public:
    QIFWriter(const TLMAccountExportOptions &options)
        : options(options), dates(options.dateFormat),
          clearedMark(options.resolvedMeansReconciled ? QStringLiteral("X") : QStringLiteral("*"))
    {
    }

    QString text;

    // The value must already be a single line, so free text goes through oneLine first: a break
    // inside it would start a new line whose first character is read as a field code.
    void line(QChar code, const QString &value)
    {
        text += code;
        text += value;
        text += options.lineEnding;
    }

    void header(TLMAccount &account)
    {
        line(QLatin1Char('!'), QStringLiteral("Account"));
        line(QLatin1Char('N'), oneLine(account.name()));
        line(QLatin1Char('T'), QStringLiteral("Bank"));
        line(QLatin1Char('B'), amountText(account.balance()));
        // The caret ends the account record; the type line after it starts the list of
        // transactions.
        line(QLatin1Char('^'), QString());
        line(QLatin1Char('!'), QStringLiteral("Type:Bank"));
    }

    void opening(TLMAccount &account)
    {
        // Without entries there is no date to borrow, so the record is dated today.
        const auto first = account.firstEntry();
        line(QLatin1Char('D'), dates.textOfDate(first ? first->date() : TLMExportDates::today()));
        line(QLatin1Char('M'), TLMLocalized("Starting Balance"));
        line(QLatin1Char('T'), amountText(account.startingBalance()));
        line(QLatin1Char('C'), clearedMark);
        line(QLatin1Char('^'), QString());
    }

    void entry(const TLMAccountEntry &entry)
    {
        line(QLatin1Char('D'), dates.textOfDate(entry.date()));
        // Zero is written as a check number; a negative number gives no N line.
        if (entry.isCheck() && entry.checkNumber() >= 0)
            line(QLatin1Char('N'), QString::number(entry.checkNumber()));
        line(QLatin1Char('P'), oneLine(entry.toFrom()));
        line(QLatin1Char('M'), oneLine(entry.description()));

        double amount = entry.isVoid() ? 0 : entry.amount();
        QString splitLines;
        // With split lines the total is the sum of those that pass the filters, not the entry's
        // own amount. For lines of -30.00 and -12.50 where only the first passes, T is -30.00,
        // matching the one $ line. If none pass, the record is still written, with T0.00.
        if (!entry.splitLineItems().isEmpty()) {
            TLMAccountEntry::SplitLineItems items = entry.splitLineItems();
            for (const auto &filter : options.exportFilters)
                if (filter)
                    items = filter->filterSplitLineItems(items);
            amount = 0;
            for (const auto &item : items) {
                // A void entry's split lines keep their categories but count as zero, so they
                // agree with the zero total.
                const double itemAmount = entry.isVoid() ? 0 : item->amount();
                amount += itemAmount;
                // S starts a split, and the E and $ lines after it belong to it, so the three must
                // stay together in this order.
                splitLines += QLatin1Char('S') + oneLine(item->categoryFullName()) + options.lineEnding;
                splitLines += QLatin1Char('E') + oneLine(item->description()) + options.lineEnding;
                splitLines += QLatin1Char('$') + amountText(itemAmount) + options.lineEnding;
            }
        }
        line(QLatin1Char('T'), amountText(amount));
        if (entry.cleared())
            line(QLatin1Char('C'), clearedMark);
        line(QLatin1Char('L'), oneLine(entry.categoryFullName()));
        // Collected apart because the T line comes before the splits but needs their sum.
        text += splitLines;
        line(QLatin1Char('^'), QString());
    }

private:
    // A reference, so the options must outlive the writer.
    const TLMAccountExportOptions &options;
    TLMExportDates dates;
    const QString clearedMark;
};

} // namespace

namespace TLMAccountExport {

QString asQIFStringWithOptions(TLMAccount &account, const TLMAccountExportOptions &options)
{
    // The header writes the account's balance, so the refresh has to come before it.
    account.cacheRunningBalancesIfChanged();
    QIFWriter writer(options);
    writer.header(account);
    if (options.exportFilters.isEmpty())
        writer.opening(account);
    const QList<std::shared_ptr<TLMAccountEntry>> entries = exportedEntries(account, options);
    // Room for a typical record per entry up front: a large account's text is not copied as it grows.
    writer.text.reserve(writer.text.size() + entries.size() * 80);
    for (const auto &entry : entries)
        writer.entry(*entry);
    return writer.text;
}

} // namespace TLMAccountExport

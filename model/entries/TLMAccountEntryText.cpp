// The text and spoken forms of an entry and of its split lines. The text form's Yes/No and
// Debit/Deposit words stay in English: exported files are read by other programs, not people.
#include "model/entries/TLMAccountEntry.h"

#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMSharedDateFormatters.h"
#include "foundation/identifiers/QVUIID.h"
#include "foundation/text/QVComboBoxCellAdditions.h"
#include "foundation/text/TLMLocalized.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMAccountEntryType.h"

#include <QCoreApplication>

namespace {

// "%.2f", without the minus sign of a negative zero.
QString amountText(double amount)
{
    // Under the default rounding mode -0.0 + 0.0 gives +0.0, while adding 0.0 leaves nonzero
    // amounts as they are.
    return QString::number(amount + 0.0, 'f', 2);
}

// An export writes every entry's date in one pattern, entries sorted by date: the text of the last
// date asked for is mostly the next one's, and formatting a date through ICU costs more than the
// rest of the line.
QString dateText(int32_t date, const QString &pattern)
{
    // Each thread keeps its own last result, so no lock is needed. The date and the pattern
    // together are the key: the same date asked for in another pattern is formatted anew.
    thread_local int32_t lastDate = -1;
    thread_local QString lastPattern;
    thread_local QString lastText;
    if (date != lastDate || pattern != lastPattern) {
        lastText =
            QVNSDateAdditions::descriptionWithFormat(QVNSDateAdditions::dateWithDateNumber(date), pattern);
        lastDate = date;
        lastPattern = pattern;
    }
    return lastText;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// The currency the Amount and Balance fields are shown in, when it is not the account's own.
const TLMCurrency *conversionCurrency(const TLMAccountEntry &entry,
                                      const TLMAccountEntry::TextOptions &options)
{
    const TLMAccount *account = entry.account();
    // Null means the amounts stay as they are. The currencies are compared as pointers, not by
    // their contents. The result is borrowed from the options and must not outlive them.
    if (!options.exportCurrency || !account || !account->currency() ||
        options.exportCurrency == account->currency())
        return nullptr;
    return options.exportCurrency.get();
}

double converted(const TLMAccountEntry &entry, const TLMCurrency *exportCurrency, double amount)
{
    // Pass only what conversionCurrency answered for the same entry: a non-null currency from
    // there proves that the entry has an account and the account a currency, which this line reads
    // without testing.
    return exportCurrency ? entry.account()->currency()->convertAmount(amount, *exportCurrency) : amount;
}

// One spoken piece, "label:  text .  ".
QString spokenPiece(const char *label, const QString &text)
{
    // Both texts go into one arg call, which fills the places in a single pass. With two chained
    // calls, a label or user text containing "%2" would be taken for a place to fill.
    return QStringLiteral("%1:  %2 .  ").arg(TLMLocalized(label), text);
}

QString spokenAmount(const char *label, double amount)
{
    return spokenPiece(label, QString::asprintf("%.2f", amount));
}

// The column order of an export. It must match the titles in textStringHeaderWithFieldDelimiter
// one for one, so a new column needs a place here and in that header. FieldCount stays last
// because it sizes the list of fields.
enum Field {
    Date,
    Account,
    Type,
    Description,
    ToFrom,
    Category,
    Notes,
    Resolved,
    TaxDeductible,
    Amount,
    Kind,
    CheckNumber,
    ID,
    Balance,
    FieldCount
};

QString joined(const QStringList &fields, const QString &delimiter)
{
    QStringList formatted;
    formatted.reserve(fields.size());
    for (const QString &field : fields)
        formatted.append(
            QVComboBoxCellAdditions::stringByFormattingAsDataFieldWithDelimiter(field, delimiter));
    return formatted.join(delimiter);
}

} // namespace

QString TLMAccountEntry::textStringHeaderWithFieldDelimiter(const QString &delimiter)
{
    // The titles are translated as one text and the delimiters put in afterwards, so a translation
    // has to keep all 13 "%@" marks and the order of the columns.
    QString header =
        TLMLocalized("Date%@Account%@Type%@Description%@To/From%@Category%@Notes%@Resolved%@Tax-Deductible%@"
                     "Amount%@Kind%@Check #%@ID%@Balance");
    return header.replace(QStringLiteral("%@"), delimiter);
}

QStringList TLMAccountEntry::textComponentsWithOptions(const TextOptions &options,
                                                       QList<QStringList> *splitLineItemComponents) const
{
    using namespace QVNSDateAdditions;
    const TLMCurrency *exportCurrency = conversionCurrency(*this, options);
    // Only a null format gets the default; an empty one that is not null is used as given.
    const QString dateFormat = options.dateFormat.isNull() ? QStringLiteral("M/d/yyyy") : options.dateFormat;

    QStringList fields(FieldCount);
    fields[Date] = dateText(m_date, dateFormat);
    fields[Account] = m_account ? m_account->name() : QString();
    fields[Type] = typeName();
    fields[Description] = m_description;
    fields[ToFrom] = m_toFrom;
    fields[Category] = categoryFullName();
    fields[Notes] = m_notes;
    fields[Resolved] = yesNo(cleared());
    fields[TaxDeductible] = yesNo(isTaxDeductible());
    // A void entry is exported as 0.00 whatever amount it still holds.
    fields[Amount] = amountText(isVoid() ? 0 : converted(*this, exportCurrency, amount()));
    fields[Kind] = isDebit() ? QStringLiteral("Debit") : QStringLiteral("Deposit");
    // A negative number leaves the column empty, and so does an entry that is not a check; check
    // number 0 is written.
    fields[CheckNumber] = isCheck() && m_checkNumber >= 0 ? QString::number(m_checkNumber) : QString();
    fields[ID] = QVUIIDAdditions::stringFromUIID(m_idee);
    // The balance is the cached one, not worked out here, so it must be up to date before the
    // export starts.
    fields[Balance] = amountText(converted(*this, exportCurrency, m_cachedRunningBalance));

    // Without split lines to write, the caller's list is still emptied, so that a list used again
    // for the next entry doesn't keep the lines of the last one.
    if (m_splitLineItems.isEmpty() || !options.includeSplitLineItems || !splitLineItemComponents) {
        if (splitLineItemComponents)
            splitLineItemComponents->clear();
        return fields;
    }

    // The filters work on a copy of the list, each on what the one before it left, and the entry's
    // own list stays whole.
    SplitLineItems lines = m_splitLineItems;
    for (const auto &filter : options.exportFilters)
        if (filter)
            lines = filter(lines);
    splitLineItemComponents->clear();
    // When the filters leave no line, the entry itself is dropped too: the empty list tells
    // asTextStringWithOptions to write nothing for it.
    if (lines.isEmpty())
        return {};

    // An entry of 100.00 split into 60.00 and 40.00 then has a blank amount on its own row, and
    // the column adds up to 100.00 instead of 200.00.
    if (!options.includeParentEntryAmounts)
        fields[Amount] = QString();
    for (const auto &line : lines) {
        // A line's row starts as the entry's, so date, account, ID and balance repeat on it.
        // Description, To/From and category are replaced only where the line has its own.
        QStringList lineFields = fields;
        if (!line->description().isEmpty())
            lineFields[Description] = line->description();
        if (!line->toFrom().isEmpty())
            lineFields[ToFrom] = line->toFrom();
        if (const QString category = line->categoryFullName(); !category.isEmpty())
            lineFields[Category] = category;
        // The entry's notes stay on its own row and are not repeated for each line.
        lineFields[Notes] = QString();
        lineFields[Amount] = amountText(isVoid() ? 0 : converted(*this, exportCurrency, line->amount()));
        splitLineItemComponents->append(lineFields);
    }
    return fields;
}

QString TLMAccountEntry::asTextStringWithOptions(const TextOptions &options) const
{
    // A delimiter that is not null wins, even an empty one. Otherwise a dataFormat of 10 gives
    // tabs and any other value commas.
    const QString delimiter = !options.fieldDelimiter.isNull() ? options.fieldDelimiter
                              : options.dataFormat == 10       ? QStringLiteral("\t")
                                                               : QStringLiteral(",");
    QList<QStringList> splitLines;
    const QStringList fields = textComponentsWithOptions(options, &splitLines);
    if (fields.isEmpty())
        return QStringLiteral("");
    QString text = joined(fields, delimiter);
    // Line ends go between rows only: an entry with two split lines gives three rows and two line
    // ends, and the caller adds what follows the last.
    for (const QStringList &line : splitLines)
        text += QLatin1Char('\n') + joined(line, delimiter);
    return text;
}

QString TLMAccountEntry::asSpeakableString() const
{
    using namespace QVNSDateAdditions;
    QString text =
        descriptionWithFormat(dateWithDateNumber(m_date), TLMLongDateFormatString()) + QStringLiteral(".  ");
    // An entry that is neither debit nor deposit gets no amount piece, and further down no To or
    // From either.
    if (isDebit())
        text += spokenAmount("Debit in the Amount of", amount());
    else if (isDeposit())
        text += spokenAmount("Deposit in the Amount of", amount());
    // The type's name is known only to the account, so without an account, or with a type the
    // account doesn't hold, the piece is left out.
    if (m_type.creator != QVUIIDNullCreator && m_account)
        if (const TLMAccountEntryType *type = m_account->typeWithIdee(m_type))
            text += spokenPiece("Type", type->name());
    if (m_category.creator != QVUIIDNullCreator)
        if (const QString category = categoryName(); !category.isEmpty())
            text += spokenPiece("Category", category);
    if (isCheck())
        text += spokenPiece("Check Number", QString::number(m_checkNumber));
    if (!m_toFrom.isEmpty() && (isDebit() || isDeposit()))
        text += spokenPiece(isDebit() ? "To" : "From", m_toFrom);
    if (!m_description.isEmpty())
        text += spokenPiece("Description", m_description);
    text += TLMLocalized(cleared() ? "Resolved" : "Unresolved") + QStringLiteral(" .  ");
    return text;
}

QString TLMAccountEntrySplitLineItem::asSpeakableString() const
{
    QString text = spokenAmount("Split Line Item in the Amount of", m_amount);
    if (m_category.creator != QVUIIDNullCreator)
        if (const QString category = categoryName(); !category.isEmpty())
            text += spokenPiece("Category", category);
    // The direction belongs to the entry, not to the line: a line without an entry can't tell To
    // from From and leaves the piece out.
    if (!m_toFrom.isEmpty() && m_entry && (m_entry->isDebit() || m_entry->isDeposit()))
        text += spokenPiece(m_entry->isDebit() ? "To" : "From", m_toFrom);
    if (!m_description.isEmpty())
        text += spokenPiece("Description", m_description);
    return text;
}

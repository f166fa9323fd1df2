// The writers of the entry and split-row payloads.
#include "interchange/TLMEntryPasteboard.h"

#include "foundation/dates/TLMSharedDateFormatters.h"
#include "interchange/TLMDayTexts.h"
#include "interchange/TLMEntryPayloadWriter.h"
#include "interchange/TLMPasteboardTypes.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMAccountEntryType.h"
#include "platform/QVPropertyList.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "store/document/TLMAccountsDocument.h"

#include <QHash>
#include <QMimeData>

#include <algorithm>
#include <array>

using namespace QVUIIDAdditions;

namespace {

const QString categoryKey = QStringLiteral("category");
const QString typeKey = QStringLiteral("type");
const QString ideeKey = QStringLiteral("idee");
const QString fullNameKey = QStringLiteral("fullName");
const QString entryFlagsKey = QStringLiteral("entryFlags");
const QString linkedEntryKey = QStringLiteral("linkedEntry");
const QString linkedAccountKey = QStringLiteral("linkedAccount");
const QString splitLineItemsKey = QStringLiteral("splitLineItems");

// The number of the built-in Transfer type, which no account's list holds.
constexpr int32_t transferTypeNumber = 100;

// Puts the creator in the upper 32 bits and the number in the lower: creator 2 with number 5 gives
// 2 × 4294967296 + 5 = 8589934597. Without the casts to unsigned, a negative number would be
// sign-extended and overwrite the creator's half.
quint64 key(const QVUIID &idee)
{
    return (quint64(uint32_t(idee.creator)) << 32) | uint32_t(idee.number);
}

// What one copy looks up again and again: the document's categories by identifier, read once, and
// the encoded identifiers through the creators list.
class Lookups
{
public:
    // The table holds bare pointers, so a Lookups must not outlive the document's categories; it
    // is meant for the length of one copy.
    explicit Lookups(TLMAccountsDocument &document) : document(document)
    {
        for (const auto &category : document.allCategories())
            categories.insert(key(category->idee()), category.get());
    }

    // The encoded form is what a paste translates back through the creators list of the document
    // it goes into.
    QByteArray encoded(const QVUIID &idee) const
    {
        return dataWithEncodedUIID(document.creatorsController().UIIDToEncodedUIID(idee));
    }

    // {"fullName", "idee"} of the category, or nothing when the document does not know it.
    QVariant categoryValue(const QVUIID &idee) const
    {
        // Both an absent and an unknown category give an invalid value, which the callers take as
        // the sign to remove the key.
        if (QVUIIDIsNull(idee))
            return {};
        const TLMAccountEntryCategory *category = categories.value(key(idee));
        if (!category)
            return {};
        // The name goes along with the identifier because a paste into another document searches
        // by full name alone.
        return QVariantMap{{fullNameKey, category->fullName()}, {ideeKey, encoded(idee)}};
    }

    // Replaces or drops "category", "type" and the split lines' categories of `dictionary`, the
    // dictionary form of `entry`.
    void replaceIdentifiers(QVariantMap &dictionary, const TLMAccountEntry &entry) const
    {
        // An unknown category must not stay behind as a bare identifier: on pasting,
        // resolveCategory changes dictionaries only and would let it through as it is.
        if (const QVariant category = categoryValue(entry.category()); category.isValid())
            dictionary.insert(categoryKey, category);
        else
            dictionary.remove(categoryKey);

        // The type is looked up in the entry's own account, as types are kept per account; an
        // entry without an account has none to find.
        const TLMAccountEntryType *type =
            entry.account() ? entry.account()->typeWithIdee(entry.type()) : nullptr;
        if (type) {
            QVariantMap typeDictionary = type->asDictionary();
            typeDictionary.insert(ideeKey, encoded(type->idee()));
            dictionary.insert(typeKey, typeDictionary);
        } else if (entry.type().number != transferTypeNumber) {
            // Three cases meet here: a type the account knows has become a dictionary above, the
            // built-in Transfer type keeps the value asDictionary gave it, and any other type is
            // removed. On pasting, resolveType leaves the Transfer value alone because it is not a
            // dictionary.
            dictionary.remove(typeKey);
        }

        if (entry.splitLineItems().isEmpty())
            return;
        QVariantList lines = dictionary.value(splitLineItemsKey).toList();
        // The dictionary's lines and the entry's split items are matched by position, so
        // asDictionary has to list them in the same order. The loop stops at the shorter of the
        // two.
        for (qsizetype i = 0; i < lines.size() && i < entry.splitLineItems().size(); ++i) {
            QVariantMap line = lines.at(i).toMap();
            if (const QVariant category = categoryValue(entry.splitLineItems().at(i)->category());
                category.isValid())
                line.insert(categoryKey, category);
            else
                line.remove(categoryKey);
            lines[i] = line;
        }
        dictionary.insert(splitLineItemsKey, lines);
    }

    QVariantMap entryDictionary(const TLMAccountEntry &entry) const
    {
        QVariantMap dictionary = entry.asDictionary();
        replaceIdentifiers(dictionary, entry);
        // A linked entry whose other half cannot be found ends up in the else branch like an
        // unlinked one. The linked flag therefore stays set only together with both link keys,
        // which is what a paste tests for.
        const std::shared_ptr<TLMAccountEntry> mirror =
            entry.isLinked() ? document.entry_LinkedEntry(entry) : nullptr;
        if (mirror) {
            QVariantMap mirrorDictionary = mirror->asDictionary();
            // The other half is resolved against its own entry, since it belongs to a different
            // account with its own types.
            replaceIdentifiers(mirrorDictionary, *mirror);
            dictionary.insert(linkedEntryKey, mirrorDictionary);
            dictionary.insert(linkedAccountKey, encoded(entry.linkedAccount()));
        } else {
            // The flags are written again without the linked bit, because the ones from
            // asDictionary may still carry it.
            dictionary.insert(entryFlagsKey, entry.entryFlags() & ~int32_t(TLMAccountEntry::LinkedFlag));
            dictionary.remove(linkedEntryKey);
            dictionary.remove(linkedAccountKey);
        }
        return dictionary;
    }

private:
    TLMAccountsDocument &document;
    QHash<quint64, const TLMAccountEntryCategory *> categories;
};

void setPropertyList(QMimeData &pasteboard, const QString &type, const QVariant &value)
{
    pasteboard.setData(type, QVPropertyListBinaryData(value));
}

// Version, document and process: what every payload starts with.
void addCompanionTypes(QMimeData &pasteboard, const QString &documentID, const QString &processIdentifier)
{
    setPropertyList(pasteboard, TLMPasteboardTypes::versionData(), TLMEntryPasteboard::payloadVersion);
    setPropertyList(pasteboard, TLMPasteboardTypes::documentIDData(), documentID);
    setPropertyList(pasteboard, TLMPasteboardTypes::sessionIDData(), processIdentifier);
}

// The same text is offered twice, as plain text and as tab-separated values in UTF-8.
void setText(QMimeData &pasteboard, const QString &text)
{
    pasteboard.setText(text);
    pasteboard.setData(TLMPasteboardTypes::tabSeparatedValues(), text.toUtf8());
}

// The copy's text: for every entry, the lines of its text form (TLMAccountEntry::
// asTextStringWithOptions with tab-separated fields, the copy's date pattern, its split lines
// without the entry's amount, and the export currency when one is given), each ending in "\n".
// Written into one buffer, the dates through TLMDayTexts.
class CopyText
{
public:
    CopyText(QString datePattern, std::shared_ptr<TLMCurrency> exportCurrency)
        : dates(datePattern), exportCurrency(std::move(exportCurrency))
    {
    }

    QString text(const QList<TLMAccountEntry *> &entries)
    {
        QString text;
        qsizetype lines = 0;
        // Counts the lines appendEntry will write: an entry with three split lines takes 4, and so
        // reserves 4 × 128 = 512 characters. This is just an estimate to spare reallocations; a
        // longer text still fits.
        for (const TLMAccountEntry *entry : entries)
            lines += 1 + entry->splitLineItems().size();
        text.reserve(lines * 128);
        for (const TLMAccountEntry *entry : entries)
            appendEntry(text, *entry);
        return text;
    }

private:
    // Names the columns that appendEntry fills again for split lines; the others are written once
    // per entry and addressed by number. The values are positions in the array of 14 fields.
    enum Field { Description = 3, ToFrom = 4, Category = 5, Notes = 6, Amount = 9 };

    // The data-field rule: a field holding a quote (typographic ones too), a tab or a line break is
    // enclosed in quotes with its quotes doubled.
    static bool isQuote(QChar character)
    {
        return character == QChar(0x0022) || character == QChar(0x201C) || character == QChar(0x201D);
    }
    // A field reading 5" pipe is written as "5"" pipe". A typographic quote is doubled as itself,
    // while the enclosing quotes are straight ones.
    static void appendField(QString &text, const QString &field)
    {
        const bool quoted = std::any_of(field.cbegin(), field.cend(), [](QChar character) {
            return isQuote(character) || character == QLatin1Char('\t') || character == QLatin1Char('\n') ||
                   character == QLatin1Char('\r');
        });
        if (!quoted) {
            text += field;
            return;
        }
        text += QLatin1Char('"');
        for (const QChar character : field) {
            text += character;
            if (isQuote(character))
                text += character;
        }
        text += QLatin1Char('"');
    }
    // Empty fields still get their tabs, so a line has 13 separators whatever it holds and the
    // columns stay in place.
    static void appendLine(QString &text, const std::array<QString, 14> &fields)
    {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                text += QLatin1Char('\t');
            appendField(text, fields[i]);
        }
        text += QLatin1Char('\n');
    }
    // Adding 0.0 turns a negative zero into a plain one and changes no other amount. The number is
    // written with a point in any locale, so 1234.5 gives 1234.50.
    static QString amountText(double amount) { return QString::number(amount + 0.0, 'f', 2); }

    // The amount is returned as it is when no export currency was asked for, when the account or
    // its currency is missing, or when both are the same currency object.
    double converted(const TLMAccountEntry &entry, double amount) const
    {
        const TLMAccount *account = entry.account();
        if (!exportCurrency || !account || !account->currency() || exportCurrency == account->currency())
            return amount;
        return account->currency()->convertAmount(amount, *exportCurrency);
    }

    void appendEntry(QString &text, const TLMAccountEntry &entry)
    {
        std::array<QString, 14> fields;
        fields[0] = dates.text(entry.date());
        fields[1] = entry.account() ? entry.account()->name() : QString();
        fields[2] = entry.typeName();
        fields[Description] = entry.description();
        fields[ToFrom] = entry.toFrom();
        fields[Category] = entry.categoryFullName();
        fields[Notes] = entry.notes();
        fields[7] = entry.cleared() ? QStringLiteral("Yes") : QStringLiteral("No");
        fields[8] = entry.isTaxDeductible() ? QStringLiteral("Yes") : QStringLiteral("No");
        // A void entry shows 0.00 as its amount, here and on its split lines, but its running
        // balance below is still written.
        fields[Amount] = amountText(entry.isVoid() ? 0 : converted(entry, entry.amount()));
        fields[10] = entry.isDebit() ? QStringLiteral("Debit") : QStringLiteral("Deposit");
        // Left empty for anything but a check, and for a check with a negative number; check
        // number 0 is written.
        fields[11] =
            entry.isCheck() && entry.checkNumber() >= 0 ? QString::number(entry.checkNumber()) : QString();
        // Creator 3 and number 42 give 3-42.
        fields[12] =
            QString::number(entry.idee().creator) + QLatin1Char('-') + QString::number(entry.idee().number);
        fields[13] = amountText(converted(entry, entry.cachedRunningBalance()));
        if (entry.splitLineItems().isEmpty()) {
            appendLine(text, fields);
            return;
        }
        // A split entry's own line leaves its amount to its lines.
        fields[Amount] = QString();
        appendLine(text, fields);
        // An entry of 100 split into 60 and 40 gives three lines with the amounts empty, 60.00 and
        // 40.00, so the column adds up to 100 and not 200. The entry's own texts are copied first
        // because the loop overwrites the fields; otherwise a line without a category would take
        // the previous line's.
        const QString description = fields[Description];
        const QString toFrom = fields[ToFrom];
        const QString category = fields[Category];
        // The notes appear once, on the entry's own line. The date, type, check number and running
        // balance are repeated on each split line.
        fields[Notes] = QString();
        for (const auto &line : entry.splitLineItems()) {
            const QString lineDescription = line->description();
            const QString lineToFrom = line->toFrom();
            const QString lineCategory = line->categoryFullName();
            fields[Description] = lineDescription.isEmpty() ? description : lineDescription;
            fields[ToFrom] = lineToFrom.isEmpty() ? toFrom : lineToFrom;
            fields[Category] = lineCategory.isEmpty() ? category : lineCategory;
            fields[Amount] = amountText(entry.isVoid() ? 0 : converted(entry, line->amount()));
            appendLine(text, fields);
        }
    }

    TLMDayTexts dates;
    std::shared_ptr<TLMCurrency> exportCurrency;
};

} // namespace

// 0 chooses the short format, and any other value the long one.
QString TLMEntryPasteboard::copyDateFormat(int dateFormat)
{
    return dateFormat == 0 ? TLMShortDateFormatString() : TLMLongDateFormatString();
}

QString TLMEntryPasteboard::entriesText(const QList<TLMAccountEntry *> &entries,
                                        TLMAccountsDocument &document, const CopyOptions &options)
{
    const QString pattern = copyDateFormat(options.dateFormat);
    // The fixed pattern steps in only for a null string. A null currency tells the writer to leave
    // amounts in their accounts' currencies.
    CopyText writer(pattern.isNull() ? QStringLiteral("M/d/yyyy") : pattern,
                    options.baseCurrencyConversion ? document.currency() : nullptr);
    return writer.text(entries);
}

// Each call reads the document's whole category list again, so for many entries it is cheaper to
// share one Lookups.
QVariantMap TLMEntryPasteboard::entryDictionary(const TLMAccountEntry &entry, TLMAccountsDocument &document)
{
    return Lookups(document).entryDictionary(entry);
}

void TLMEntryPasteboard::addEntries(const QList<TLMAccountEntry *> &entries, TLMAccountsDocument &document,
                                    const CopyOptions &options, QMimeData &pasteboard)
{
    // Copying nothing leaves the pasteboard's present contents alone, as the clearing comes later.
    if (entries.isEmpty())
        return;
    const QString text = entriesText(entries, document, options);
    const TLMAccount *firstAccount = entries.first()->account();
    const bool oneAccount =
        std::all_of(entries.begin(), entries.end(), [firstAccount](const TLMAccountEntry *entry) {
            return entry->account() == firstAccount;
        });

    pasteboard.clear();
    addCompanionTypes(pasteboard, document.documentID(), options.processIdentifier);
    const Lookups lookups(document);
    // The account is named only when all the entries share it; a mixed selection, or entries
    // without an account, leave this type out.
    if (oneAccount && firstAccount)
        setPropertyList(pasteboard, TLMPasteboardTypes::accountIDData(),
                        lookups.encoded(firstAccount->idee()));
    setText(pasteboard, text);

    pasteboard.setData(TLMPasteboardTypes::entryData(), TLMEntryPayloadWriter(document).entriesData(entries));
}

void TLMEntryPasteboard::addDraggedEntries(const QList<TLMAccountEntry *> &entries,
                                           TLMAccountsDocument &document, const CopyOptions &options,
                                           QMimeData &pasteboard)
{
    if (entries.isEmpty())
        return;
    // Comes first because addEntries clears the pasteboard and would wipe out the identifiers set
    // below.
    addEntries(entries, document, options, pasteboard);
    QVariantList identifiers;
    identifiers.reserve(entries.size());
    // These identify the original entries, in the same order as `entries`.
    for (const TLMAccountEntry *entry : entries)
        identifiers.append(
            dataWithEncodedUIID(document.creatorsController().UIIDToEncodedUIID(entry->idee())));
    setPropertyList(pasteboard, TLMPasteboardTypes::draggedEntryData(), identifiers);
}

void TLMEntryPasteboard::addSplitLineItems(const QVariantList &rows, const QString &text,
                                           const QString &documentID, const QString &processIdentifier,
                                           QMimeData &pasteboard)
{
    if (rows.isEmpty())
        return;
    pasteboard.clear();
    addCompanionTypes(pasteboard, documentID, processIdentifier);
    // A null text leaves both text forms out, while an empty one that is not null is still set.
    if (!text.isNull())
        setText(pasteboard, text);
    // The sheet's completion caches belong to the sheet that made them.
    static const QStringList caches = {QStringLiteral("entrySheetToFroms"),
                                       QStringLiteral("entrySheetDescriptions"),
                                       QStringLiteral("entrySheetCategories"),
                                       QStringLiteral("lastEntrySheetToFromsStringToMatch"),
                                       QStringLiteral("lastEntrySheetDescriptionsStringToMatch"),
                                       QStringLiteral("lastEntrySheetCategoriesStringToMatch")};
    QVariantList copies;
    copies.reserve(rows.size());
    for (const QVariant &row : rows) {
        // The caches are removed from a copy, so the caller's rows keep theirs.
        QVariantMap copy = row.toMap();
        for (const QString &cache : caches)
            copy.remove(cache);
        copies.append(copy);
    }
    setPropertyList(pasteboard, TLMPasteboardTypes::splitLineItemData(), copies);
}

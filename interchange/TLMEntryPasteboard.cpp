// The writers of the entry and split-row payloads.
#include "interchange/TLMEntryPasteboard.h"

#include "foundation/dates/TLMSharedDateFormatters.h"
#include "interchange/TLMPasteboardTypes.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntryType.h"
#include "platform/QVPropertyList.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "store/TLMAccountsDocument.h"

#include <QHash>
#include <QMimeData>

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

quint64 key(const QVUIID &idee)
{
    return (quint64(uint32_t(idee.creator)) << 32) | uint32_t(idee.number);
}

// What one copy looks up again and again: the document's categories by identifier, read once, and
// the encoded identifiers through the creators list.
class Lookups
{
public:
    explicit Lookups(TLMAccountsDocument &document) : document(document)
    {
        for (const auto &category : document.allCategories())
            categories.insert(key(category->idee()), category.get());
    }

    QByteArray encoded(const QVUIID &idee) const
    {
        return dataWithEncodedUIID(document.creatorsController().UIIDToEncodedUIID(idee));
    }

    // {"fullName", "idee"} of the category, or nothing when the document does not know it.
    QVariant categoryValue(const QVUIID &idee) const
    {
        if (QVUIIDIsNull(idee))
            return {};
        const TLMAccountEntryCategory *category = categories.value(key(idee));
        if (!category)
            return {};
        return QVariantMap{{fullNameKey, category->fullName()}, {ideeKey, encoded(idee)}};
    }

    // Replaces or drops "category", "type" and the split lines' categories of `dictionary`, the
    // dictionary form of `entry`.
    void replaceIdentifiers(QVariantMap &dictionary, const TLMAccountEntry &entry) const
    {
        if (const QVariant category = categoryValue(entry.category()); category.isValid())
            dictionary.insert(categoryKey, category);
        else
            dictionary.remove(categoryKey);

        const TLMAccountEntryType *type =
            entry.account() ? entry.account()->typeWithIdee(entry.type()) : nullptr;
        if (type) {
            QVariantMap typeDictionary = type->asDictionary();
            typeDictionary.insert(ideeKey, encoded(type->idee()));
            dictionary.insert(typeKey, typeDictionary);
        } else if (entry.type().number != transferTypeNumber) {
            dictionary.remove(typeKey);
        }

        if (entry.splitLineItems().isEmpty())
            return;
        QVariantList lines = dictionary.value(splitLineItemsKey).toList();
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
        const std::shared_ptr<TLMAccountEntry> mirror =
            entry.isLinked() ? document.entry_LinkedEntry(entry) : nullptr;
        if (mirror) {
            QVariantMap mirrorDictionary = mirror->asDictionary();
            replaceIdentifiers(mirrorDictionary, *mirror);
            dictionary.insert(linkedEntryKey, mirrorDictionary);
            dictionary.insert(linkedAccountKey, encoded(entry.linkedAccount()));
        } else {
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

void setText(QMimeData &pasteboard, const QString &text)
{
    pasteboard.setText(text);
    pasteboard.setData(TLMPasteboardTypes::tabSeparatedValues(), text.toUtf8());
}

} // namespace

QString TLMEntryPasteboard::copyDateFormat(int dateFormat)
{
    return dateFormat == 0 ? TLMShortDateFormatString() : TLMLongDateFormatString();
}

QString TLMEntryPasteboard::entriesText(const QList<TLMAccountEntry *> &entries,
                                        TLMAccountsDocument &document, const CopyOptions &options)
{
    TLMAccountEntry::TextOptions textOptions;
    textOptions.dataFormat = 10;
    textOptions.fieldDelimiter = QStringLiteral("\t");
    textOptions.dateFormat = copyDateFormat(options.dateFormat);
    textOptions.includeSplitLineItems = true;
    textOptions.includeParentEntryAmounts = false;
    if (options.baseCurrencyConversion)
        textOptions.exportCurrency = document.currency();
    QString text;
    for (const TLMAccountEntry *entry : entries) {
        text += entry->asTextStringWithOptions(textOptions);
        text += QLatin1Char('\n');
    }
    return text;
}

QVariantMap TLMEntryPasteboard::entryDictionary(const TLMAccountEntry &entry, TLMAccountsDocument &document)
{
    return Lookups(document).entryDictionary(entry);
}

void TLMEntryPasteboard::addEntries(const QList<TLMAccountEntry *> &entries, TLMAccountsDocument &document,
                                    const CopyOptions &options, QMimeData &pasteboard)
{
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
    if (oneAccount && firstAccount)
        setPropertyList(pasteboard, TLMPasteboardTypes::accountIDData(),
                        lookups.encoded(firstAccount->idee()));
    setText(pasteboard, text);

    QVariantList dictionaries;
    dictionaries.reserve(entries.size());
    for (const TLMAccountEntry *entry : entries)
        dictionaries.append(lookups.entryDictionary(*entry));
    setPropertyList(pasteboard, TLMPasteboardTypes::entryData(), dictionaries);
}

void TLMEntryPasteboard::addDraggedEntries(const QList<TLMAccountEntry *> &entries,
                                           TLMAccountsDocument &document, const CopyOptions &options,
                                           QMimeData &pasteboard)
{
    if (entries.isEmpty())
        return;
    addEntries(entries, document, options, pasteboard);
    QVariantList identifiers;
    identifiers.reserve(entries.size());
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
        QVariantMap copy = row.toMap();
        for (const QString &cache : caches)
            copy.remove(cache);
        copies.append(copy);
    }
    setPropertyList(pasteboard, TLMPasteboardTypes::splitLineItemData(), copies);
}

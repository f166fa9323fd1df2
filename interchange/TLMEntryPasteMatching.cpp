/*
 * Connects the category and type values of a copied dictionary with records of the receiving
 * document. Both lookups try the identifier first when the entries come from the same document,
 * then fall back on the name. A missing type is reported as null and left to the caller, while
 * resolveCategory also makes a missing category and writes the result back into the dictionary.
 */
#include "interchange/TLMEntryPasteMatching.h"

#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntryType.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "store/document/TLMAccountsDocument.h"

using namespace QVUIIDAdditions;

namespace {

const QString ideeKey = QStringLiteral("idee");

// The identifier in this document of the value's encoded one; a null identifier when it carries
// none or this document does not know its creator.
QVUIID translated(const QVariantMap &value, TLMAccountsDocument &document)
{
    // Anything but 20 bytes of data is turned away before it is read as an encoded identifier.
    const QVariant encoded = value.value(ideeKey);
    if (encoded.typeId() != QMetaType::QByteArray || encoded.toByteArray().size() != 20)
        return QVUIIDNull();
    const QVUIID idee = document.creatorsController().encodedUIIDToUIID(asEncodedUIID(encoded.toByteArray()));
    return idee.creator == QVUIIDNullCreator ? QVUIIDNull() : idee;
}

} // namespace

namespace TLMEntryPasteMatching {

std::shared_ptr<TLMAccountEntryCategory> category(const QVariantMap &value, bool sameDocument,
                                                  TLMAccountsDocument &document)
{
    if (sameDocument) {
        if (auto found = document.categoryWithIdee(translated(value, document)))
            return found;
    }
    // Also reached within the same document: a category deleted since the copy and made again
    // under the same full name is found here.
    const QString fullName = value.value(QStringLiteral("fullName")).toString();
    return fullName.isEmpty() ? nullptr : document.categoryWithFullName(fullName);
}

std::shared_ptr<TLMAccountEntryType> type(const QVariantMap &value, bool sameDocument,
                                          const TLMAccount &account, TLMAccountsDocument &document)
{
    if (sameDocument) {
        const QVUIID idee = translated(value, document);
        // The null test keeps a failed translation from matching a type.
        for (const auto &each : account.types())
            if (each && !QVUIIDIsNull(idee) && QVUIIDEqual(each->idee(), idee))
                return each;
    }
    // A value without "isDeposit" reads as false and is looked for among the debit types.
    const QString name = value.value(QStringLiteral("name")).toString();
    return value.value(QStringLiteral("isDeposit")).toBool() ? account.depositEntryTypeForName(name)
                                                             : account.debitEntryTypeForName(name);
}

bool resolveCategory(QVariantMap &dictionary, bool sameDocument, TLMAccountsDocument &document)
{
    static const QString categoryKey = QStringLiteral("category");
    const auto found = dictionary.constFind(categoryKey);
    // Identifier data, as opposed to a dictionary, is left as it stands, so resolving a dictionary
    // twice does no harm.
    if (found == dictionary.constEnd() || found->typeId() != QMetaType::QVariantMap)
        return true;
    const QVariantMap value = found->toMap();
    std::shared_ptr<TLMAccountEntryCategory> match = category(value, sameDocument, document);
    if (!match) {
        const QString fullName = value.value(QStringLiteral("fullName")).toString();
        if (TLMAccountsDocument::categoryNamesInString(fullName).isEmpty()) {
            dictionary.remove(categoryKey);
            return true;
        }
        // The one way to a false result. Once made, the category is found by its name for the
        // entries and split lines that follow.
        match = document.addCategoryWithFullName(fullName);
        if (!match)
            return false;
    }
    dictionary.insert(categoryKey, dataWithUIID(match->idee()));
    return true;
}

} // namespace TLMEntryPasteMatching

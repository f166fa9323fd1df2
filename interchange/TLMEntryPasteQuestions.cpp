/*
 * Decides from the copied dictionaries which questions a paste has to ask, supplies the texts and
 * buttons for them, and names the account that gets a transfer's new other half. Both decisions
 * about transfers rest on the same test of the flag and the two link keys, and then compare the
 * linked account, translated into this document's identifiers, with the target. Equal accounts
 * lead to a question, different ones to a possible other half, so one entry never leads to both.
 */
#include "interchange/TLMEntryPasteQuestions.h"

#include "foundation/text/TLMLocalized.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "store/document/TLMAccountsDocument.h"

using namespace QVUIIDAdditions;

namespace {

const QString entryFlagsKey = QStringLiteral("entryFlags");
const QString linkedEntryKey = QStringLiteral("linkedEntry");
const QString linkedAccountKey = QStringLiteral("linkedAccount");

// A missing key reads as 0, an entry without any flag. Narrowing through the unsigned type keeps
// the low 32 bits of a number stored either way.
int32_t flags(const QVariantMap &entry)
{
    return int32_t(uint32_t(entry.value(entryFlagsKey).toLongLong()));
}

// A transfer that carries its other half and the other account: the only entries whose link can
// survive a paste.
bool carriesTransfer(const QVariantMap &entry)
{
    // The flag alone is not enough: a flagged entry without its other half or its other account
    // raises no transfer question and gets no new other half.
    return (flags(entry) & TLMAccountEntry::LinkedFlag) && entry.contains(linkedEntryKey) &&
           entry.contains(linkedAccountKey);
}

// The identifier is stored encoded and has to go through the creators list before it can be
// compared with one of this document. Callers test carriesTransfer first, so the key is present.
QVUIID linkedAccount(const QVariantMap &entry, const QVUIIDCreatorsController &creators)
{
    return creators.encodedUIIDToUIID(asEncodedUIID(entry.value(linkedAccountKey).toByteArray()));
}

// The text is looked up with its placeholder still in it and the name put in afterwards, so a
// translation is free to place the name elsewhere in the sentence.
QString withAccountName(const char *text, const QString &accountName)
{
    return TLMLocalized(text).replace(QStringLiteral("%@"), accountName);
}

} // namespace

// Does not ask whether the entry comes from this document: a transfer copied elsewhere counts too
// when its other account translates to the target.
bool TLMEntryPasteQuestions::needsTransferQuestion(const QVariantMap &entry, const QVUIID &target,
                                                   const QVUIIDCreatorsController &creators)
{
    return carriesTransfer(entry) && QVUIIDEqual(linkedAccount(entry, creators), target);
}

bool TLMEntryPasteQuestions::needsStatusQuestion(const QVariantMap &entry)
{
    return flags(entry) & (TLMAccountEntry::ClearedFlag | TLMAccountEntry::ReconciledFlag);
}

// If the first entry is reconciled and the second is a transfer with the target, the result is
// Status, then Transfer. If a single entry is both, Transfer comes first. The loop ends as soon as
// both kinds are in the list, since later entries can add nothing.
QList<TLMEntryPasteQuestions::Question>
TLMEntryPasteQuestions::questions(const QVariantList &entries, const QVUIID &target,
                                  const QVUIIDCreatorsController &creators)
{
    QList<Question> asked;
    for (const QVariant &value : entries) {
        const QVariantMap entry = value.toMap();
        if (!asked.contains(Question::Transfer) && needsTransferQuestion(entry, target, creators))
            asked.append(Question::Transfer);
        if (!asked.contains(Question::Status) && needsStatusQuestion(entry))
            asked.append(Question::Status);
        if (asked.size() == 2)
            break;
    }
    return asked;
}

// Expects the dictionary with its link still in place. A transfer copied from another document
// gets no other half, even if this document happens to know the account.
std::shared_ptr<TLMAccount> TLMEntryPasteQuestions::mirrorAccount(const QVariantMap &entry, bool sameDocument,
                                                                  const QVUIID &target,
                                                                  TLMAccountsDocument &document)
{
    if (!sameDocument || !carriesTransfer(entry))
        return nullptr;
    const QVUIID account = linkedAccount(entry, document.creatorsController());
    // The target cannot hold both halves of one transfer, so the entry becomes a plain one.
    if (QVUIIDEqual(account, target))
        return nullptr;
    return document.accountWithIdee(account);
}

QString TLMEntryPasteQuestions::transferStatement(qsizetype count)
{
    return count == 1
               ? TLMLocalized(
                     "This Entry's To/From will be changed because it transfers to or from this Account.")
               : TLMLocalized(
                     "The To/From in some of these Entries will be changed because they transfer to or "
                     "from this Account.");
}

QString TLMEntryPasteQuestions::transferMessage(qsizetype count, const QString &accountName)
{
    return count == 1
               ? withAccountName("The Entry you’re adding transfers funds to or from the Account \"%@\".  To "
                                 "add it anyway and remove the transfer details, click the OK button.  To "
                                 "cancel without changing anything, click the Cancel button.",
                                 accountName)
               : withAccountName("Some of the Entries you’re adding transfer funds to or from the Account "
                                 "\"%@\".  To add them anyway and remove the transfer details, click the OK "
                                 "button.  To cancel without adding anything, click the Cancel button.",
                                 accountName);
}

// Here Cancel is the second button, index 1, whereas statusButtons puts it first; an answer's
// index cannot be read the same way for both alerts.
QStringList TLMEntryPasteQuestions::transferButtons()
{
    return {TLMLocalized("OK"), TLMLocalized("Cancel")};
}

QString TLMEntryPasteQuestions::statusStatement(qsizetype count, const QString &accountName)
{
    return count == 1
               ? withAccountName("Adding this Entry may change the Resolved balance and Reconciled status of "
                                 "the Account \"%@\".",
                                 accountName)
               : withAccountName("Adding these Entries may change the Resolved balance and Reconciled status "
                                 "of the Account \"%@\".",
                                 accountName);
}

// The button names are quoted within these sentences, so a change to a label in statusButtons has
// to be made here as well, in both the singular and the plural text.
QString TLMEntryPasteQuestions::statusMessage(qsizetype count)
{
    return count == 1 ? TLMLocalized(
                            "To add the Entry and preserve its Resolved and Reconciled status, click the Add "
                            "& Preserve button.  To add the Entry and clear its Resolved and Reconciled "
                            "status, click the Add & Clear button.  To cancel without changing anything, "
                            "click the Cancel button.")
                      : TLMLocalized(
                            "To add the Entries and preserve their Resolved and Reconciled status, click the "
                            "Add & Preserve button.  To add the Entries and clear their Resolved and "
                            "Reconciled status, click the Add & Clear button.  To cancel without changing "
                            "anything, click the Cancel button.");
}

// The order has to match StatusAnswer: index 0 cancels, 1 clears and 2 preserves.
QStringList TLMEntryPasteQuestions::statusButtons()
{
    return {TLMLocalized("Cancel"), TLMLocalized("Add & Clear"), TLMLocalized("Add & Preserve")};
}

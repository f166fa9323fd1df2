/*
 * Pastes copied schedules into one target account as a single guarded change. Each copied
 * dictionary has its transfer link, category, type and split lines fitted to the receiving
 * document, and only then becomes a schedule with a new identifier, which is written to the
 * database and added to the account. Types go to the database once, after the last schedule. If a
 * step fails, the guard is finished as failed and the paste takes back its own changes to the
 * account in memory. The transfer question and its texts stand apart: pasting does not ask, it
 * just drops a link it cannot keep.
 */
#include "interchange/TLMSchedulePaste.h"

#include "foundation/text/TLMLocalized.h"
#include "interchange/TLMEntryPasteMatching.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMEntryWriteGuard.h"

#include <algorithm>

using namespace QVUIIDAdditions;

namespace {

const QString typeKey = QStringLiteral("type");
const QString ideeKey = QStringLiteral("idee");
const QString entryFlagsKey = QStringLiteral("entryFlags");
const QString linkedEntryKey = QStringLiteral("linkedEntry");
const QString linkedAccountKey = QStringLiteral("linkedAccount");
const QString splitLineItemsKey = QStringLiteral("splitLineItems");

// State of one paste, meant for one run() and, if that or the guard fails, one undo(). It holds
// references to the request, document and target, so it must not outlive them. The target's
// modification time is taken on construction, before anything changes it.
class Paste
{
public:
    Paste(const TLMSchedulePaste::Request &request, TLMAccountsDocument &document, TLMAccount &target)
        : request(request), document(document), target(target), modifiedDate(target.modifiedDate())
    {
    }

    bool resolveCategory(QVariantMap &dictionary)
    {
        return TLMEntryPasteMatching::resolveCategory(dictionary, request.sameDocument, document);
    }

    // A type is the target's own only when it was copied from the target itself; otherwise it is
    // found by name and kind, or made.
    void resolveType(QVariantMap &dictionary)
    {
        // A type that is missing or not a map is left as it stands.
        const auto found = dictionary.constFind(typeKey);
        if (found == dictionary.constEnd() || found->typeId() != QMetaType::QVariantMap)
            return;
        QVariantMap value = found->toMap();
        std::shared_ptr<TLMAccountEntryType> type =
            TLMEntryPasteMatching::type(value, request.sameDocument && request.sameAccount, target, document);
        if (!type) {
            // The copied identifier is dropped because the new type takes its own from this
            // document.
            value.remove(ideeKey);
            type = std::make_shared<TLMAccountEntryType>(value);
            type->setIdee(document.nextIdee());
            type->setModifiedDate(request.startTime);
            // This changes the list in memory only; run() sorts and writes it once all schedules
            // are in.
            TLMAccountEntryTypeList types = target.types();
            types.append(type);
            target.setTypes(types);
        }
        // From here the dictionary holds the type's identifier in place of the copied map.
        dictionary.insert(typeKey, dataWithUIID(type->idee()));
    }

    // The other account, in this document, of a transfer that stays one; null otherwise.
    std::shared_ptr<TLMAccount> keptTransferAccount(const QVariantMap &dictionary) const
    {
        // Going through a 64-bit integer to uint32_t keeps the bit pattern of flags stored as a
        // negative number: -2147483648 becomes 0x80000000.
        const bool transfer =
            uint32_t(dictionary.value(entryFlagsKey).toLongLong()) & TLMAccountEntry::LinkedFlag;
        const QByteArray linked = dictionary.value(linkedAccountKey).toByteArray();
        if (!transfer || !request.sameDocument || linked.size() != 20)
            return nullptr;
        const QVUIID idee = document.creatorsController().encodedUIIDToUIID(asEncodedUIID(linked));
        // A transfer from the target to itself cannot stay one, so it counts as no transfer.
        if (idee.creator == QVUIIDNullCreator || QVUIIDEqual(idee, target.idee()))
            return nullptr;
        return document.accountWithIdee(idee);
    }

    // Returns false at the first category that cannot be resolved or the first failed write. The
    // schedule joins the account and the pasted list only after its row is written, so a failed
    // one needs no removal.
    bool pasteOne(const QVariantMap &copied)
    {
        QVariantMap dictionary = copied;
        dictionary.remove(QStringLiteral("committedEntries"));
        if (const std::shared_ptr<TLMAccount> other = keptTransferAccount(copied)) {
            dictionary.insert(linkedAccountKey, dataWithUIID(other->idee()));
        } else {
            // Only the linked bit is cleared, and the account link becomes the null identifier, so
            // flag and link agree; the other flags stay.
            const int32_t flags = int32_t(uint32_t(dictionary.value(entryFlagsKey).toLongLong()));
            dictionary.insert(entryFlagsKey, flags & ~int32_t(TLMAccountEntry::LinkedFlag));
            dictionary.insert(linkedAccountKey, dataWithUIID(QVUIIDNull()));
        }
        // A copied entry carries its other half whole; a schedule's link is an identifier or none.
        if (dictionary.value(linkedEntryKey).toByteArray().size() != 8 ||
            dictionary.value(linkedEntryKey).typeId() != QMetaType::QByteArray)
            dictionary.remove(linkedEntryKey);

        if (!resolveCategory(dictionary))
            return false;
        resolveType(dictionary);
        if (const auto lines = dictionary.constFind(splitLineItemsKey); lines != dictionary.constEnd()) {
            // The lines are changed in a copy of the list, which then replaces the original under
            // the same key.
            QVariantList resolved = lines->toList();
            for (QVariant &line : resolved) {
                QVariantMap map = line.toMap();
                if (!resolveCategory(map))
                    return false;
                line = map;
            }
            dictionary.insert(splitLineItemsKey, resolved);
        }

        auto schedule = std::make_shared<TLMAccountSchedule>(dictionary);
        // Account, identifier and date must be set before the write, which saves the schedule as
        // it then stands.
        schedule->setAccount(&target);
        schedule->setIdee(document.nextIdee());
        schedule->setModifiedDate(request.startTime);
        if (!schedule->writeToSQLite3(document.database()))
            return false;
        target.addSchedule(schedule);
        pasted.append(schedule);
        return true;
    }

    bool run()
    {
        // Stops at the first failure; schedules already added remain in the pasted list for
        // undo().
        for (const QVariant &value : request.schedules)
            if (!pasteOne(value.toMap()))
                return false;
        sqlite3 *database = document.database();
        TLMAccountEntryTypeList types = target.types();
        // A negative comparison result puts the first name ahead; the stable sort keeps types with
        // equal names in their earlier order.
        std::stable_sort(types.begin(), types.end(),
                         [](const auto &a, const auto &b) { return a && b && a->nameIsGreaterThan(*b) < 0; });
        target.setTypes(types);
        if (!target.writeTypesToSQLite3(database) || !target.updateModifiedDateWithSQLite3(database))
            return false;
        std::ignore = document.recacheAllCategories(); // rebuilt in place
        return true;
    }

    // The guard keeps neither the account's schedule list nor its modification time.
    void undo()
    {
        // The pasted list still shares ownership here, so the raw pointers stay valid until it is
        // cleared.
        for (const auto &schedule : std::as_const(pasted))
            target.removeSchedule(schedule.get());
        pasted.clear();
        target.setModifiedDate(modifiedDate);
    }

    QList<std::shared_ptr<TLMAccountSchedule>> pasted;

private:
    const TLMSchedulePaste::Request &request;
    TLMAccountsDocument &document;
    TLMAccount &target;
    double modifiedDate;
};

QString withAccountName(const char *text, const QString &accountName)
{
    // The name goes in after translation, so a translated text may place it anywhere.
    return TLMLocalized(text).replace(QStringLiteral("%@"), accountName);
}

} // namespace

namespace TLMSchedulePaste {

// True when at least one schedule is flagged as a transfer and its 20-byte link decodes to the
// target; an empty list gives false.
bool needsTransferQuestion(const QVariantList &schedules, const QVUIID &target,
                           const QVUIIDCreatorsController &creators)
{
    return std::any_of(schedules.cbegin(), schedules.cend(), [&](const QVariant &value) {
        const QVariantMap schedule = value.toMap();
        const QByteArray linked = schedule.value(linkedAccountKey).toByteArray();
        return (uint32_t(schedule.value(entryFlagsKey).toLongLong()) & TLMAccountEntry::LinkedFlag) &&
               linked.size() == 20 && QVUIIDEqual(creators.encodedUIIDToUIID(asEncodedUIID(linked)), target);
    });
}

QString transferStatement(qsizetype count)
{
    return count == 1
               ? TLMLocalized("This Schedule's To/From will be changed because it transfers to or from "
                              "this Account.")
               : TLMLocalized("The To/From in some of these Schedules will be changed because they "
                              "transfer to or from this Account.");
}

QString transferMessage(qsizetype count, const QString &accountName)
{
    return count == 1 ? withAccountName(
                            "The Schedule you’re pasting transfers funds to or from the Account \"%@\".  "
                            "To paste it anyway and remove the transfer details, click the OK button.  To "
                            "cancel without pasting anything, click the Cancel button.",
                            accountName)
                      : withAccountName(
                            "Some of the Schedules you’re pasting transfer funds to or from the Account "
                            "\"%@\".  To paste them anyway and remove the transfer details, click the OK "
                            "button.  To cancel without pasting anything, click the Cancel button.",
                            accountName);
}

QStringList transferButtons()
{
    return {TLMLocalized("OK"), TLMLocalized("Cancel")};
}

// Null means failure; an empty request that succeeds gives an empty list instead.
std::optional<QList<std::shared_ptr<TLMAccountSchedule>>>
pasteSchedules(const Request &request, TLMAccountsDocument &document, TLMAccount &target, QObject *window)
{
    TLMEntryWriteGuard guard(document, window, QStringLiteral("pastingSchedules"));
    // Categories and account are recorded before run() can alter them.
    guard.recordCategories();
    guard.recordAccount(target);
    Paste paste(request, document, target);
    // If the guard did not open, run() is skipped but finish() is still called, with false. A
    // paste that ran well is also undone when finish() itself fails.
    if (!guard.finish(guard.isOpen() && paste.run())) {
        paste.undo();
        return std::nullopt;
    }
    document.updateLastModifiedDate();
    return paste.pasted;
}

} // namespace TLMSchedulePaste

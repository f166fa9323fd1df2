/*
 * Turns schedules into dictionaries that can leave their document and puts them on the clipboard
 * together with where they came from. addSchedules has scheduleDictionary convert each schedule,
 * which starts from the schedule's own dictionary form and then replaces or removes the entries
 * that mean something only inside the document. Categories are looked up and identifiers encoded
 * through the document passed in, so it has to be the one the schedules belong to.
 */
#include "interchange/TLMSchedulePasteboard.h"

#include "interchange/TLMEntryPasteboard.h"
#include "interchange/TLMPasteboardTypes.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "platform/QVPropertyList.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "store/document/TLMAccountsDocument.h"

#include <QMimeData>

using namespace QVUIIDAdditions;

namespace {

const QString categoryKey = QStringLiteral("category");
const QString ideeKey = QStringLiteral("idee");

// The category, type, linked account and source account identifiers all pass through here, so a
// payload carries them in one encoding.
QByteArray encoded(TLMAccountsDocument &document, const QVUIID &idee)
{
    return dataWithEncodedUIID(document.creatorsController().UIIDToEncodedUIID(idee));
}

// {"fullName", "idee"} of the document's category, or nothing when it does not know it.
QVariant categoryValue(TLMAccountsDocument &document, const QVUIID &idee)
{
    if (QVUIIDIsNull(idee))
        return {};
    const std::shared_ptr<TLMAccountEntryCategory> category = document.categoryWithIdee(idee);
    if (!category)
        return {};
    return QVariantMap{{QStringLiteral("fullName"), category->fullName()},
                       {ideeKey, encoded(document, idee)}};
}

// An invalid value removes the key, so that nothing asDictionary may have put under it stays
// behind when the category is unset or unknown.
void setCategory(QVariantMap &dictionary, const QVariant &category)
{
    if (category.isValid())
        dictionary.insert(categoryKey, category);
    else
        dictionary.remove(categoryKey);
}

void setPropertyList(QMimeData &pasteboard, const QString &type, const QVariant &value)
{
    pasteboard.setData(type, QVPropertyListBinaryData(value));
}

} // namespace

namespace TLMSchedulePasteboard {

QVariantMap scheduleDictionary(const TLMAccountSchedule &schedule, TLMAccountsDocument &document)
{
    QVariantMap dictionary = schedule.asDictionary();
    setCategory(dictionary, categoryValue(document, schedule.category()));

    // Types are looked up in the schedule's own account: a schedule without an account, or with a
    // type that account does not hold, leaves without a type.
    const TLMAccountEntryType *type =
        schedule.account() ? schedule.account()->typeWithIdee(schedule.type()) : nullptr;
    if (type) {
        QVariantMap typeDictionary = type->asDictionary();
        typeDictionary.insert(ideeKey, encoded(document, type->idee()));
        dictionary.insert(QStringLiteral("type"), typeDictionary);
    } else {
        dictionary.remove(QStringLiteral("type"));
    }

    const QString linesKey = QStringLiteral("splitLineItems");
    if (schedule.splitLineItems().isEmpty()) {
        dictionary.remove(linesKey);
    } else {
        QVariantList lines = dictionary.value(linesKey).toList();
        // Dictionary lines and line items are paired by position, and the shorter list ends the
        // loop. The list and each map are copies, so a changed line has to go back into the list,
        // and the list back into the dictionary.
        for (qsizetype i = 0; i < lines.size() && i < schedule.splitLineItems().size(); ++i) {
            QVariantMap line = lines.at(i).toMap();
            setCategory(line, categoryValue(document, schedule.splitLineItems().at(i)->category()));
            lines[i] = line;
        }
        dictionary.insert(linesKey, lines);
    }

    // A plain schedule loses both transfer keys; a linked one keeps whatever asDictionary gave for
    // linkedEntry.
    if (schedule.isLinked()) {
        dictionary.insert(QStringLiteral("linkedAccount"), encoded(document, schedule.linkedAccount()));
    } else {
        dictionary.remove(QStringLiteral("linkedAccount"));
        dictionary.remove(QStringLiteral("linkedEntry"));
    }
    dictionary.remove(QStringLiteral("committedEntries"));
    if (dictionary.value(QStringLiteral("notes")).toString().isEmpty())
        dictionary.remove(QStringLiteral("notes"));
    return dictionary;
}

void addSchedules(const QList<TLMAccountSchedule *> &schedules, TLMAccountsDocument &document,
                  const QString &processIdentifier, const QString &text, QMimeData &pasteboard)
{
    if (schedules.isEmpty())
        return;
    QVariantList dictionaries;
    dictionaries.reserve(schedules.size());
    for (const TLMAccountSchedule *schedule : schedules)
        dictionaries.append(scheduleDictionary(*schedule, document));
    // first() relies on the check for an empty list above. Without an account the null identifier
    // is encoded in its place.
    const TLMAccount *account = schedules.first()->account();

    pasteboard.clear();
    setPropertyList(pasteboard, TLMPasteboardTypes::versionData(), TLMEntryPasteboard::payloadVersion);
    setPropertyList(pasteboard, TLMPasteboardTypes::documentIDData(), document.documentID());
    setPropertyList(pasteboard, TLMPasteboardTypes::accountIDData(),
                    encoded(document, account ? account->idee() : QVUIIDNull()));
    setPropertyList(pasteboard, TLMPasteboardTypes::sessionIDData(), processIdentifier);
    setPropertyList(pasteboard, TLMPasteboardTypes::scheduleData(), dictionaries);
    pasteboard.setText(text);
    pasteboard.setData(TLMPasteboardTypes::tabSeparatedValues(), text.toUtf8());
}

} // namespace TLMSchedulePasteboard

/*
 * Decides which confirmations a move of entries needs and supplies their wording and buttons.
 * questions runs the two per-entry tests over the entries and reports each question at most once;
 * the text methods then take the number of entries to choose singular or plural wording. Nothing
 * here changes an entry or keeps state between calls.
 */
#include "interchange/TLMEntryMoveQuestions.h"

#include "foundation/text/TLMLocalized.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"

bool TLMEntryMoveQuestions::needsTransferQuestion(const TLMAccountEntry &entry, const TLMAccount &target)
{
    // The same test by which the move drops a transfer's other half, so the two must stay in step.
    // The linked account counts only while the entry is linked.
    return entry.isLinked() && QVUIIDEqual(entry.linkedAccount(), target.idee());
}

bool TLMEntryMoveQuestions::needsStatusQuestion(const TLMAccountEntry &entry)
{
    // Either flag is enough, as clearing the status on a move resets both.
    return entry.cleared() || entry.reconciled();
}

QList<TLMEntryMoveQuestions::Question>
TLMEntryMoveQuestions::questions(const QList<std::shared_ptr<TLMAccountEntry>> &entries,
                                 const TLMAccount &target)
{
    // The order is that of discovery: a cleared entry followed by a transfer to the target gives
    // Status, then Transfer, while one entry that is both gives Transfer first.
    QList<Question> asked;
    for (const auto &entry : entries) {
        if (!asked.contains(Question::Transfer) && needsTransferQuestion(*entry, target))
            asked.append(Question::Transfer);
        if (!asked.contains(Question::Status) && needsStatusQuestion(*entry))
            asked.append(Question::Status);
        // Both questions are found, so the remaining entries can't add anything. A third kind of
        // question would need a higher number here, or the scan could end before finding it.
        if (asked.size() == 2)
            break;
    }
    return asked;
}

QString TLMEntryMoveQuestions::transferStatement(qsizetype count)
{
    return count == 1 ? TLMLocalized("This Entry's To/From will be changed because it transfers to or from "
                                     "this Account.")
                      : TLMLocalized("The To/From in some of these Entries will be changed because they "
                                     "transfer to or from this Account.");
}

QString TLMEntryMoveQuestions::transferMessage(qsizetype count, const QString &targetName)
{
    const QString text =
        count == 1
            ? TLMLocalized("The Entry you’re moving transfers funds to or from the Account \"%@\".  "
                           "To move it anyway and remove the transfer details, click the OK button.  "
                           "To cancel without moving anything, click the Cancel button.")
            : TLMLocalized("Some of the Entries you’re moving transfer funds to or from the Account "
                           "\"%@\".  To move them anyway and remove the transfer details, click the OK "
                           "button.  To cancel without moving anything, click the Cancel button.");
    // The replacement doesn't search the inserted name again, so an account name holding "%@"
    // stays as it is.
    return QString(text).replace(QStringLiteral("%@"), targetName);
}

QStringList TLMEntryMoveQuestions::transferButtons()
{
    // OK is at index 0 and Cancel at 1, whereas statusButtons puts Cancel first; an index can't be
    // read the same way for both.
    return {TLMLocalized("OK"), TLMLocalized("Cancel")};
}

QString TLMEntryMoveQuestions::statusStatement(qsizetype count, const QString &sourceName,
                                               const QString &targetName)
{
    QString text = count == 1
                       ? TLMLocalized("Moving this Entry may change the Resolved balance and Reconciled "
                                      "status of both the Account \"%@\" and the Account \"%@\".")
                       : TLMLocalized("Moving these Entries may change the Resolved balance and "
                                      "Reconciled status of both the Account \"%@\" and the Account "
                                      "\"%@\".");
    // One pass, so that a source name holding "%@" is not filled in again.
    const qsizetype first = text.indexOf(QStringLiteral("%@"));
    // The search resumes past the first marker's two characters. In "x %@ y %@ z" first is 2 and
    // second 7, so the middle piece is the 3 characters from 4 and the tail starts at 9. Each
    // translation must keep both markers, the source's before the target's, since they are filled
    // by position.
    const qsizetype second = text.indexOf(QStringLiteral("%@"), first + 2);
    return text.left(first) + sourceName + text.mid(first + 2, second - first - 2) + targetName +
           text.mid(second + 2);
}

QString TLMEntryMoveQuestions::statusMessage(qsizetype count)
{
    // The text quotes the button titles, so its translations must use the same words as those of
    // statusButtons.
    return count == 1
               ? TLMLocalized(
                     "To move the Entry and preserve its Resolved and Reconciled status, click the "
                     "Move & Preserve button.  To move the Entry and clear its Resolved and Reconciled "
                     "status, click the Move & Clear button.  To cancel without moving anything, click "
                     "the Cancel button.")
               : TLMLocalized(
                     "To move these Entries and preserve their Resolved and Reconciled status, click "
                     "the Move & Preserve button.  To move these Entries and clear their Resolved and "
                     "Reconciled status, click the Move & Clear button.  To cancel without moving "
                     "anything, click the Cancel button.");
}

QStringList TLMEntryMoveQuestions::statusButtons()
{
    return {TLMLocalized("Cancel"), TLMLocalized("Move & Clear"), TLMLocalized("Move & Preserve")};
}

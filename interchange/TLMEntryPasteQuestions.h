// What a paste of entries asks before it changes anything, and which pasted transfers get a new
// other half. The questions are asked at most once each, whatever the number of entries: one when a
// transfer's other side is the target account itself (it becomes a plain entry), one when pasted
// entries are resolved or reconciled (their status is kept or cleared). The entries are a
// payload's dictionaries that passed the whole-payload check (TLMEntryPasteboard.h).
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class QVUIIDCreatorsController;
class TLMAccount;
class TLMAccountsDocument;

class TLMEntryPasteQuestions
{
public:
    enum class Question { Transfer, Status };

    // The questions of a paste into the account `target`, in the order the first entry that needs
    // each comes; an entry that needs both asks about its transfer first.
    static QList<Question> questions(const QVariantList &entries, const QVUIID &target,
                                     const QVUIIDCreatorsController &creators);
    // A transfer whose other account, translated through the creators list, is the target.
    static bool needsTransferQuestion(const QVariantMap &entry, const QVUIID &target,
                                      const QVUIIDCreatorsController &creators);
    // Resolved (shown as cleared) or reconciled.
    static bool needsStatusQuestion(const QVariantMap &entry);

    // The account that receives a new other half of the pasted entry: only for a transfer of the
    // same document whose other account is not the target and still exists; null otherwise.
    static std::shared_ptr<TLMAccount> mirrorAccount(const QVariantMap &entry, bool sameDocument,
                                                     const QVUIID &target, TLMAccountsDocument &document);

    // The alerts' texts: the singular ones for one entry, the plural ones otherwise.
    static QString transferStatement(qsizetype count);
    static QString transferMessage(qsizetype count, const QString &accountName);
    // "OK" pastes the transfers as plain entries; "Cancel" ends the paste.
    static QStringList transferButtons();
    static QString statusStatement(qsizetype count, const QString &accountName);
    static QString statusMessage(qsizetype count);
    // "Cancel" ends the paste, "Add & Clear" clears the status of every pasted entry and new other
    // half, "Add & Preserve" keeps it.
    static QStringList statusButtons();
    enum StatusAnswer { StatusCancel = 0, StatusAddAndClear = 1, StatusAddAndPreserve = 2 };
};

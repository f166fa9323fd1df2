// What a move of dragged entries into another account asks before it changes anything: one
// question when a moved transfer's other side is the target account itself (the entry arrives as a
// plain entry and its other half goes), one when moved entries are resolved or reconciled (their
// status is kept or cleared). Each is asked at most once per drop, in the order of the first entry
// that needs it; a move within one account asks nothing.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TLMAccount;
class TLMAccountEntry;

class TLMEntryMoveQuestions
{
public:
    enum class Question { Transfer, Status };

    static QList<Question> questions(const QList<std::shared_ptr<TLMAccountEntry>> &entries,
                                     const TLMAccount &target);
    static bool needsTransferQuestion(const TLMAccountEntry &entry, const TLMAccount &target);
    static bool needsStatusQuestion(const TLMAccountEntry &entry);

    // The alerts' texts: the singular ones for one entry, the plural ones otherwise.
    static QString transferStatement(qsizetype count);
    static QString transferMessage(qsizetype count, const QString &targetName);
    // "OK" moves the transfers as plain entries; "Cancel" ends the drop.
    static QStringList transferButtons();
    // The source account is named first, the target second.
    static QString statusStatement(qsizetype count, const QString &sourceName, const QString &targetName);
    static QString statusMessage(qsizetype count);
    static QStringList statusButtons();
    enum StatusAnswer { StatusCancel = 0, StatusMoveAndClear = 1, StatusMoveAndPreserve = 2 };
};

// Giving every spelling of a payee or a description in one account the one spelling the user chose:
// the entries and their split lines, the schedules and theirs, and the account's two preferred
// lists of that detail. All or nothing: a save in flight is cancelled and saving waits while the
// rows are written inside one write guard (the records' new values, then, when a preferred list
// changed, the account's row and lists with a new modification time). When any of it fails the
// database rolls back, every record, list and the account's time take their old values again, and
// the errors are shown. Only a replace that reached the database drops the account's cached lists.
#pragma once

#include "model/completion/TLMCompletionLists.h"

#include <QString>

class QObject;
class TLMAccount;
class TLMAccountsDocument;

// `errorWindow` is where errors show (null: the whole program); `agent` names the caller in the
// log lines of the save permission. False for the category detail, which is never respelt.
[[nodiscard]] bool TLMReplaceCaseVariants(TLMAccountsDocument &document, TLMAccount &account,
                                          TLMCompletionDetail detail, const QString &spelling,
                                          QObject *errorWindow, const QString &agent);

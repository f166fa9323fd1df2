// The numbers that the export preferences store for a chosen account. An account gets a number of
// this run the first time it is asked for one, from a table the program keeps while it runs, keyed
// by the account's identifier: never its address, which a later account may reuse. After a
// relaunch the table is empty, so a stored number matches no account. Numbers start at 1 and never
// meet the choices -10 (All Accounts), -5 (the current account) and -1 (Current Search Results).
#pragma once

#include <QList>

#include <memory>

class TLMAccount;

namespace TLMExportAccountNumbers {

qint64 numberOfAccount(const TLMAccount &account);
// The account of the list that the number was given to in this run; null when none.
std::shared_ptr<TLMAccount> accountWithNumber(qint64 number,
                                              const QList<std::shared_ptr<TLMAccount>> &accounts);

} // namespace TLMExportAccountNumbers

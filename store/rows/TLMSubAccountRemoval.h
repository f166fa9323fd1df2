// Removing a folder or a smart folder of an account (or a smart folder of All Accounts) from the
// document, all or nothing. A folder goes with the entries filed in it: their rows and split lines
// are deleted, each leaving a tombstone; the other halves of their transfers, which live on in
// other accounts, become plain entries and are written so; the folder's row leaves a tombstone; and
// the account's balances are written. Everything runs in one savepoint of an entry write guard, so
// that a failed step rolls the database back, puts the entries and lists in memory back, and shows
// the collected errors on the window. Only once everything reached the database does the folder
// leave the account's list.
#pragma once

class QObject;
class TLMAccount;
class TLMAccountFolder;
class TLMAccountsDocument;
class TLMFilter;

namespace TLMSubAccountRemoval {

// Removes `folder` of `account` with its entries. False when anything failed: then nothing
// changed, in the database or in memory, and the errors have been shown on `window`.
[[nodiscard]] bool removeFolder(TLMAccountsDocument &document, TLMAccount &account, TLMAccountFolder &folder,
                                QObject *window);

// Removes the smart folder's rows with a tombstone, then takes it out of `account`'s smart folders
// when they hold it, else out of the document's. False with the errors shown, the lists untouched.
[[nodiscard]] bool removeSmartFolder(TLMAccountsDocument &document, TLMAccount *account,
                                     TLMFilter &smartFolder, QObject *window);

} // namespace TLMSubAccountRemoval

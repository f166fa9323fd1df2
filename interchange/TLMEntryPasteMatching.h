// How a pasted entry's category and type find their records in the document it is pasted into.
// Within the document it was copied from, by identifier; from another document, or when the
// identifier finds nothing, by the category's full name and by the type's name among the types of
// its kind (deposit or debit, active before inactive). Null means there is none yet: the paste makes
// the category with its missing parents, or a type of that name and kind. The values are a
// payload's that passed the whole-payload check (TLMEntryPasteboard.h).
#pragma once

#include <QVariantMap>

#include <memory>

class TLMAccount;
class TLMAccountEntryCategory;
class TLMAccountEntryType;
class TLMAccountsDocument;

namespace TLMEntryPasteMatching {

// The value of a "category" key: {"fullName", "idee"}.
std::shared_ptr<TLMAccountEntryCategory> category(const QVariantMap &value, bool sameDocument,
                                                  TLMAccountsDocument &document);
// The "category" of a pasted dictionary replaced by the identifier data of this document's
// category, made with its missing parents when there is none; a category without a name is
// dropped. False when a missing category could not be made.
bool resolveCategory(QVariantMap &dictionary, bool sameDocument, TLMAccountsDocument &document);
// The value of a "type" key that is a dictionary: {"name", "isCheck", "isDeposit", "idee", …}, in
// `account`, the account the entry or its other half goes to.
std::shared_ptr<TLMAccountEntryType> type(const QVariantMap &value, bool sameDocument,
                                          const TLMAccount &account, TLMAccountsDocument &document);

} // namespace TLMEntryPasteMatching

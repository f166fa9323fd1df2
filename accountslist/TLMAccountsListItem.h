// What one row of the accounts list stands for: All Accounts (the window controller itself), an
// account, a smart folder (under All Accounts or under an account), a folder of an account, or the
// row that shows or hides the hidden accounts. None of them is owned by the list.
#pragma once

#include <variant>

class TLMAccount;
class TLMAccountFolder;
class TLMAccountsDocumentController;
class TLMFilter;
class TLMShowHideAccountsItem;

using TLMAccountsListItem = std::variant<std::monostate, TLMAccountsDocumentController *, TLMAccount *,
                                         TLMFilter *, TLMAccountFolder *, TLMShowHideAccountsItem *>;

namespace TLMAccountsListItems {

inline bool isAllAccounts(const TLMAccountsListItem &item)
{
    return std::holds_alternative<TLMAccountsDocumentController *>(item);
}
inline TLMAccount *account(const TLMAccountsListItem &item)
{
    const auto *account = std::get_if<TLMAccount *>(&item);
    return account ? *account : nullptr;
}
inline TLMFilter *smartFolder(const TLMAccountsListItem &item)
{
    const auto *filter = std::get_if<TLMFilter *>(&item);
    return filter ? *filter : nullptr;
}
inline TLMAccountFolder *folder(const TLMAccountsListItem &item)
{
    const auto *folder = std::get_if<TLMAccountFolder *>(&item);
    return folder ? *folder : nullptr;
}
inline bool isShowHideItem(const TLMAccountsListItem &item)
{
    return std::holds_alternative<TLMShowHideAccountsItem *>(item);
}

} // namespace TLMAccountsListItems

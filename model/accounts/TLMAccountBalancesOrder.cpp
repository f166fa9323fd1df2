/*
 * Holds one list of positions per account in a process-wide map keyed by the account's address,
 * with a mutex held through each lookup and change. Taking a list also removes it, so a second
 * take finds nothing until a walk hands a list back.
 */
#include "model/accounts/TLMAccountBalancesOrder.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace {

// Walks of different accounts may run on different threads.
struct KeptOrders
{
    std::mutex lock;
    std::unordered_map<const TLMAccount *, std::vector<uint32_t>> orders;
};

KeptOrders &keptOrders()
{
    // Never destroyed: an account may go after the program's statics.
    static auto *kept = new KeptOrders;
    return *kept;
}

} // namespace

std::vector<uint32_t> TLMTakeAccountBalancesOrder(const TLMAccount &account)
{
    KeptOrders &kept = keptOrders();
    const std::lock_guard hold(kept.lock);
    const auto found = kept.orders.find(&account);
    if (found == kept.orders.end())
        return {};
    // Moved out before the erase, because erasing destroys the map's vector and leaves `found`
    // invalid.
    std::vector<uint32_t> order = std::move(found->second);
    kept.orders.erase(found);
    return order;
}

void TLMKeepAccountBalancesOrder(const TLMAccount &account, std::vector<uint32_t> order)
{
    KeptOrders &kept = keptOrders();
    const std::lock_guard hold(kept.lock);
    kept.orders[&account] = std::move(order);
}

void TLMForgetAccountBalancesOrder(const TLMAccount &account)
{
    KeptOrders &kept = keptOrders();
    const std::lock_guard hold(kept.lock);
    kept.orders.erase(&account);
}

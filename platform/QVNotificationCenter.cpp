// Posting copies the matching registrations first, so that observers may add and remove observers
// (themselves included) while they are called, and no lock is held while an observer runs.

#include "platform/QVNotificationCenter.h"

#include <algorithm>

QVNotificationCenter &QVNotificationCenter::defaultCenter()
{
    static QVNotificationCenter center;
    return center;
}

QVNotificationCenter::Token QVNotificationCenter::addObserver(const QString &name, const void *object,
                                                              Observer observer, const void *owner)
{
    std::lock_guard lock(mutex);
    // Tokens count up from 1 under the lock, so no two registrations share one and 0 never names a
    // registration.
    const Token token = nextToken++;
    registrations.push_back(
        std::make_shared<Registration>(Registration{token, name, object, std::move(observer), owner}));
    return token;
}

void QVNotificationCenter::removeObserversOwnedBy(const void *owner)
{
    // Null is the owner of observers registered without one; without this return, a null argument
    // would remove them all.
    if (!owner)
        return;
    std::lock_guard lock(mutex);
    std::erase_if(registrations, [owner](const auto &registration) {
        if (registration->owner != owner)
            return false;
        // A post in progress holds its own pointer to the registration, so erasing it from the
        // list would not stop the call. The flag does.
        registration->removed = true;
        return true;
    });
}

void QVNotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(mutex);
    const auto found =
        std::find_if(registrations.begin(), registrations.end(),
                     [token](const auto &registration) { return registration->token == token; });
    if (found == registrations.end())
        return;
    (*found)->removed = true;
    registrations.erase(found);
}

void QVNotificationCenter::postNotification(const QString &name, const void *object,
                                            const QVariantMap &userInfo)
{
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard lock(mutex);
        // The wildcards belong to the registration, not to the post: a registration with a null
        // object hears posts about every object, while a post with a null object reaches only
        // registrations whose object is null. An observer added during the calls below is not in
        // this copy and first hears the next post.
        for (const auto &registration : registrations)
            if ((registration->name.isEmpty() || registration->name == name) &&
                (!registration->object || registration->object == object))
                matching.push_back(registration);
    }
    if (matching.empty())
        return;
    const QVNotification notification{name, object, userInfo};
    for (const auto &registration : matching) {
        {
            // The lock covers only the reading of the flag. Held across the call, it would
            // deadlock an observer that adds or removes observers, since std::mutex is not
            // recursive.
            std::lock_guard lock(mutex);
            if (registration->removed)
                continue;
        }
        registration->observer(notification);
    }
}

size_t QVNotificationCenter::observerCount() const
{
    std::lock_guard lock(mutex);
    return registrations.size();
}

// The named-notification centre: observers register for a notification name (or every name) and an
// object (or any object) and are called, in the order they registered, on the thread that posts.
// Names are the program's own texts ("ZARNApplicationUserInputNotification"); the object is any
// pointer, compared by address and never dereferenced.
#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct QVNotification
{
    QString name;
    const void *object = nullptr;
    QVariantMap userInfo;
};

class QVNotificationCenter
{
public:
    using Observer = std::function<void(const QVNotification &)>;
    using Token = uint64_t;

    // The program's one centre.
    static QVNotificationCenter &defaultCenter();

    // Calls `observer` for every notification named `name` (any when empty) posted with `object`
    // (any when null). The token removes it again; so does removeObserversOwnedBy(`owner`) when
    // the observer is registered on behalf of an owner (an object that stops all its observing
    // at once when it goes away).
    Token addObserver(const QString &name, const void *object, Observer observer,
                      const void *owner = nullptr);
    // An observer removed while a notification is being posted is not called for it any more.
    void removeObserver(Token token);
    void removeObserversOwnedBy(const void *owner);
    void postNotification(const QString &name, const void *object = nullptr,
                          const QVariantMap &userInfo = {});

    // How many observers are registered (for checks of clean-up).
    size_t observerCount() const;

private:
    struct Registration
    {
        Token token;
        QString name;
        const void *object;
        Observer observer;
        const void *owner;
        bool removed = false;
    };
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Registration>> registrations;
    Token nextToken = 1;
};

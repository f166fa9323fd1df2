// The named-notification centre: matching by name and object, order, and removal while posting.

#include "platform/QVNotificationCenter.h"

#include <QStringList>
#include <gtest/gtest.h>

// Observers here are lambdas that log or count their calls, so a test can compare which ones a
// post reached and in what order. Each test makes its own centre, so registrations and tokens do
// not carry over. The local integers passed as objects and owners serve by their addresses alone.
// Tokens returned by addObserver lead to removal one by one, and an owner pointer leads to removal
// as a group.
TEST(QVNotificationCenter, MatchesByNameAndObjectInRegistrationOrder)
{
    QVNotificationCenter center;
    int a = 0, b = 0;
    QStringList calls;
    center.addObserver(QStringLiteral("Changed"), &a, [&](const QVNotification &n) {
        calls << QStringLiteral("a:") + n.name + QStringLiteral(":") +
                     n.userInfo.value(QStringLiteral("k")).toString();
    });
    center.addObserver(QStringLiteral("Changed"), nullptr,
                       [&](const QVNotification &) { calls << QStringLiteral("any object"); });
    // The empty name matches any name, so this observer is bound by its object alone: it misses
    // "Changed" from &a and gets "Other" from &b.
    center.addObserver(QString(), &b,
                       [&](const QVNotification &n) { calls << QStringLiteral("b:") + n.name; });

    // The number 1 is turned into text by the first observer, which gives "a:Changed:1". The
    // observer without an object follows because it was registered second.
    center.postNotification(QStringLiteral("Changed"), &a, {{QStringLiteral("k"), 1}});
    EXPECT_EQ(calls, QStringList({QStringLiteral("a:Changed:1"), QStringLiteral("any object")}));
    calls.clear();
    center.postNotification(QStringLiteral("Other"), &b);
    // A post without an object reaches only observers registered without one. The observer bound
    // to &a stays silent although the name matches.
    center.postNotification(QStringLiteral("Changed"), nullptr);
    EXPECT_EQ(calls, QStringList({QStringLiteral("b:Other"), QStringLiteral("any object")}));
}

TEST(QVNotificationCenter, RemovalDuringPosting)
{
    QVNotificationCenter center;
    int first = 0, second = 0;
    // Declared ahead of the first lambda, which captures it by reference, and filled in before the
    // post, so the lambda sees the real token when it runs.
    QVNotificationCenter::Token secondToken = 0;
    const auto firstToken = center.addObserver(QStringLiteral("N"), nullptr, [&](const QVNotification &) {
        ++first;
        center.removeObserver(secondToken); // a later observer removed by an earlier one
    });
    secondToken = center.addObserver(QStringLiteral("N"), nullptr, [&](const QVNotification &) { ++second; });
    center.postNotification(QStringLiteral("N"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    // An observer that removes itself is called once.
    QVNotificationCenter::Token self = 0;
    int selfCalls = 0;
    self = center.addObserver(QStringLiteral("N"), nullptr, [&](const QVNotification &) {
        ++selfCalls;
        center.removeObserver(self);
    });
    // The first observer runs again here and removes the second one's token once more, so removing
    // a token that is already gone has to be harmless.
    center.postNotification(QStringLiteral("N"));
    center.postNotification(QStringLiteral("N"));
    EXPECT_EQ(selfCalls, 1);
    // The other two observers were removed from inside posts. A count of zero after this last
    // removal shows that those entries are really gone and not just skipped.
    center.removeObserver(firstToken);
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST(QVNotificationCenter, RemovesEveryObserverOfAnOwnerAtOnce)
{
    QVNotificationCenter center;
    int owner = 0, other = 0;
    QStringList calls;
    center.addObserver(
        QStringLiteral("N"), nullptr, [&](const QVNotification &) { calls << "owned 1"; }, &owner);
    // The owner is separate from the object filter: this observer hears any name from any object,
    // yet goes together with the first one.
    center.addObserver(
        QString(), nullptr, [&](const QVNotification &) { calls << "owned 2"; }, &owner);
    center.addObserver(
        QStringLiteral("N"), nullptr, [&](const QVNotification &) { calls << "other"; }, &other);
    center.addObserver(QStringLiteral("N"), nullptr, [&](const QVNotification &) { calls << "unowned"; });

    center.removeObserversOwnedBy(nullptr); // an unowned observer is removed only by its token
    center.removeObserversOwnedBy(&owner);
    center.postNotification(QStringLiteral("N"));
    EXPECT_EQ(calls, QStringList({QStringLiteral("other"), QStringLiteral("unowned")}));
    EXPECT_EQ(center.observerCount(), 2u);
}

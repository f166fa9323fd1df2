// The update check without a display: reading the feed, choosing the update to offer, the skip
// list, and the limits on what comes from the network, with a fetch that stands in for it.

#include "foundation/diagnostics/QVSystemVersion.h"
#include "platform/QVUserDefaults.h"
#include "support/TestEventLoop.h"
#include "support/TestLogCapture.h"
#include "support/TestUpdateFeed.h"
#include "sync/updates/QVUpdateBundle.h"
#include "sync/updates/QVUpdateFeed.h"
#include "sync/updates/QVUpdateItemChoice.h"
#include "sync/updates/QVUpdateSkippedVersions.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace QVUpdateItemChoice;

namespace {

// `<kind><version>…</version><bundleVersion>…</bundleVersion>extra<message>…</message></kind>`
QString item(const char *version, const char *build, const char *extra = "", const char *kind = "updateItem",
             bool message = true)
{
    // The multi-argument arg() fills its places in one pass, so a percent sign inside extra is not
    // taken for a further place, and %1 serves both the opening and the closing tag. The notes are
    // escaped markup because the parser has to see them as the text of message, not as child
    // elements.
    return QStringLiteral("<%1><version>%2</version><bundleVersion>%3</bundleVersion>%4%5</%1>")
        .arg(QLatin1String(kind), QLatin1String(version), QLatin1String(build), QLatin1String(extra),
             message ? QStringLiteral("<message>&lt;p&gt;Notes&lt;/p&gt;</message>") : QString());
}

QByteArray feed(const QStringList &items)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><updates>%1</updates>")
        .arg(items.join(QString()))
        .toUtf8();
}

// Parses a feed that the test takes to be well formed. A failure is recorded with the parser's own
// message but does not stop the test: the caller goes on with an empty element, from which nothing
// can be offered, so a row expecting "none" is failed by this check alone.
QVUpdatesElement parsed(const QByteArray &data)
{
    QString failure;
    const std::optional<QVUpdatesElement> root = QVUpdatesElement::parse(data, &failure);
    EXPECT_TRUE(root) << qPrintable(failure);
    return root.value_or(QVUpdatesElement());
}

QString offered(const std::optional<Item> &choice)
{
    return choice ? QStringLiteral("%1 (%2)").arg(choice->value("version"), choice->value("bundleVersion"))
                  : QStringLiteral("none");
}

const QString feedAddress = QStringLiteral("https://updates.quorvex.example/tallomir.xml");

} // namespace

TEST(QVUpdateItemChoice, OffersTheNewestItemThatSuitsTheSystemAndTheInstallation)
{
    const struct
    {
        const char *name;
        const char *installedVersion;
        // Builds need 64 bits here: one row has 4294967296 installed, one more than an unsigned
        // 32-bit number can hold, and expects 4294967297 to count as newer.
        qint64 installedBuild;
        QStringList items;
        bool optionHeld;
        const char *expected;
    } cases[] = {
        {"newer version", "2.5", 300, {item("2.5", "305"), item("2.6", "310")}, false, "2.6 (310)"},
        {"newest needs a later system",
         "2.5",
         300,
         {item("2.6", "310", "<minimumSystemVersion>13.1</minimumSystemVersion>"), item("2.5", "305")},
         false,
         "2.5 (305)"},
        {"system within the bounds",
         "2.5",
         300,
         {item("2.6", "310",
               "<minimumSystemVersion>12.6</minimumSystemVersion><maximumSystemVersion>12.6.1"
               "</maximumSystemVersion>")},
         false,
         "2.6 (310)"},
        {"newest needs an earlier system",
         "2.5",
         300,
         {item("2.6", "310", "<maximumSystemVersion>12.6</maximumSystemVersion>")},
         false,
         "none"},
        {"already the newest", "2.5", 305, {item("2.5", "305"), item("2.4", "290")}, false, "none"},
        {"same version, later build", "2.5", 300, {item("2.5", "305")}, false, "2.5 (305)"},
        {"without notes never offered",
         "2.5",
         300,
         {item("2.6", "310", "", "updateItem", false), item("2.5", "305")},
         false,
         "2.5 (305)"},
        {"without build never offered",
         "2.5",
         300,
         {"<updateItem><version>2.6</version><message>m</message>"
          "</updateItem>"},
         false,
         "none"},
        {"installed build above the maximum",
         "2.5",
         300,
         {item("2.6", "310", "<maximumBundleVersion>299</maximumBundleVersion>"), item("2.5", "305")},
         false,
         "2.5 (305)"},
        {"installed build below the minimum",
         "2.5",
         300,
         {item("2.6", "310", "<minimumBundleVersion>301</minimumBundleVersion>")},
         false,
         "none"},
        {"installed version outside the versions offered to",
         "2.5",
         300,
         {item("3.0", "400", "<minimumVersion>2.6</minimumVersion>"),
          item("2.7", "320", "<maximumVersion>2.4.9</maximumVersion>"),
          item("2.6", "310", "<minimumVersion>2.5.0</minimumVersion><maximumVersion>2.5</maximumVersion>")},
         false,
         "2.6 (310)"},
        {"2.10 is newer than 2.9",
         "2.9",
         500,
         {item("2.9", "600"), item("2.10", "510")},
         false,
         "2.10 (510)"},
        {"2.5.0 is 2.5", "2.5", 300, {item("2.5.0", "300")}, false, "none"},
        {"2.5b1 is older than 2.5", "2.5", 300, {item("2.5b1", "900")}, false, "none"},
        {"2.5 is newer than 2.5b1", "2.5b1", 300, {item("2.5", "290")}, false, "2.5 (290)"},
        {"builds past 32 bits", "2.5", 4294967296, {item("2.5", "4294967297")}, false, "2.5 (4294967297)"},
        {"pre-release items count",
         "2.5",
         300,
         {item("2.6b2", "308", "", "preReleaseUpdateItem")},
         false,
         "2.6b2 (308)"},
        {"app store items need the option key",
         "2.5",
         300,
         {item("2.7", "330", "", "appStoreUpdateItem"), item("2.6", "310")},
         false,
         "2.6 (310)"},
        {"app store items with the option key held",
         "2.5",
         300,
         {item("2.7", "330", "", "appStoreUpdateItem"), item("2.6", "310")},
         true,
         "2.7 (330)"},
        {"attributes count for nothing",
         "2.5",
         300,
         {"<updateItem version=\"9.0\" bundleVersion=\"900\"><version>2.6</version><bundleVersion>310"
          "</bundleVersion><message>m</message></updateItem>"},
         false,
         "2.6 (310)"},
        {"a later child replaces an earlier one",
         "2.5",
         300,
         {"<updateItem><version>9.0</version><version>2.6</version><bundleVersion>310</bundleVersion>"
          "<message>m</message></updateItem>"},
         false,
         "2.6 (310)"},
        {"no items", "2.5", 300, {}, false, "none"},
    };
    for (const auto &c : cases) {
        // The system version is given here, not asked of the machine, so the rows give the same
        // result on any host. Against 12.6.1 a minimum of 13.1 rules an item out, a maximum of
        // 12.6 does too, and a maximum of 12.6.1 lets it in, since a bound includes its own value.
        const Installation installation{QString::fromLatin1(c.installedVersion), c.installedBuild,
                                        QStringLiteral("12.6.1")};
        EXPECT_EQ(offered(updateItemInUpdatesElement(parsed(feed(c.items)), installation, c.optionHeld)),
                  QLatin1String(c.expected))
            << c.name;
    }
}

TEST(QVUpdateItemChoice, SortsByVersionThenBuildAndKeepsItemsItCannotPlace)
{
    const auto items = [](std::initializer_list<std::pair<const char *, const char *>> pairs) {
        QList<Item> list;
        for (const auto &[version, build] : pairs) {
            Item entry;
            if (version)
                entry.insert("version", version);
            if (build)
                entry.insert("bundleVersion", build);
            list.append(entry);
        }
        return list;
    };
    QStringList order;
    // Parts of a version are compared as numbers, so 2.10 comes before 2.9 despite its build of 1,
    // and the two 2.5 items are told apart by build, 310 before 305.
    for (const Item &entry :
         sortedNewestFirst(items({{"2.5", "305"}, {"2.10", "1"}, {"2.5", "310"}, {"2.9", "9"}})))
        order.append(entry.value("version") + "/" + entry.value("bundleVersion"));
    EXPECT_EQ(order, QStringList({"2.10/1", "2.9/9", "2.5/310", "2.5/305"}));
    order.clear();
    // A missing key reads back as an empty string, hence "/5" and "2.5/". The expected order is
    // that of the input: an item without a version or a build gives nothing to compare, so it must
    // not be moved past its neighbours.
    for (const Item &entry : sortedNewestFirst(items({{nullptr, "5"}, {"2.5", nullptr}, {"2.5", "1"}})))
        order.append(entry.value("version") + "/" + entry.value("bundleVersion"));
    EXPECT_EQ(order, QStringList({"/5", "2.5/", "2.5/1"})) << "items lacking a key stay where they are";
}

TEST(QVUpdateItemChoice, TheRunningSystemVersionIsTheOneInForce)
{
    // The override holds until it is replaced. At 12.6.0 the item asking for 12.6.1 is out of
    // reach, so the choice falls back to 2.5 (305), which is still newer than the installed build
    // 300.
    QVSetOperatingSystemVersionOverride({12, 6, 0});
    const QVUpdatesElement root = parsed(feed(
        {item("2.6", "310", "<minimumSystemVersion>12.6.1</minimumSystemVersion>"), item("2.5", "305")}));
    EXPECT_EQ(offered(updateItemInUpdatesElement(root, {"2.5", 300, QVUpdateBundle::systemVersion()}, false)),
              "2.5 (305)");
    QVSetOperatingSystemVersionOverride({12, 6, 1});
    EXPECT_EQ(offered(updateItemInUpdatesElement(root, {"2.5", 300, QVUpdateBundle::systemVersion()}, false)),
              "2.6 (310)");
    // Puts the override back to its empty value, so that later tests in this process do not run
    // under 12.6.1.
    QVSetOperatingSystemVersionOverride({});
}

TEST(QVUpdateSkippedVersions, ASkippedUpdateHidesOlderOnesInTheBackgroundOnly)
{
    QVUserDefaults::removeObject(QVUpdateSkippedVersions::defaultsKey);
    QVUpdateSkippedVersions::addSkippedVersion("2.6", 310);
    // The stored form is a dictionary from version to a list of its skipped builds, each a 64-bit
    // number. Reading the raw object pins that form, not just what skippedVersions() makes of it.
    EXPECT_EQ(QVUserDefaults::objectForKey(QVUpdateSkippedVersions::defaultsKey),
              QVariant(QVariantMap{{"2.6", QVariantList{qint64(310)}}}));
    QVUpdateSkippedVersions::addSkippedVersion("2.6", 310);
    QVUpdateSkippedVersions::addSkippedVersion("2.6", 311);
    EXPECT_EQ(QVUpdateSkippedVersions::skippedVersions(),
              (QVariantMap{{"2.6", QVariantList{qint64(310), qint64(311)}}}))
        << "a build already skipped is not added twice";

    // Both items are newer than the installed 2.5 (300). Skipping 2.6 (310) hides that item, and
    // 2.5 (305) as well because it is older than the skipped update: having turned down the newer
    // one, the user is not offered the older in its place.
    const QVUpdatesElement root = parsed(feed({item("2.6", "310"), item("2.5", "305")}));
    const Installation installation{"2.5", 300, "12.6"};
    EXPECT_EQ(offered(updateItemInUpdatesElement(root, installation, false,
                                                 QVUpdateSkippedVersions::skippedVersions())),
              "none");
    EXPECT_EQ(offered(updateItemInUpdatesElement(root, installation, false)), "2.6 (310)");
    EXPECT_EQ(offered(updateItemInUpdatesElement(parsed(feed({item("2.6", "312")})), installation, false,
                                                 QVUpdateSkippedVersions::skippedVersions())),
              "2.6 (312)")
        << "another build of a skipped version is offered";

    // A value of the wrong type under the key must count as an empty list: adding 2.7 (320)
    // replaces the string with a fresh dictionary holding that one entry.
    QVUserDefaults::setObject(QVUpdateSkippedVersions::defaultsKey, QStringLiteral("not a dictionary"));
    QVUpdateSkippedVersions::addSkippedVersion("2.7", 320);
    EXPECT_EQ(QVUpdateSkippedVersions::skippedVersions(), (QVariantMap{{"2.7", QVariantList{qint64(320)}}}));
    QVUserDefaults::removeObject(QVUpdateSkippedVersions::defaultsKey);
}

TEST(QVUpdatesElement, KeepsTheFirstFeedValuesAndRefusesWhatIsNotAFeedOfItsOwn)
{
    // The root is accepted although it is called feed and not updates. For its own moreInfoURL and
    // message the first occurrence counts, the opposite of an item's children, where a later
    // version replaced an earlier one in the table above. The item inside other is not a direct
    // child of the root and must not be counted.
    const QVUpdatesElement root =
        parsed("<feed><moreInfoURL>https://a.example/</moreInfoURL><message>first</message>"
               "<other><updateItem><version>9</version></updateItem></other>"
               "<moreInfoURL>https://b.example/</moreInfoURL><message>second</message>"
               "<updateItem><version>2.6</version><message>with <b>markup</b></message></updateItem></feed>");
    EXPECT_EQ(root.moreInfoURL, "https://a.example/");
    EXPECT_EQ(root.message, "first");
    ASSERT_EQ(root.items.size(), 1) << "only the root's own children are items";
    EXPECT_EQ(root.items[0].values.value("message"), "with markup");

    // Each of these has to be refused as a whole rather than read in part. A feed that declares an
    // entity and uses it is refused, whether the value is written inside it or named as a file, so
    // no local content ends up in a message.
    const struct
    {
        const char *name;
        QByteArray data;
    } refused[] = {
        {"empty", ""},
        {"not closed", "<updates><updateItem>"},
        {"not XML", "{\"version\": \"2.6\"}"},
        {"internal entity", "<!DOCTYPE updates [<!ENTITY v \"2.6\">]><updates><updateItem><version>&v;"
                            "</version></updateItem></updates>"},
        {"external entity", "<!DOCTYPE updates [<!ENTITY v SYSTEM \"file:///etc/passwd\">]><updates>"
                            "<message>&v;</message></updates>"},
        {"undeclared entity", "<updates><message>&v;</message></updates>"},
        {"two roots", "<updates/><updates/>"},
    };
    for (const auto &c : refused) {
        // A new string for each case, so a message left by the case before cannot satisfy the
        // check that a refusal gives its reason.
        QString failure;
        EXPECT_FALSE(QVUpdatesElement::parse(c.data, &failure)) << c.name;
        EXPECT_FALSE(failure.isEmpty()) << c.name;
    }
}

TEST(QVUpdateFeed, FetchesOnlyHttpsWithinItsLimitsAndReportsFailures)
{
    TestUpdateFeed network;
    TestLogCapture log;
    // A valid answer is in place before the bad addresses are tried, so a refusal can come from
    // the address alone and not from a fetch with nothing to return.
    network.answer(feed({item("2.6", "310")}));
    for (const char *address : {"http://updates.quorvex.example/tallomir.xml", "file:///tmp/feed.xml",
                                "ftp://updates.quorvex.example/feed.xml", "https:///no-host", ""})
        EXPECT_FALSE(QVUpdateFeed::getUpdates(QLatin1String(address))) << address;
    EXPECT_TRUE(network.requests().isEmpty()) << "only https addresses are fetched";

    const std::optional<QVUpdatesElement> root = QVUpdateFeed::getUpdates(feedAddress);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->items.size(), 1);
    EXPECT_EQ(network.requests(), QList<QUrl>{QUrl(feedAddress)});
    EXPECT_EQ(network.lastLimits().maximumBytes, 1 << 20);
    EXPECT_EQ(network.lastLimits().timeout, std::chrono::seconds(30));

    const struct
    {
        const char *name;
        QByteArray data;
        QVError error;
        const char *logged;
    } failures[] = {
        {"download failure",
         {},
         QVError("QNetworkReply", 3, "Host updates.quorvex.example not found"),
         "Host updates.quorvex.example not found"},
        {"2 MiB feed", QByteArray(2 << 20, ' ') + feed({item("2.6", "310")}), {}, "larger than"},
        {"not a feed", "<updates>", {}, "line"},
    };
    for (const auto &c : failures) {
        // Starts each case with an empty log, so the text looked for must come from this fetch.
        // The oversized feed depends on that text: 2 << 20 bytes of spaces in front of an XML
        // declaration would not parse either, and "larger than" shows that the size was what
        // refused it.
        log.clear();
        c.error ? network.fail(c.error) : network.answer(c.data);
        EXPECT_FALSE(QVUpdateFeed::getUpdates(feedAddress)) << c.name;
        EXPECT_TRUE(log.lines().join("\n").contains(QLatin1String(c.logged))) << c.name;
    }
}

TEST(QVUpdateFeed, TheResultReachesTheCallingThreadFromAWorker)
{
    TestUpdateFeed network;
    network.answer(feed({item("2.6", "310")}));
    QObject context;
    std::optional<QVUpdatesElement> result;
    bool called = false;
    QThread *calledOn = nullptr;
    // The callback writes to this function's locals by reference without a lock. That holds
    // because it runs on the calling thread, as checked below, and the locals outlive the wait.
    QVUpdateFeed::getUpdatesOnWorkerThread(feedAddress, &context,
                                           [&](const std::optional<QVUpdatesElement> &root) {
                                               called = true;
                                               result = root;
                                               calledOn = QThread::currentThread();
                                           });
    // Delivery needs this thread's event loop, which has not turned since the call, so the flag
    // must still be false however fast the worker was.
    EXPECT_FALSE(called) << "the caller never waits";
    ASSERT_TRUE(TestSpinEventLoop(10000, [&] { return called; }));
    EXPECT_EQ(calledOn, QThread::currentThread());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->items.size(), 1);

    called = false;
    auto gone = std::make_unique<QObject>();
    QVUpdateFeed::getUpdatesOnWorkerThread(feedAddress, gone.get(), [&](const auto &) { called = true; });
    // The receiver goes before this thread's event loop has turned, so the result cannot have been
    // delivered earlier.
    gone.reset();
    // Waits for the second request, the first being from the call above, to be sure that the
    // worker really fetched. Without this the test would also pass if nothing had been started.
    ASSERT_TRUE(TestSpinEventLoop(10000, [&] { return network.requests().size() == 2; }));
    // The extra 200 ms give a stray delivery time to arrive. Running out of time is the wanted
    // outcome, so the result of the wait is not used.
    TestSpinEventLoop(200, [&] { return called; });
    EXPECT_FALSE(called) << "nothing is delivered to a receiver that has gone";
}

TEST(QVUpdateBundle, TheBuildNamesItselfAndAFeedTheCheckFetches)
{
    const QVUpdateBundle build = QVUpdateBundle::ofThisBuild();
    EXPECT_EQ(build.name, "Tallomir");
    EXPECT_EQ(build.shortVersion, TALLOMIR_VERSION);
    EXPECT_EQ(build.version, QStringLiteral(TALLOMIR_BUNDLE_VERSION).toLongLong());
    EXPECT_GT(build.version, 0);
    EXPECT_TRUE(QVUpdateBundle::isFeedAddress(QUrl(build.updatesURL))) << qPrintable(build.updatesURL);
    EXPECT_TRUE(QVUpdateBundle::isWebPageAddress(QUrl(build.moreInfoURL))) << qPrintable(build.moreInfoURL);

    // A feed address needs https and a host, while a web page may use plain http too.
    // "https:tallomir.xml" has the right scheme but no host and fails both, and the upper-case
    // HTTPS passes because QUrl turns schemes into lower case.
    const struct
    {
        const char *address;
        bool feed;
        bool page;
    } addresses[] = {
        {"https://updates.quorvex.example/tallomir.xml", true, true},
        {"HTTPS://updates.quorvex.example/tallomir.xml", true, true},
        {"http://www.quorvex.example/updates", false, true},
        {"https:tallomir.xml", false, false},
        {"javascript:alert(1)", false, false},
        {"file:///etc/passwd", false, false},
        {"data:text/html,<p>hi</p>", false, false},
        {"", false, false},
    };
    for (const auto &c : addresses) {
        EXPECT_EQ(QVUpdateBundle::isFeedAddress(QUrl(QLatin1String(c.address))), c.feed) << c.address;
        EXPECT_EQ(QVUpdateBundle::isWebPageAddress(QUrl(QLatin1String(c.address))), c.page) << c.address;
    }
}

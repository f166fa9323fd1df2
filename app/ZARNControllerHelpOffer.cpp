// The help offer and the rating request: a while after launch, users who have been entering their
// own entries for some days are offered help once, and later asked once for a rating.

#include "app/ZARNController.h"

#include "app/TLMDocumentController.h"
#include "foundation/dates/QVClock.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "platform/QVUserDefaults.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/drawing/QVNSAttributedStringAdditions.h"
#include "widgets/errors/QVErrorReport.h"
#include "widgets/windows/QVAlert.h"

#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#ifndef TALLOMIR_RATING_URL
#error "TALLOMIR_RATING_URL must name the product's rating page"
#endif

namespace {

// Each key is written at the end of its show function. An offer still waiting for a quiet moment
// when the application quits therefore remains due at the next launch. The help key holds a bool;
// the rating key holds an integer, and anything but 0 means asked.
const QString showedHelpOfferKey = QStringLiteral("showedHelpOffer");
const QString showedRatingPleaKey = QStringLiteral("showedRatingPlea");

// What an offer waits for: the product folder made on or after a day and at least so old, and so
// many entries the user made.
struct OfferRule
{
    // A calendar day, compared with the folder's creation date in local time; the day itself
    // qualifies.
    QDate folderMadeOnOrAfter;
    qint64 minimumFolderAgeSeconds;
    qint64 entries;
};

// 432000 seconds are 5 days and 1814400 are 21, so the rating request needs a folder at least 21
// days old and 100 entries, against 5 days and 25 entries for the help offer.
const OfferRule helpOfferRule{QDate(2015, 9, 30), 432000, 25};
const OfferRule ratingPleaRule{QDate(2015, 11, 30), 1814400, 100};

bool offerRuleHolds(const OfferRule &rule)
{
    const QList<TLMAccountsDocument *> documents =
        TLMDocumentController::sharedDocumentController().documents();
    // Entries are counted in open documents only, so with none open no offer can be due.
    if (documents.isEmpty())
        return false;
    // A file system that keeps no creation date skips the date conditions.
    if (const std::optional<QDateTime> made = ZARNController::productFolderCreationDate()) {
        if (made->toLocalTime().date() < rule.folderMadeOnOrAfter)
            return false;
        if (made->secsTo(QVCurrentDate()) < rule.minimumFolderAgeSeconds)
            return false;
    }
    qint64 entries = 0;
    for (TLMAccountsDocument *document : documents) {
        // Each document is asked only for what is still lacking. For a rule of 25 and documents
        // with 10 and 40 entries, the first gives 10, the second is asked for 15 and gives 15, and
        // the total of 25 meets the rule.
        entries += ZARNController::enteredEntryCount(document->database(), rule.entries - entries);
        if (entries >= rule.entries)
            return true;
    }
    return false;
}

// Returns finished markup, so the result must go into a message after any escaping, or the user
// would see the tags.
QString supportMailLink()
{
    const QString address = QStringLiteral(TALLOMIR_SUPPORT_EMAIL);
    return QStringLiteral("<b>%1</b>")
        .arg(QVNSAttributedStringAdditions::attributedStringWithLink(
            address, QUrl(QStringLiteral("mailto:") + address)));
}

} // namespace

std::function<std::optional<QDateTime>()> ZARNController::productFolderCreationDate =
    []() -> std::optional<QDateTime> {
    const QDateTime made = QFileInfo(TLMApplicationSupportFolder()).birthTime();
    if (!made.isValid())
        return std::nullopt;
    return made;
};

std::function<double()> ZARNController::lastUserEventTimestamp = [] {
    const ZARNApplication *application = ZARNApplication::sharedApplication();
    // Without an application object the last event counts as 0, the reference date itself, so the
    // user appears to have been idle ever since.
    return application ? application->lastEventTimestamp() : 0.0;
};

// Counts entries whose 8192 flag is clear, up to the limit, so the result is a capped count and
// not the document's total. Any SQLite failure gives 0, which can only delay an offer.
qint64 ZARNController::enteredEntryCount(sqlite3 *database, qint64 limit)
{
    if (limit <= 0)
        return 0;
    // The limit ends the scan as soon as enough entries are found.
    sqlite3_stmt *statement = nullptr;
    if (QVsqlite3_prepare_v2(
            database, "SELECT count(*) FROM (SELECT 1 FROM entries WHERE (entryFlags & 8192) = 0 LIMIT ?)",
            -1, &statement) != SQLITE_OK)
        return 0;
    qint64 count = 0;
    if (sqlite3_bind_int64(statement, 1, limit) == SQLITE_OK && QVsqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    // Reached whether or not the bind and step succeeded; an unfinalized statement would keep the
    // database from closing.
    QVsqlite3_finalize(statement);
    return count;
}

// At most one of the two is started per call, and help goes first: the rating request is
// considered only when the help offer isn't due.
void ZARNController::evaluateWhetherToShowHelpOfferAndRatingPlea()
{
    if (shouldShowHelpOffer())
        showHelpOffer();
    else if (shouldShowRatingPlea())
        showRatingPlea();
}

bool ZARNController::shouldShowHelpOffer()
{
    // The stored settings are checked before the rule, which has to query the open documents.
    if (QVUserDefaults::boolForKey(showedHelpOfferKey))
        return false;
    if (QVUserDefaults::integerForKey(QStringLiteral("useCount")) < 5)
        return false;
    return offerRuleHolds(helpOfferRule);
}

bool ZARNController::shouldShowRatingPlea()
{
    if (QVUserDefaults::integerForKey(showedRatingPleaKey) != 0)
        return false;
    return offerRuleHolds(ratingPleaRule);
}

// True, with the retry armed, while the offer would interrupt the user.
static bool offerMustWait(ZARNController &controller, QTimer &retry, double pauseSeconds,
                          void (ZARNController::*show)())
{
    // Seconds since the user last did something. With a pause of 1.0, an event 0.4 seconds ago
    // makes the offer wait, as does an open sheet or modal window however long the user has been
    // idle.
    const double sinceLastEvent =
        QVTimeIntervalSinceReferenceDate() - ZARNController::lastUserEventTimestamp();
    if (!ZARNController::anyWindowHasAttachedSheet() && !controller.hasModalWindow() &&
        sinceLastEvent >= pauseSeconds)
        return false;
    // Both offers share this timer. Without dropping the old connection, each further wait would
    // add another one, and a single timeout would call the show function several times.
    retry.disconnect();
    // On timeout the show function runs again from its start, so it repeats this check and may
    // wait once more. The offer rules aren't evaluated again.
    QObject::connect(&retry, &QTimer::timeout, &controller, show);
    retry.start();
    return true;
}

void ZARNController::showHelpOffer()
{
    // Must come first: while the offer waits, nothing is shown and the key stays unset.
    if (offerMustWait(*this, offerRetryTimer, 1.0, &ZARNController::showHelpOffer))
        return;
    const QString name = QStringLiteral("Tallomir");
    // Escapes both texts, so callers pass plain text and the markup comes from here alone.
    const auto bullet = [](const QString &title, const QString &description) {
        return QStringLiteral("<b>&bull;&nbsp;&nbsp;%1:&nbsp;&nbsp;</b>%2<br>")
            .arg(title.toHtmlEscaped(), description.toHtmlEscaped());
    };
    // toHtmlEscaped applies to the translated sentence only; the image markup is joined on
    // afterwards and stays intact.
    QString message =
        tr("We hope you're enjoying %1!  While you learn your way around, check out the Help menu at the "
           "very top "
           "of your screen, above all your windows, for helpful options like these:")
            .arg(name)
            .toHtmlEscaped() +
        QStringLiteral("<br><br><div align=\"center\"><img src=\":/images/helpmenu.png\"><br><br></div>");
    message += bullet(tr("%1 Help").arg(name), tr("follow easy steps for common tasks"));
    message += bullet(tr("Forum"), tr("share tips and tricks with the %1 community").arg(name));
    message += bullet(tr("Video tutorials"), tr("learn a thing or two with these handy how-tos")) +
               QStringLiteral("<br>");
    // Not escaped, because the inserted link is markup. A translation of this sentence is
    // therefore read as HTML too.
    message +=
        tr("And if you're looking for a particular feature or have ideas to share please feel free to get in "
           "touch with us at %1.  We appreciate your questions and feedback!")
            .arg(supportMailLink());
    QVAlert *alert = QVAlert::alertWithTitle(
        QString(), tr("Good help isn't so hard to come by."), alertMessageHTML(message),
        QPixmap(QStringLiteral(":/images/alert_icon.png")), {tr("OK"), tr("Send us a message...")}, this);
    if (alert) {
        alert->setObjectName(QStringLiteral("helpOfferAlert"));
        // Code 1 is the second button, "Send us a message..."; any other way of closing the alert
        // sends nothing.
        if (alert->runModal() == 1)
            QVURLOpener::shared().openURL(QUrl(QStringLiteral("mailto:" TALLOMIR_SUPPORT_EMAIL)));
        delete alert;
    }
    // Set whatever the answer was, and even when no alert could be made, so the offer doesn't come
    // back.
    QVUserDefaults::setBool(showedHelpOfferKey, true);
}

void ZARNController::showRatingPlea()
{
    // Waits for 10 idle seconds, where the help offer is content with 1.
    if (offerMustWait(*this, offerRetryTimer, 10.0, &ZARNController::showRatingPlea))
        return;
    const QString name = QStringLiteral("Tallomir");
    const QString message =
        tr("Getting noticed takes a lot of energy we'd rather spend creating crazy cool apps for you, so "
           "we're "
           "asking for your help.  You've used %1 for a while.  If you like it, please take a moment to rate "
           "it.  "
           "If something bothers you, write to us at %2 first.  We're pretty good at helping out!")
            .arg(name.toHtmlEscaped(), supportMailLink()) +
        QStringLiteral("<br><br><b>%1</b>").arg(tr("Thank you for supporting us!").toHtmlEscaped());
    QVAlert *alert =
        QVAlert::alertWithTitle(QString(), tr("These things are annoying so we'll only ask once."),
                                alertMessageHTML(message), QPixmap(QStringLiteral(":/images/ratingplea.png")),
                                {tr("Rate %1...").arg(name), tr("No thanks")}, this);
    if (alert) {
        alert->setObjectName(QStringLiteral("ratingPleaAlert"));
        // Here the action is the first button, so the code to test is 0, unlike in the help offer.
        if (alert->runModal() == 0)
            QVURLOpener::shared().openURL(QUrl(QStringLiteral(TALLOMIR_RATING_URL)));
        delete alert;
    }
    QVUserDefaults::setInteger(showedRatingPleaKey, 1);
}

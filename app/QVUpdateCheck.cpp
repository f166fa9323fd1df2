/*
 * Fetches the update feed through a worker, chooses an item from it and reports the outcome in a
 * window cut from one shared layout. The two kinds of check each have a completion method; the
 * background one either drops its result or passes it to checkForUpdates_Complete(), which picks
 * the window to open. The flag userInitiated keeps a second check on demand from starting and
 * makes background results give way, while skipSkipped decides whether the skip list is read.
 * Fields are filled before bringToFront(), which copies their text and measures the window.
 */
#include "app/QVUpdateCheck.h"

#include "app/ZARNController.h"
#include "foundation/diagnostics/QVLog.h"
#include "sync/updates/QVUpdateBundle.h"
#include "sync/updates/QVUpdateFeed.h"
#include "sync/updates/QVUpdateSkippedVersions.h"
#include "widgets/errors/QVErrorReport.h"
#include "widgets/windows/ZARNWindow.h"

#include "ui_UpdateCheck.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Release notes come from the network: they may show their own text and nothing else. Every
// resource they name (an image, a style sheet) is answered with nothing, so no file is read and no
// request is made.
class ReleaseNotesBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int, const QUrl &) override
    {
        // An empty answer rather than none, so that the document does not look for the file itself.
        return QVariant(QByteArray());
    }
};

} // namespace

QVUpdateCheck *QVUpdateCheck::sharedUpdateCheck()
{
    static QVUpdateCheck *check = new QVUpdateCheck;
    return check;
}

void QVUpdateCheck::install(ZARNController &controller)
{
    // Neither hook captures anything: the shared check and its windows are made when a hook first
    // runs, not when it is installed.
    controller.hooks().checkForUpdates = [] { sharedUpdateCheck()->checkForUpdates(); };
    controller.hooks().checkForUpdatesInBackground = [] {
        sharedUpdateCheck()->checkForUpdatesInBackground();
    };
}

QVUpdateCheck::QVUpdateCheck() : form(std::make_unique<Ui::UpdateCheck>())
{
    // The layout holds the four windows' contents side by side; each goes into a window of its own
    // and the holder, then empty, goes.
    const std::unique_ptr<QWidget> layoutRoot = std::make_unique<QWidget>();
    // The form's pointers outlive this temporary root only because windowAround() moves each view
    // into its own window before the constructor returns; a view left behind would be deleted with
    // the root and its pointer would dangle.
    form->setupUi(layoutRoot.get());
    // The layout's release-notes view becomes one that loads nothing.
    QTextBrowser *layoutNotes = form->updateMessageWebView;
    auto *notes = new ReleaseNotesBrowser;
    notes->setObjectName(layoutNotes->objectName());
    notes->setAccessibleName(layoutNotes->accessibleName());
    notes->setMinimumSize(layoutNotes->minimumSize());
    // With links off the view keeps its text on a click; it still emits anchorClicked, which
    // releaseNotesLinkClicked() answers.
    notes->setOpenLinks(false);
    notes->setOpenExternalLinks(false);
    // replaceWidget() hands back the old layout item, which is the caller's to delete; the old
    // view is a separate object and goes on the next line.
    delete layoutNotes->parentWidget()->layout()->replaceWidget(layoutNotes, notes);
    delete layoutNotes;
    form->updateMessageWebView = notes;

    progressWindow = windowAround(form->updateCheckView, QStringLiteral("updateCheckWindow"));
    offerWindow = windowAround(form->updateView, QStringLiteral("updateWindow"));
    upToDateWindow = windowAround(form->noUpdatesView, QStringLiteral("noUpdatesWindow"));
    failureWindow = windowAround(form->errorView, QStringLiteral("errorWindow"));
    // Return presses each window's OK (the layout's default button); Escape cancels the check.
    progressWindow->setCancelButton(form->cancelUpdateCheckButton);

    connect(form->cancelUpdateCheckButton, &QPushButton::clicked, this,
            &QVUpdateCheck::cancelUpdateCheckButton);
    connect(form->updateMoreInfoButton, &QPushButton::clicked, this,
            &QVUpdateCheck::updateWindowMoreInfoButton);
    connect(form->updateWindowOKButton, &QPushButton::clicked, this, &QVUpdateCheck::updateWindowOKButton);
    connect(form->updateWindowSkipButton, &QPushButton::clicked, this,
            &QVUpdateCheck::updateWindowSkipButton);
    connect(form->noUpdatesWindowOKButton, &QPushButton::clicked, this,
            &QVUpdateCheck::noUpdatesWindowOKButton);
    connect(form->errorWindowMoreInfoButton, &QPushButton::clicked, this,
            &QVUpdateCheck::errorWindowMoreInfoButton);
    connect(form->errorWindowOKButton, &QPushButton::clicked, this, &QVUpdateCheck::errorWindowOKButton);
    connect(notes, &QTextBrowser::anchorClicked, this, &QVUpdateCheck::releaseNotesLinkClicked);
}

QVUpdateCheck::~QVUpdateCheck() = default;

ZARNWindow *QVUpdateCheck::windowAround(QWidget *content, const QString &name)
{
    auto *window = new ZARNWindow(nullptr, Qt::Dialog);
    window->setObjectName(name);
    window->setAccessibleName(content->accessibleName());
    window->setBackgroundMode(0);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // The window has no parent to delete it, so it goes when this object is destroyed. It is also
    // the connection's context, so a window deleted earlier takes the connection with it and is
    // not deleted twice.
    connect(this, &QObject::destroyed, window, [window] { delete window; });
    return window;
}

QTextBrowser *QVUpdateCheck::updateMessageWebView() const
{
    return form->updateMessageWebView;
}

QPushButton *QVUpdateCheck::updateMoreInfoButton() const
{
    return form->updateMoreInfoButton;
}

// Call this with the window's text already set: each label's accessible name is a copy of its text
// at this moment, and adjustSize() fits that text before the window is centred. The icon's label
// is passed so that it keeps its own accessible name.
void QVUpdateCheck::bringToFront(ZARNWindow *window, QLabel *iconView)
{
    // A screen reader reads each field as what it says.
    for (QLabel *field : window->findChildren<QLabel *>())
        if (field != iconView)
            field->setAccessibleName(field->text());
    iconView->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    window->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->geometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void QVUpdateCheck::checkForUpdates()
{
    // The flag stays up after Cancel until the result arrives, so asking again in that time starts
    // no second fetch.
    if (userInitiated)
        return;
    userInitiated = true;
    skipSkipped = false;
    openUpdateCheckWindow();
    ++pending;
    QVUpdateFeed::getUpdatesOnWorkerThread(QVUpdateBundle::current().updatesURL, this,
                                           [this](const auto &root) {
                                               --pending;
                                               checkForUpdates_Complete(root);
                                           });
}

void QVUpdateCheck::checkForUpdatesInBackground()
{
    // Leaves userInitiated alone and opens no window; this flag brings in the skip list when the
    // result is judged.
    skipSkipped = true;
    ++pending;
    QVUpdateFeed::getUpdatesOnWorkerThread(QVUpdateBundle::current().updatesURL, this,
                                           [this](const auto &root) {
                                               --pending;
                                               checkForUpdatesInBackground_Complete(root);
                                           });
}

std::optional<QVUpdateItemChoice::Item>
QVUpdateCheck::updateItemInUpdatesElement(const QVUpdatesElement &root) const
{
    // Alt is read when the result is judged, not when the check was asked for.
    const bool appStoreItems = ZARNController::keyboardModifiers().testFlag(Qt::AltModifier);
    // Left unset on demand, so that a version the user once skipped can be offered again when
    // asked for.
    std::optional<QVariantMap> skipped;
    if (skipSkipped)
        skipped = QVUpdateSkippedVersions::skippedVersions();
    return QVUpdateItemChoice::updateItemInUpdatesElement(root, QVUpdateItemChoice::Installation::current(),
                                                          appStoreItems, skipped);
}

void QVUpdateCheck::checkForUpdatesInBackground_Complete(const std::optional<QVUpdatesElement> &root)
{
    // A failed fetch, a feed with nothing to offer and a check on demand still under way each end
    // a background check without a window. The root is tested before it is dereferenced, so the
    // order of the tests matters.
    if (userInitiated || !root || !updateItemInUpdatesElement(*root))
        return;
    checkForUpdates_Complete(root);
}

void QVUpdateCheck::checkForUpdates_Complete(const std::optional<QVUpdatesElement> &root)
{
    closeUpdateCheckWindow();
    // Done before the early returns and before the notes are set: when neither the item nor the
    // feed has a message, nothing below writes to the view and an earlier check's notes would
    // remain.
    clearReleaseNotes();
    if (!root) {
        openErrorWindow();
        return;
    }
    const std::optional<QVUpdateItemChoice::Item> item = updateItemInUpdatesElement(*root);
    if (!item) {
        openNoUpdatesWindow();
        return;
    }
    setUpdateItem(item);
    const QVUpdateBundle &bundle = QVUpdateBundle::current();
    form->updateStatementField->setText(QStringLiteral("A new version of %1 is available!").arg(bundle.name));
    // One arg() call fills all five places in a single pass, so a percent sign and digit in the
    // feed's text are not taken for a place. For a program named Tallomir, 2.1 with build 1310
    // against 2.0 with build 1300 gives "Tallomir 2.1 (1310) is now available.  You have version
    // 2.0 (1300)."
    form->updateMessageField->setText(
        QStringLiteral("%1 %2 (%3) is now available.  You have version %4 (%5).")
            .arg(bundle.name, item->value(QStringLiteral("version")),
                 item->value(QStringLiteral("bundleVersion")), bundle.shortVersion,
                 QString::number(bundle.version)));

    // The item's address goes before the feed's and the feed's before the program's own. Presence
    // decides, not usefulness: if the item has an address that fails isWebPageAddress(), the
    // feed's is not tried, More Info is disabled and the window's title is left blank.
    std::optional<QString> address;
    if (item->contains(QStringLiteral("moreInfoURL")))
        address = item->value(QStringLiteral("moreInfoURL"));
    else if (root->moreInfoURL)
        address = root->moreInfoURL;
    else if (!bundle.moreInfoURL.isEmpty())
        address = bundle.moreInfoURL;
    // The first address found is the one: anything but a web page counts as none.
    const QUrl url = address ? QUrl(address->trimmed(), QUrl::StrictMode) : QUrl();
    setMoreInfoURL(QVUpdateBundle::isWebPageAddress(url) ? url : QUrl());
    if (address && moreInfoAddress.isEmpty())
        QVLog(QStringLiteral("%s:  not a web page: %@"), "QVUpdateCheck::checkForUpdates_Complete", *address);

    if (item->contains(QStringLiteral("message")))
        updateMessageWebView()->setHtml(item->value(QStringLiteral("message")));
    else if (root->message)
        updateMessageWebView()->setHtml(*root->message);

    form->updateMoreInfoButton->setEnabled(!moreInfoAddress.isEmpty());
    offerWindow->setWindowTitle(moreInfoAddress.isEmpty() ? QString()
                                                          : QStringLiteral("An update is available!"));
    openUpdateWindow();
}

void QVUpdateCheck::clearReleaseNotes()
{
    updateMessageWebView()->setHtml(QString());
}

void QVUpdateCheck::openUpdateCheckWindow()
{
    // Minimum and maximum both 0 make Qt draw a busy bar without a percentage, until the range
    // changes.
    form->updateCheckProgressIndicator->setRange(0, 0);
    bringToFront(progressWindow, form->updateCheckIconView);
}

void QVUpdateCheck::closeUpdateCheckWindow()
{
    // A range that is not indeterminate stops the bar's animation.
    form->updateCheckProgressIndicator->setRange(0, 1);
    progressWindow->hide();
    userInitiated = false;
}

void QVUpdateCheck::openUpdateWindow()
{
    bringToFront(offerWindow, form->updateIconView);
}

void QVUpdateCheck::closeUpdateWindow()
{
    offerWindow->hide();
    userInitiated = false;
}

void QVUpdateCheck::openNoUpdatesWindow()
{
    const QVUpdateBundle &bundle = QVUpdateBundle::current();
    form->noUpdatesStatementField->setText(
        QStringLiteral("You already have the newest version of %1.").arg(bundle.name));
    form->noUpdatesMessageField->setText(
        QStringLiteral("%1 %2 (%3) is the newest version available.")
            .arg(bundle.name, bundle.shortVersion, QString::number(bundle.version)));
    bringToFront(upToDateWindow, form->noUpdatesIconView);
}

void QVUpdateCheck::openErrorWindow()
{
    const QVUpdateBundle &bundle = QVUpdateBundle::current();
    form->errorStatementField->setText(
        QStringLiteral("%1 can't access the latest update information right now.").arg(bundle.name));
    form->errorWindowMoreInfoButton->setEnabled(QVUpdateBundle::isWebPageAddress(QUrl(bundle.moreInfoURL)));
    bringToFront(failureWindow, form->errorIconView);
}

void QVUpdateCheck::cancelUpdateCheckButton()
{
    // The worker goes on, and its result is still shown.
    form->updateCheckProgressIndicator->setRange(0, 1);
    // Unlike closeUpdateCheckWindow(), this leaves userInitiated set: until the result comes, new
    // checks on demand are ignored and background results are dropped. checkForUpdates_Complete()
    // then clears the flag.
    progressWindow->hide();
}

void QVUpdateCheck::updateWindowOKButton()
{
    closeUpdateWindow();
}

void QVUpdateCheck::updateWindowMoreInfoButton()
{
    if (QVUpdateBundle::isWebPageAddress(moreInfoAddress))
        QVURLOpener::shared().openURL(moreInfoAddress);
    closeUpdateWindow();
}

void QVUpdateCheck::updateWindowSkipButton()
{
    closeUpdateWindow();
    // Closing hides the window but keeps the offered item, so it can still be read here; with none
    // set, Skip only closes.
    if (!offered)
        return;
    QVUpdateSkippedVersions::addSkippedVersion(offered->value(QStringLiteral("version")),
                                               QVUpdateItemChoice::buildNumber(*offered));
}

void QVUpdateCheck::noUpdatesWindowOKButton()
{
    upToDateWindow->hide();
    userInitiated = false;
}

void QVUpdateCheck::errorWindowOKButton()
{
    failureWindow->hide();
    userInitiated = false;
}

void QVUpdateCheck::errorWindowMoreInfoButton()
{
    failureWindow->hide();
    userInitiated = false;
    // This window opens when no feed could be read, so the program's own address is used, without
    // the item's or the feed's.
    const QUrl url(QVUpdateBundle::current().moreInfoURL, QUrl::StrictMode);
    if (QVUpdateBundle::isWebPageAddress(url))
        QVURLOpener::shared().openURL(url);
}

void QVUpdateCheck::releaseNotesLinkClicked(const QUrl &link)
{
    if (link.scheme() == QLatin1String("http") || link.scheme() == QLatin1String("https")) {
        QVURLOpener::shared().openURL(link);
        return;
    }
    // Other schemes, and relative links, whose scheme is empty, are logged and go nowhere.
    QVLog(QStringLiteral("%s:  %@"), "QVUpdateCheck::releaseNotesLinkClicked", link.toString());
}

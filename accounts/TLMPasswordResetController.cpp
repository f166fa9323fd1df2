/*
 * Asks for the response that fits a challenge, in a window with an event loop of its own, and
 * defines the password-reset statics that TLMPasswordSheetServices declares. A run stores the base
 * and date, shows the challenge they make, and waits until OKButton or cancelButton ends the loop
 * with 1 or 0. Typing, OK and the end of the run judge the text through the same validateResponse.
 * The loop pointer marks a run in progress and is set only while that run waits.
 */
#include "accounts/TLMPasswordResetController.h"

#include "accounts/TLMPasswordSheetServices.h"
#include "store/document/TLMPasswordResetScheme.h"
#include "widgets/errors/QVErrorReport.h"
#include "widgets/images/ZARNNSImageAdditions.h"

#include "ui_PasswordReset.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QUrl>

namespace {

// The QPointer turns null when the window is deleted, so the next sharedPasswordResetController
// makes a new window instead of returning a dead pointer.
QPointer<TLMPasswordResetController> &sharedWindow()
{
    static QPointer<TLMPasswordResetController> shared;
    return shared;
}

} // namespace

QString TLMPasswordSheetServices::runPasswordReset(const QString &challengeBase, int32_t challengeDate)
{
    const QString response =
        TLMPasswordResetController::sharedPasswordResetController()->runWithChallengeBaseString(
            challengeBase, challengeDate);
    // The window goes with its run: nothing of a reset stays in memory, and no window outlives the
    // documents it served.
    delete sharedWindow().data();
    return response;
}

// Builds the challenge afresh from the base and date, so the check needs no window and no run.
bool TLMPasswordSheetServices::passwordResetFits(const QString &response, const QString &challengeBase,
                                                 int32_t challengeDate)
{
    return TLMPasswordResetScheme::fits(response,
                                        TLMPasswordResetScheme::challenge(challengeBase, challengeDate));
}

bool TLMPasswordSheetServices::passwordResetAvailable()
{
    return TLMPasswordResetScheme::isAvailable();
}

TLMPasswordResetController::TLMPasswordResetController(QWidget *parent)
    : ZARNWindow(parent, Qt::Dialog), form(std::make_unique<Ui::PasswordReset>())
{
    form->setupUi(this);
    setObjectName(QStringLiteral("passwordResetWindow"));
    setWindowTitle(tr("Reset Passwords"));
    setWindowModality(Qt::ApplicationModal);
    setCancelButton(form->cancelButton);
    form->appIconImageView->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    connect(form->OKButton, &QPushButton::clicked, this, [this] { OKButton(); });
    connect(form->cancelButton, &QPushButton::clicked, this, [this] { cancelButton(); });
    connect(form->emailButton, &QPushButton::clicked, this, [this] { emailButton(); });
    connect(form->responseField, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
    setBackgroundMode(2);
}

// Defined here, where the form type is complete; unique_ptr cannot delete a type that the header
// only declares.
TLMPasswordResetController::~TLMPasswordResetController() = default;

TLMPasswordResetController *TLMPasswordResetController::sharedPasswordResetController()
{
    if (!sharedWindow())
        sharedWindow() = new TLMPasswordResetController;
    return sharedWindow();
}

QLineEdit *TLMPasswordResetController::responseField() const
{
    return form->responseField;
}
QLineEdit *TLMPasswordResetController::challengeField() const
{
    return form->challengeField;
}
QLabel *TLMPasswordResetController::statusIconImageView() const
{
    return form->statusIconImageView;
}
QPushButton *TLMPasswordResetController::okButton() const
{
    return form->OKButton;
}

void TLMPasswordResetController::setChallengeBaseString(const QString &base)
{
    challengeBaseString = base;
    form->challengeField->setText(challenge());
}

// Either setter redraws the whole challenge, so between the two calls of a run the field pairs the
// new base with the old date; the second call settles it.
void TLMPasswordResetController::setChallengeDate(int32_t date)
{
    challengeDate = date;
    form->challengeField->setText(challenge());
}

QString TLMPasswordResetController::challenge() const
{
    return TLMPasswordResetScheme::challenge(challengeBaseString, challengeDate);
}

QString TLMPasswordResetController::validateResponse(const QString &response) const
{
    return TLMPasswordResetScheme::fits(response, challenge()) ? response : QString();
}

QString TLMPasswordResetController::runWithChallengeBaseString(const QString &base, int32_t date)
{
    // A run already waiting keeps its loop and its challenge; the second call gets the empty text.
    if (loop)
        return {};
    setChallengeBaseString(base);
    setChallengeDate(date);
    form->responseField->clear();
    // Cleared by itself, since clearing an already empty response field emits no textChanged.
    form->statusIconImageView->clear();
    adjustSize();
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    form->responseField->setFocus();
    QEventLoop running;
    loop = &running;
    const int ended = running.exec();
    // The loop lives in this stack frame, so the pointer goes null before the frame ends; a later
    // click then finds nothing to exit.
    loop = nullptr;
    hide();
    const QString response = form->responseField->text().trimmed();
    form->responseField->clear();
    return ended == 1 ? validateResponse(response) : QString();
}

// A response that does not fit leaves the loop running, with the text selected so that typing
// replaces it. Only a fitting one exits with 1.
void TLMPasswordResetController::OKButton()
{
    const QString response = form->responseField->text().trimmed();
    if (validateResponse(response).isEmpty()) {
        shake();
        form->responseField->selectAll();
        return;
    }
    if (loop)
        loop->exit(1);
}

void TLMPasswordResetController::cancelButton()
{
    if (loop)
        loop->exit(0);
}

QString TLMPasswordResetController::emailLink() const
{
    const QString name = QApplication::applicationName().replace(QLatin1Char(' '), QStringLiteral("%20"));
    // The two-argument arg fills only the two lowest markers, %1 and %2, so each %20 stays as an
    // escaped space. With the name "Some App" and version 1.2 the subject is
    // Some%20App%201.2%20Password%20Reset.
    const QString subject =
        QStringLiteral("%1%20%2%20Password%20Reset").arg(name, QApplication::applicationVersion());
    return QStringLiteral("mailto:") + QStringLiteral(TALLOMIR_SUPPORT_EMAIL) + QStringLiteral("?subject=") +
           subject + QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(challenge()));
}

void TLMPasswordResetController::emailButton()
{
    std::ignore =
        QVURLOpener::shared().openURL(QUrl(emailLink())); // no mail program: the user copies the challenge
}

void TLMPasswordResetController::controlTextDidChange()
{
    if (validateResponse(form->responseField->text().trimmed()).isEmpty())
        form->statusIconImageView->clear();
    else
        form->statusIconImageView->setPixmap(
            QPixmap::fromImage(ZARNNSImageAdditions::imageNamed(QStringLiteral("succeeded")).value(0)));
}

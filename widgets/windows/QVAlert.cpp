#include "widgets/windows/QVAlert.h"

#include "foundation/diagnostics/QVSafeBeep.h"
#include "foundation/diagnostics/QVSoundPlay.h"
#include "platform/QVUserDefaults.h"
#include "ui_Alert.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/windows/ZARNWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>

#include <tuple>

namespace {

const char *const tagProperty = "QVAlertTag";

// The button that Return presses; null when there is none.
QVAlertButton *returnButtonOf(const QList<QVAlertButton *> &buttons)
{
    for (QVAlertButton *button : buttons) {
        if (button->isVisible() && button->shortcut() == QKeySequence(Qt::Key_Return))
            return button;
    }
    return nullptr;
}

} // namespace

QVAlert::QVAlert(QObject *parent) : QObject(parent) {}

QVAlert::~QVAlert()
{
    delete alertWindow.data();
}

ZARNWindow *QVAlert::window() const
{
    return alertWindow;
}

QVAlert *QVAlert::alertWithTitle(const QString &title, const QVariant &statement, const QVariant &message,
                                 const QPixmap &icon, const QStringList &buttonTitles, QObject *parent)
{
    auto *alert = new QVAlert(parent);
    if (!alert->load()) {
        delete alert;
        return nullptr;
    }
    alert->setTitle(title);
    alert->templateButton->setAttribute(Qt::WA_TranslucentBackground);
    alert->templateButton->setHidden(true);
    alert->templateButton->setEnabled(false);
    alert->templateButton->setFocusPolicy(Qt::NoFocus);
    alert->setButtonTitles(buttonTitles);
    alert->setStatement(statement.toString());
    alert->setMessage(message.toString());
    alert->setIcon(icon);
    return alert;
}

bool QVAlert::load()
{
    alertWindow = new ZARNWindow(nullptr, Qt::Dialog);
    Ui::Alert form;
    form.setupUi(alertWindow);
    iconLabel = form.iconView;
    statementLabel = form.statementField;
    messageBrowser = form.messageView;
    templateButton = form.button;
    checkbox = form.dontShowThisAgainButton;
    checkboxLabel = form.dontShowThisAgainButtonLabel;
    checkbox->setHidden(true);
    checkboxLabel->setHidden(true);
    // The box's text is the label beside it; a screen reader names the box by it.
    checkbox->setAccessibleName(checkboxLabel->text());

    // Spacings measured on the layout, in the window's own (top-down) coordinates.
    const int Wc = alertWindow->width();
    const int Hc = alertWindow->height();
    const QRect S = statementLabel->geometry();
    const QRect M = messageBrowser->geometry();
    const QRect B = templateButton->geometry();
    defaultWidth = Wc;
    topWindowEdgeToStatementSpacing = S.y();
    statementToMessageSpacing = M.y() - (S.y() + S.height());
    messageToButtonsSpacing = B.y() - (M.y() + M.height());
    sideWindowEdgeToButtonSpacing = Wc - (B.x() + B.width());
    bottomWindowEdgeToButtonSpacing = Hc - (B.y() + B.height());

    messageBrowser->document()->setDocumentMargin(0);
    messageBrowser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messageBrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messageBrowser->setContentsMargins(0, 0, 0, 0);
    messageBrowser->viewport()->setAutoFillBackground(false);
    messageBrowser->setAttribute(Qt::WA_TranslucentBackground);
    messageBrowser->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));

    alertWindow->setBackgroundMode(2);
    return true;
}

QFont QVAlert::statementFont()
{
    QFont font = QApplication::font();
    font.setPointSize(13);
    font.setBold(true);
    return font;
}

QFont QVAlert::messageFont()
{
    QFont font = QApplication::font();
    font.setPointSize(11);
    return font;
}

static QString attributedString(const QString &text, const QFont &font)
{
    return QStringLiteral("<div style=\"font-family:'%1'; font-size:%2pt;%3\">%4</div>")
        .arg(font.family())
        .arg(font.pointSize())
        .arg(font.bold() ? QStringLiteral(" font-weight:bold;") : QString())
        .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}

QString QVAlert::attributedStringWithStatement(const QString &text)
{
    return attributedString(text, statementFont());
}

QString QVAlert::attributedStringWithMessage(const QString &text)
{
    return attributedString(text, messageFont());
}

void QVAlert::setTitle(const QString &title)
{
    alertWindow->setWindowTitle(title.isNull() ? QStringLiteral("") : title);
}

QString QVAlert::title() const
{
    return alertWindow->windowTitle();
}

void QVAlert::setStatement(const QString &statement)
{
    statementLabel->setFont(statementFont());
    statementLabel->setText(statement.isNull() ? QStringLiteral("") : statement);
    const int width = statementLabel->width();
    statementLabel->resize(width, std::max(statementLabel->heightForWidth(width), 1));
}

QString QVAlert::statement() const
{
    return statementLabel->text();
}

void QVAlert::setMessage(const QString &message)
{
    const int W = messageBrowser->width();
    messageBrowser->resize(W, 100);
    // Text without a font of its own is in the message font.
    messageBrowser->document()->setDefaultFont(messageFont());
    if (Qt::mightBeRichText(message))
        messageBrowser->setHtml(message);
    else
        messageBrowser->setPlainText(message);
    messageBrowser->document()->setTextWidth(W);
    const int h = int(messageBrowser->document()->size().height());
    messageBrowser->resize(W, h);
}

QString QVAlert::message() const
{
    return messageBrowser->toPlainText();
}

QPixmap QVAlert::defaultIcon(const QSize &size)
{
    QPixmap image = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size);
    image = image.scaled(size);
    const QIcon applicationIcon = QApplication::windowIcon();
    if (!applicationIcon.isNull()) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(1.0);
        const QRect quarter(size.width() / 2, size.height() / 2, size.width() / 2, size.height() / 2);
        painter.drawPixmap(quarter, applicationIcon.pixmap(quarter.size()));
    }
    return image;
}

void QVAlert::setIcon(const QPixmap &icon)
{
    iconGiven = !icon.isNull();
    iconImage = iconGiven ? icon : defaultIcon(iconLabel->size());
    iconLabel->setPixmap(iconImage.scaled(iconLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QPixmap QVAlert::icon() const
{
    return iconImage;
}

qint64 QVAlert::tagOf(const QVAlertButton *button)
{
    return button->property(tagProperty).toLongLong();
}

void QVAlert::setButtonTitles(const QStringList &buttonTitles)
{
    while (!buttonList.isEmpty())
        delete buttonList.takeLast();
    // A missing title makes no button, so that the tags count only the buttons shown.
    QStringList titles;
    for (const QString &title : buttonTitles) {
        if (!title.isEmpty())
            titles.append(title);
    }
    if (titles.isEmpty())
        titles = QStringList{tr("OK")};
    for (qsizetype i = 0; i < titles.size(); ++i) {
        auto *button = new QVAlertButton(alertWindow);
        // A copy of the template's look and key equivalent.
        button->setFont(templateButton->font());
        button->setGeometry(templateButton->geometry());
        button->setShortcut(templateButton->shortcut());
        button->setAutoDefault(false);
        button->setEnabled(true);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setProperty(tagProperty, qint64(i));
        connect(button, &QPushButton::clicked, this, [this, button] { this->button(button); });
        buttonList.append(button);
        button->setText(titles.at(i));
        button->sizeToFit();
        button->resize(button->width() + 14, button->height());
        button->setAlert(this);
        connect(button, &QVAlertButton::countdownDidTick, this, &QVAlert::layoutSubviews);
        button->show();
    }
    layoutSubviews();
}

void QVAlert::setTitle(const QString &title, qsizetype index)
{
    if (index < 0 || index >= buttonList.size())
        return;
    QVAlertButton *button = buttonList.at(index);
    const int R = button->x() + button->width();
    const int y = button->y();
    button->setEnabled(!title.isEmpty());
    button->setHidden(title.isEmpty());
    button->setText(title);
    button->sizeToFit();
    button->move(R - button->width(), y);
    for (qsizetype i = index + 1; i < buttonList.size(); ++i) {
        const QVAlertButton *previous = buttonList.at(i - 1);
        QVAlertButton *next = buttonList.at(i);
        next->move(previous->x() - next->width(), y);
    }
}

QVAlertButton *QVAlert::buttonAtIndex(qsizetype index) const
{
    return index >= 0 && index < buttonList.size() ? buttonList.at(index) : nullptr;
}

void QVAlert::setDontShowThisAgainMessage(const QString &message)
{
    checkboxLabel->setText(message);
    checkbox->setAccessibleName(message);
    checkboxLabel->resize(checkboxLabel->sizeHint().width(), checkboxLabel->height());
    checkbox->resize(checkboxLabel->x() + checkboxLabel->width() - checkbox->x(), checkbox->height());
}

void QVAlert::showDontShowThisAgainButton()
{
    checkbox->setHidden(false);
    checkboxLabel->setHidden(false);
    layoutSubviews();
}

void QVAlert::hideDontShowThisAgainButton()
{
    checkbox->setHidden(true);
    checkboxLabel->setHidden(true);
    layoutSubviews();
}

QString QVAlert::dontShowThisAgainPreferencesIdentifier() const
{
    const std::lock_guard lock(identifierLock);
    return dontShowIdentifier;
}

void QVAlert::setDontShowThisAgainPreferencesIdentifier(const QString &identifier)
{
    const std::lock_guard lock(identifierLock);
    dontShowIdentifier = identifier;
}

void QVAlert::layoutSubviews()
{
    const QRect S = statementLabel->geometry();
    const QRect M = messageBrowser->geometry();
    const int firstButtonHeight =
        buttonList.isEmpty() ? templateButton->height() : buttonList.first()->height();
    const int currentWidth = alertWindow->width();

    const QString identifier = dontShowThisAgainPreferencesIdentifier();
    if (!identifier.isEmpty() && !QVUserDefaults::boolForKey(identifier)) {
        checkbox->setHidden(false);
        checkboxLabel->setHidden(false);
    }

    int width = defaultWidth;
    if (!checkbox->isHidden()) {
        const int r = checkbox->x() + checkbox->width() + 12;
        const int leftmost = buttonList.isEmpty() ? r : buttonList.last()->x();
        width = r > leftmost ? r - leftmost + defaultWidth : currentWidth;
    }
    // The window is at least wide enough for its buttons, with the side spacing on both sides.
    int buttonsWidth = 0;
    for (const QVAlertButton *button : std::as_const(buttonList))
        buttonsWidth += button->width();
    width = std::max(width, buttonsWidth + 2 * sideWindowEdgeToButtonSpacing);

    if (!alertWindow->isVisible()) {
        const int contentHeight = S.height() + M.height() + firstButtonHeight +
                                  bottomWindowEdgeToButtonSpacing + messageToButtonsSpacing +
                                  statementToMessageSpacing + topWindowEdgeToStatementSpacing;
        alertWindow->resize(width, contentHeight);
    }
    placeSubviews();
}

void QVAlert::placeSubviews()
{
    const int Wc = alertWindow->width();
    const int Hc = alertWindow->height();
    int x = Wc - sideWindowEdgeToButtonSpacing;
    const int firstButtonHeight =
        buttonList.isEmpty() ? templateButton->height() : buttonList.first()->height();
    const int buttonsTop = Hc - bottomWindowEdgeToButtonSpacing - firstButtonHeight;
    for (QVAlertButton *button : std::as_const(buttonList)) {
        x -= button->width();
        button->move(x, buttonsTop);
    }
    const QRect M = messageBrowser->geometry();
    messageBrowser->move(M.x(), buttonsTop - messageToButtonsSpacing - M.height());
    const QRect S = statementLabel->geometry();
    statementLabel->move(S.x(), messageBrowser->y() - statementToMessageSpacing - S.height());
    // Icon top and statement top are level.
    iconLabel->move(iconLabel->x(), statementLabel->y());
    // The checkbox and its label keep their distance from the bottom edge.
    const int checkboxBottom = Hc - bottomWindowEdgeToButtonSpacing - firstButtonHeight / 2;
    checkbox->move(checkbox->x(), checkboxBottom - checkbox->height() / 2);
    checkboxLabel->move(checkboxLabel->x(), checkboxBottom - checkboxLabel->height() / 2);
}

void QVAlert::playSound(const QVariant &path)
{
    if (path.isValid())
        std::ignore = QVSoundPlay(path); // a path that is not a string plays nothing; the run goes on
    else
        QVSafeBeep();
}

void QVAlert::button(QVAlertButton *sender)
{
    const qint64 code = tagOf(sender);
    if (alertDelegate) {
        if (const std::optional<bool> stop = alertDelegate->alertShouldStopWithCode(this, code);
            stop == false)
            return;
    }
    if (running)
        stopCode = code;
}

qint64 QVAlert::runLoop()
{
    stopCode = continueCode;
    running = true;
    alertWindow->activateWindow();
    // The keyboard starts on the button that Return presses, so that Tab goes on from there.
    if (QVAlertButton *button = returnButtonOf(buttonList))
        alertWindow->makeFirstResponder(button);
    else
        alertWindow->makeFirstResponder(alertWindow);
    qint64 code = continueCode;
    const QPointer<QVAlert> guard(this);
    // The loop waits for events rather than sleeping between them, so that a key, a click or a
    // screen reader's question is answered at once; the timer wakes it at the polling interval
    // for the delegate, which may end the run without any event.
    QTimer poll;
    poll.start(pollSleepMilliseconds);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (!guard)
            return continueCode;
        code = stopCode;
        if (alertDelegate && alertDelegate->alertShouldContinueRunning(this) == false)
            break;
        if (code != continueCode)
            break;
    }
    running = false;
    return code;
}

qint64 QVAlert::runModalWithAlertSoundPath(const QVariant &path)
{
    layoutSubviews();
    if (title().isEmpty()) {
        alertWindow->resize(alertWindow->width(), alertWindow->height() - 15);
        placeSubviews();
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = alertWindow->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        alertWindow->move(frame.topLeft());
    }
    playSound(path);
    alertWindow->setWindowModality(Qt::ApplicationModal);
    alertWindow->show();
    const qint64 code = runLoop();
    alertWindow->hide();
    alertWindow->setWindowModality(Qt::NonModal);
    if (alertDelegate)
        alertDelegate->alertDidStopWithCode(this, code);
    return code;
}

qint64 QVAlert::runAsSheetForWindow(ZARNWindow *documentWindow, const QVariant &path)
{
    playSound(path);
    layoutSubviews();
    alertWindow->resize(alertWindow->width(), alertWindow->height() + 5);
    placeSubviews();
    ZARNApplication *application = ZARNApplication::sharedApplication();
    if (application && documentWindow) {
        application->beginSheet(alertWindow, documentWindow);
    } else {
        alertWindow->setWindowModality(Qt::ApplicationModal);
        alertWindow->show();
    }
    const qint64 code = runLoop();
    if (application && documentWindow)
        application->endSheet(alertWindow);
    alertWindow->hide();
    if (alertDelegate)
        alertDelegate->alertDidStopWithCode(this, code);
    return code;
}

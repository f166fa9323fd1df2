#include "app/TLMLaunchWindow.h"

#include "foundation/diagnostics/QVFormat.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int iconSize = 128;

QPushButton *addButton(QBoxLayout *layout, const QString &title, bool enabled)
{
    QPushButton *button = new QPushButton(title);
    button->setEnabled(enabled);
    button->setMinimumWidth(120);
    layout->addWidget(button);
    return button;
}

} // namespace

TLMLaunchWindow::TLMLaunchWindow(Actions launchActions, QWidget *parent)
    : ZARNWindow(parent, Qt::Window), actions(std::move(launchActions))
{
    setObjectName(QStringLiteral("launchWindow"));
    setWindowTitle(QStringLiteral("Tallomir"));

    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 30, 40, 24);
    layout->setSpacing(10);

    QLabel *icon = new QLabel;
    icon->setPixmap(QApplication::windowIcon().pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    QLabel *name = new QLabel(QStringLiteral("Tallomir"));
    QFont nameFont = name->font();
    nameFont.setPointSize(nameFont.pointSize() * 2);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);

    launchWindow_Version_Field = new QLabel(versionText());
    launchWindow_Version_Field->setAlignment(Qt::AlignCenter);
    layout->addWidget(launchWindow_Version_Field);
    layout->addSpacing(16);

    QHBoxLayout *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    newAccountsFileButton = addButton(buttons, tr("New…"), bool(actions.newAccountsFile));
    openAccountsFileButton = addButton(buttons, tr("Open…"), bool(actions.openAccountsFile));
    quitApplicationButton = addButton(buttons, tr("Quit"), bool(actions.quit));
    layout->addLayout(buttons);

    connect(newAccountsFileButton, &QPushButton::clicked, this,
            &TLMLaunchWindow::launchWindow_NewAccountsFile_Button);
    connect(openAccountsFileButton, &QPushButton::clicked, this,
            &TLMLaunchWindow::launchWindow_OpenAccountsFile_Button);
    connect(quitApplicationButton, &QPushButton::clicked, this, &TLMLaunchWindow::launchWindow_Quit_Button);
}

TLMLaunchWindow::~TLMLaunchWindow() = default;

QString TLMLaunchWindow::versionText() const
{
    return QVFormat(tr("Version %@ (%@)"), QStringLiteral(TALLOMIR_VERSION),
                    QStringLiteral(TALLOMIR_BUNDLE_VERSION));
}

void TLMLaunchWindow::launchWindow_Open()
{
    if (actions.documentIsOpen && actions.documentIsOpen())
        return;
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        setGeometry(frame);
    }
    show();
    raise();
    activateWindow();
    newAccountsFileButton->setFocus();
}

void TLMLaunchWindow::launchWindow_Close()
{
    hide();
}

void TLMLaunchWindow::runAfterClick(const std::function<void()> &action, bool closesWhenOpened)
{
    if (!action)
        return;
    // After the click, so that what the action shows (panels, alerts) does not run inside it.
    const QPointer<TLMLaunchWindow> self(this);
    QTimer::singleShot(0, this, [self, action, closesWhenOpened] {
        action();
        if (self && closesWhenOpened && self->actions.documentIsOpen && self->actions.documentIsOpen())
            self->launchWindow_Close();
    });
}

void TLMLaunchWindow::launchWindow_NewAccountsFile_Button()
{
    runAfterClick(actions.newAccountsFile, true);
}

void TLMLaunchWindow::launchWindow_OpenAccountsFile_Button()
{
    runAfterClick(actions.openAccountsFile, true);
}

void TLMLaunchWindow::launchWindow_Quit_Button()
{
    const QPointer<TLMLaunchWindow> self(this);
    runAfterClick(
        [self, quit = actions.quit] {
            if (self)
                self->launchWindow_Close();
            quit();
        },
        false);
}

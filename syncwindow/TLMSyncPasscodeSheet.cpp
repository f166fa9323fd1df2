/*
 * Asks for a peer's five-digit passcode in a window-modal sheet and returns it to the caller. A
 * run shows the sheet and turns the event loop itself until the response leaves its waiting value.
 * The buttons, Return in the field, a rejected dialog and callers outside all end it through the
 * same function, which records their response. That response is the state the run shares with
 * whatever ends it, so it must be reset before each wait.
 */
#include "syncwindow/TLMSyncPasscodeSheet.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TLMSyncPasscodeSheet::TLMSyncPasscodeSheet(QWidget *parent)
    : QDialog(parent, Qt::Sheet), m_titleField(new QLabel(this)), m_messageField(new QLabel(this)),
      m_passcodeField(new QLineEdit(this)), m_syncButton(new QPushButton(tr("Sync"), this)),
      m_cancelButton(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("confirmWindow"));
    setAccessibleName(tr("Passcode"));
    setWindowModality(Qt::WindowModal);
    m_titleField->setObjectName(QStringLiteral("confirmWindow_TitleField"));
    m_messageField->setObjectName(QStringLiteral("confirmWindow_MessageField"));
    m_passcodeField->setObjectName(QStringLiteral("confirmWindow_PasscodeField"));
    m_syncButton->setObjectName(QStringLiteral("confirmWindow_SyncButton"));
    m_cancelButton->setObjectName(QStringLiteral("confirmWindow_CancelButton"));
    m_passcodeField->setAccessibleName(tr("Passcode"));
    m_syncButton->setAccessibleName(tr("Sync"));
    m_cancelButton->setAccessibleName(tr("Cancel"));
    QFont titleFont = m_titleField->font();
    titleFont.setBold(true);
    m_titleField->setFont(titleFont);
    m_titleField->setWordWrap(true);
    m_messageField->setWordWrap(true);
    m_passcodeField->setMaxLength(5);
    // The validator has to let shorter texts through while the user types, so it accepts 0 to 5
    // digits; the full length is checked separately for the Sync button.
    m_passcodeField->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_passcodeField));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_syncButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titleField);
    layout->addWidget(m_messageField);
    layout->addWidget(m_passcodeField);
    layout->addLayout(buttons);
    m_syncButton->setDefault(true);

    connect(m_passcodeField, &QLineEdit::textChanged, this, [this] { syncInterface(); });
    // A text of "12" satisfies the validator, so Return is reported for it too; the button's state
    // is what holds such a passcode back.
    connect(m_passcodeField, &QLineEdit::returnPressed, this, [this] {
        if (m_syncButton->isEnabled())
            finish(syncResponse);
    });
    connect(m_syncButton, &QPushButton::clicked, this, [this] { finish(syncResponse); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { finish(cancelResponse); });
    // Escape rejects the dialog without a button; unless that is recorded as a response, the run
    // would keep waiting behind a hidden sheet.
    connect(this, &QDialog::rejected, this, [this] { finish(cancelResponse); });
}

bool TLMSyncPasscodeSheet::isPasscode(const QString &text)
{
    // The anchors take in the whole text, so "12345" matches while "1234" and "12345" followed by
    // a newline do not.
    static const QRegularExpression passcode(QStringLiteral("\\A[0-9]{5}\\z"));
    return passcode.match(text).hasMatch();
}

void TLMSyncPasscodeSheet::syncInterface()
{
    m_syncButton->setEnabled(isPasscode(m_passcodeField->text()));
}

void TLMSyncPasscodeSheet::finish(int response)
{
    // The first response wins: once Sync has set 1, a later cancel changes nothing, and outside a
    // run the call has no effect.
    if (m_response == waitingResponse)
        m_response = response;
}

std::optional<QString> TLMSyncPasscodeSheet::run(const QString &peerName)
{
    m_titleField->setText(tr("This is your first sync with the current Accounts on %1.").arg(peerName));
    m_messageField->setText(tr("Find the 5-digit passcode at the bottom left of the Sync window on %1.  "
                               "Enter the passcode below to begin syncing.")
                                .arg(peerName));
    m_passcodeField->clear();
    // Clearing a field that is already empty emits no change, so the button is brought up to date
    // directly.
    syncInterface();
    m_response = waitingResponse;
    show();
    raise();
    m_passcodeField->setFocus();
    // The sheet may be deleted while events are processed, so the guard is tested before each
    // access to its members.
    QPointer<TLMSyncPasscodeSheet> alive(this);
    while (alive && m_response == waitingResponse)
        QEventLoop().processEvents(QEventLoop::WaitForMoreEvents);
    if (!alive)
        return std::nullopt;
    hide();
    if (m_response != syncResponse)
        return std::nullopt;
    return m_passcodeField->text();
}

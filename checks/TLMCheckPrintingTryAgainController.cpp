/*
 * Asks for the first bad check number in an application-modal dialog. Each change of the text goes
 * through sync, which enables the confirming button only while typedNumber accepts the text.
 * setPrintedRange must come before run, since the range is empty until then.
 */
#include "checks/TLMCheckPrintingTryAgainController.h"

#include "checks/TLMCheckPrintWriteBack.h"

#include "ui_CheckPrintingTryAgain.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TLMCheckPrintingTryAgainController::TLMCheckPrintingTryAgainController()
{
    m_window = new QDialog;
    Ui::CheckPrintingTryAgain form;
    form.setupUi(m_window);
    m_window->setWindowModality(Qt::ApplicationModal);
    m_field = form.firstCheckNumberField;
    m_range = form.rangeLabel;
    m_confirm = form.tryAgainButton;
    connect(m_field, &QLineEdit::textChanged, this, [this] { sync(); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { button(true); });
    connect(form.cancelButton, &QPushButton::clicked, this, [this] { button(false); });
}

TLMCheckPrintingTryAgainController::~TLMCheckPrintingTryAgainController()
{
    delete m_window;
}

void TLMCheckPrintingTryAgainController::setPrintedRange(int32_t firstNumber, qsizetype count)
{
    m_firstNumber = firstNumber;
    m_count = count;
    // Both ends are included: 1001 with five checks shows 1001 to 1005.
    m_range->setText(tr("From %1 to %2").arg(firstNumber).arg(int64_t(firstNumber) + count - 1));
    sync();
}

std::optional<int64_t> TLMCheckPrintingTryAgainController::typedNumber() const
{
    bool whole = false;
    const qint64 number = m_field->text().trimmed().toLongLong(&whole);
    // Text that is empty, not a whole number or too large for 64 bits clears `whole` and gives
    // none.
    if (!whole || !TLMCheckPrintWriteBack::isReprintStart(number, m_firstNumber, m_count))
        return std::nullopt;
    return number;
}

void TLMCheckPrintingTryAgainController::sync()
{
    m_confirm->setEnabled(typedNumber().has_value());
}

std::optional<int64_t> TLMCheckPrintingTryAgainController::run()
{
    m_field->clear();
    sync();
    m_field->setFocus();
    const int code = m_window->exec();
    m_window->hide();
    return code == 1 ? typedNumber() : std::nullopt;
}

void TLMCheckPrintingTryAgainController::button(bool confirmed)
{
    // Tested here too because button is public; a refused number leaves the dialog open.
    if (confirmed && !typedNumber())
        return;
    m_window->done(confirmed ? 1 : 0);
}

/*
 * Runs an application-modal window that asks for one address as text. The button slots end the
 * dialog's event loop with code 1 or 0, and runModal turns that code into the text or into
 * nothing. One dialog serves repeated runs, so each run first clears the text and works out again
 * whether the import button can be used.
 */
#include "checks/addresses/TLMNewCheckAddressController.h"

#include "checks/addresses/TLMContactsPickerServices.h"
#include "widgets/text/QVTextView.h"

#include "ui_NewCheckAddress.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>

TLMNewCheckAddressController &TLMNewCheckAddressController::sharedNewCheckAddressController()
{
    // The window is deleted at aboutToQuit, while the application object still exists. The
    // QPointer then reads null instead of dangling.
    static QPointer<TLMNewCheckAddressController> shared;
    if (!shared) {
        shared = new TLMNewCheckAddressController;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete shared.data(); });
    }
    return *shared;
}

TLMNewCheckAddressController::TLMNewCheckAddressController()
{
    dialog = new QDialog;
    Ui::NewCheckAddress form;
    form.setupUi(dialog);
    dialog->setWindowModality(Qt::ApplicationModal);
    textView = form.addressTextView;
    okButton = form.OKButton;
    import = form.importButton;
    textView->setFont(QApplication::font());
    textView->setPlaceholderString(tr("Street\nCity, State  ZIP"));
    connect(okButton, &QPushButton::clicked, this, &TLMNewCheckAddressController::OKButton);
    connect(form.cancelButton, &QPushButton::clicked, this, &TLMNewCheckAddressController::cancelButton);
    connect(import, &QPushButton::clicked, this, &TLMNewCheckAddressController::importButton);
}

TLMNewCheckAddressController::~TLMNewCheckAddressController()
{
    delete dialog;
}

std::optional<QString> TLMNewCheckAddressController::runModal()
{
    textView->clear();
    // The contacts come later on some systems: without a picker the command cannot be used.
    import->setEnabled(TLMSharedContactsPicker() != nullptr);
    textView->setFocus();
    const int code = dialog->exec();
    dialog->hide();
    // Code 0 comes from Cancel and also from Escape or closing the window, which QDialog treats as
    // a rejection.
    if (code == 0)
        return std::nullopt;
    return textView->toPlainText();
}

void TLMNewCheckAddressController::OKButton()
{
    // Only a wholly empty text keeps the window open; a single space or newline is accepted.
    if (!textView->toPlainText().isEmpty())
        dialog->done(1);
}

void TLMNewCheckAddressController::cancelButton()
{
    dialog->done(0);
}

void TLMNewCheckAddressController::importButton()
{
    TLMContactsPickerServices *picker = TLMSharedContactsPicker();
    if (!picker)
        return;
    const std::optional<TLMPickedContact> contact = picker->runModal();
    if (TLMContactHasAddress(contact))
        textView->setPlainText(contact->displayAddress);
}

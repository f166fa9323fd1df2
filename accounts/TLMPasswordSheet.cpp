/*
 * Builds a password prompt from one of two generated layouts and defines the factories that hand
 * it out as a TLMPasswordSheetServices. The constructor copies the chosen layout's widgets into
 * one common set of pointers, so the methods after it work without knowing the kind. A caller
 * populates the sheet, reads the password, and on a wrong one calls refusePassword, which leaves
 * the sheet ready for another try.
 */
#include "accounts/TLMPasswordSheet.h"

#include "ui_AccountAuthenticationSheet.h"
#include "ui_AuthenticationSheet.h"

#include <QPixmap>

std::unique_ptr<TLMPasswordSheetServices> TLMPasswordSheetServices::makeAuthenticationSheet()
{
    // The sheet gets no parent widget, so the returned unique_ptr is its only owner.
    return std::make_unique<TLMPasswordSheet>(TLMPasswordSheet::Kind::document);
}

std::unique_ptr<TLMPasswordSheetServices> TLMPasswordSheetServices::makeAccountAuthenticationSheet()
{
    return std::make_unique<TLMPasswordSheet>(TLMPasswordSheet::Kind::account);
}

QString TLMPasswordSheetServices::incorrectPasswordMessage()
{
    // Borrows the sheet's tr because the services class is no QObject; translations of this text
    // belong to the TLMPasswordSheet context.
    return TLMPasswordSheet::tr("The entered password is incorrect.");
}

TLMPasswordSheet::TLMPasswordSheet(Kind kind, QWidget *parent) : ZARNWindow(parent, Qt::Dialog)
{
    if (kind == Kind::document) {
        documentForm = std::make_unique<Ui::AuthenticationSheet>();
        documentForm->setupUi(this);
        setObjectName(QStringLiteral("authenticationSheet"));
        passwordField_ = documentForm->authenticationSheet_Password_Field;
        alertField_ = documentForm->authenticationSheet_Alert_Field;
        titleField_ = documentForm->authenticationSheet_Title_Field;
        iconView_ = documentForm->authenticationSheet_Icon_View;
        okButton_ = documentForm->authenticationSheet_OK_Button;
        cancelButton_ = documentForm->authenticationSheet_Cancel_Button;
        resetButton_ = documentForm->authenticationSheet_Reset_Button;
    } else {
        accountForm = std::make_unique<Ui::AccountAuthenticationSheet>();
        accountForm->setupUi(this);
        setObjectName(QStringLiteral("accountAuthenticationSheet"));
        passwordField_ = accountForm->accountAuthenticationSheet_Password_Field;
        alertField_ = accountForm->accountAuthenticationSheet_PasswordAlert_Field;
        titleField_ = accountForm->accountAuthenticationSheet_Title_Field;
        iconView_ = accountForm->accountAuthenticationSheet_Icon_View;
        okButton_ = accountForm->accountAuthenticationSheet_OK_Button;
        cancelButton_ = accountForm->accountAuthenticationSheet_Cancel_Button;
        resetButton_ = accountForm->accountAuthenticationSheet_Reset_Button;
    }
    setWindowTitle(tr("Password"));
    setCancelButton(cancelButton_);
    passwordField_->setEchoMode(QLineEdit::Password);
    // Typing again takes the last refusal away.
    connect(passwordField_, &QLineEdit::textEdited, alertField_, &QLabel::clear);
    setBackgroundMode(2);
}

TLMPasswordSheet::~TLMPasswordSheet() = default;

void TLMPasswordSheet::populate(const QImage &icon, const QString &title)
{
    iconView_->setPixmap(QPixmap::fromImage(icon));
    // A null title keeps the one already shown, from the layout or an earlier populate; an empty
    // but non-null title blanks it.
    if (!title.isNull())
        titleField_->setText(title);
    passwordField_->clear();
    // Needed besides clearing the password, because textEdited reports only the user's edits and
    // not clear().
    alertField_->clear();
    okButton_->setEnabled(true);
}

QString TLMPasswordSheet::password() const
{
    // An empty field is the empty text the user gave, which opens what has no password.
    const QString typed = passwordField_->text();
    return typed.isNull() ? QStringLiteral("") : typed;
}

void TLMPasswordSheet::refusePassword()
{
    alertField_->setText(incorrectPasswordMessage());
    // Selecting is not editing, so the alert stays until the user types over the refused text.
    passwordField_->selectAll();
    shake();
}

void TLMPasswordSheet::setResetAvailable(bool available)
{
    resetButton_->setVisible(available);
}

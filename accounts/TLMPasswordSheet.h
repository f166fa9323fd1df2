// The two password sheets, one class over their two layouts: an icon, a title, a secure password
// field, an alert line that typing empties, Reset Passwords..., Cancel and OK.
#pragma once

#include "accounts/TLMPasswordSheetServices.h"
#include "widgets/windows/ZARNWindow.h"

#include <memory>

namespace Ui {
class AuthenticationSheet;
class AccountAuthenticationSheet;
} // namespace Ui

// ZARNWindow stands first among the bases because moc expects the QObject side there; the services
// interface follows as a plain abstract class.
class TLMPasswordSheet : public ZARNWindow, public TLMPasswordSheetServices
{
    Q_OBJECT
public:
    enum class Kind { document, account };
    explicit TLMPasswordSheet(Kind kind, QWidget *parent = nullptr);
    ~TLMPasswordSheet() override;

    // The sheet is its own window. The cast is needed because the interface asks for a changeable
    // window from a const method; ownership does not pass to the caller.
    ZARNWindow *sheet() const override { return const_cast<TLMPasswordSheet *>(this); }
    void populate(const QImage &icon, const QString &title) override;
    QString password() const override;
    void refusePassword() override;
    void setResetAvailable(bool available) override;

    QLineEdit *passwordField() const override { return passwordField_; }
    QLabel *alertField() const override { return alertField_; }
    QLabel *titleField() const override { return titleField_; }
    QLabel *iconView() const override { return iconView_; }
    QPushButton *okButton() const override { return okButton_; }
    QPushButton *cancelButton() const override { return cancelButton_; }
    QPushButton *resetButton() const override { return resetButton_; }

private:
    // The constructor fills exactly one of the two forms, by kind; the other stays null.
    std::unique_ptr<Ui::AuthenticationSheet> documentForm;
    std::unique_ptr<Ui::AccountAuthenticationSheet> accountForm;
    // Borrowed from the form in use: the widgets belong to the window and are deleted with it, so
    // these are not to be deleted here.
    QLineEdit *passwordField_ = nullptr;
    QLabel *alertField_ = nullptr;
    QLabel *titleField_ = nullptr;
    QLabel *iconView_ = nullptr;
    QPushButton *okButton_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    QPushButton *resetButton_ = nullptr;
};

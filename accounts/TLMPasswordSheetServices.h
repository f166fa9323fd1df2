// What the document window asks of its two password sheets: the document's, which shows nothing of
// the document until its password is typed, and an account's, which unlocks one account. The
// window decides what a typed password does; a sheet shows its icon and title, hands back the text
// and says when a password was wrong.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class ZARNWindow;

class TLMPasswordSheetServices
{
public:
    // The document's password sheet (layout "AuthenticationSheet") and an account's (layout
    // "AccountAuthenticationSheet").
    static std::unique_ptr<TLMPasswordSheetServices> makeAuthenticationSheet();
    static std::unique_ptr<TLMPasswordSheetServices> makeAccountAuthenticationSheet();
    virtual ~TLMPasswordSheetServices() = default;

    // The text the wrong password is answered with, in the alert field.
    static QString incorrectPasswordMessage();

    // The reset of forgotten passwords, offered only where a response can be checked: the reset
    // window runs with the challenge of the document and the day, and answers the fitting response
    // typed, or the empty text after Cancel.
    static bool passwordResetAvailable();
    static QString runPasswordReset(const QString &challengeBase, int32_t challengeDate);
    static bool passwordResetFits(const QString &response, const QString &challengeBase,
                                  int32_t challengeDate);

    virtual ZARNWindow *sheet() const = 0;
    // Shows `icon` and, when given, `title`; empties the password and alert fields and enables OK.
    virtual void populate(const QImage &icon, const QString &title) = 0;
    virtual QString password() const = 0;
    // A wrong password: the alert field says so, the typed text is selected and the sheet shakes.
    virtual void refusePassword() = 0;
    // Shows or hides the reset button (hidden while no reset can be checked).
    virtual void setResetAvailable(bool available) = 0;

    virtual QLineEdit *passwordField() const = 0;
    virtual QLabel *alertField() const = 0;
    virtual QLabel *titleField() const = 0;
    virtual QLabel *iconView() const = 0;
    virtual QPushButton *okButton() const = 0;
    virtual QPushButton *cancelButton() const = 0;
    virtual QPushButton *resetButton() const = 0;
};

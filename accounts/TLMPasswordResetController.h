// The reset window of forgotten passwords (layout "PasswordReset"): it shows the challenge of a
// document and a day, prepares a message to support with it, and takes the response support sends
// back. It runs application-modal and answers the response only when it fits the challenge.
#pragma once

#include "widgets/windows/ZARNWindow.h"

#include <QString>

#include <cstdint>
#include <memory>

class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class PasswordReset;
}

class TLMPasswordResetController : public ZARNWindow
{
    Q_OBJECT
public:
    explicit TLMPasswordResetController(QWidget *parent = nullptr);
    ~TLMPasswordResetController() override;

    // The one reset window, made on first use; a run through TLMPasswordSheetServices lets it go.
    static TLMPasswordResetController *sharedPasswordResetController();

    void setChallengeBaseString(const QString &base);
    void setChallengeDate(int32_t date);
    QString challenge() const;
    // Runs the window until OK with a fitting response (answered, trimmed) or Cancel (the empty
    // text).
    QString runWithChallengeBaseString(const QString &base, int32_t date);
    bool isRunning() const { return loop != nullptr; }
    // The text itself when it fits the current challenge once trimmed; otherwise the empty text.
    QString validateResponse(const QString &response) const;
    // The mail to support: the application's name and version with "Password Reset" as subject,
    // the challenge as body.
    QString emailLink() const;

    void OKButton();
    void cancelButton();
    void emailButton();
    void controlTextDidChange();

    QLineEdit *responseField() const;
    QLineEdit *challengeField() const;
    QLabel *statusIconImageView() const;
    QPushButton *okButton() const;

private:
    std::unique_ptr<Ui::PasswordReset> form;
    QString challengeBaseString;
    int32_t challengeDate = 0;
    QEventLoop *loop = nullptr;
};

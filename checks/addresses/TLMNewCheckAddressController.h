// The new-address window: the user types one new address for a check's payee, or takes it from a
// contact. It runs modal to the whole program and answers the text, or nothing when cancelled;
// OK is refused while the text is empty.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QDialog;
class QPushButton;
class QVTextView;
class TLMAccountsDocument;

class TLMNewCheckAddressController : public QObject
{
    Q_OBJECT
public:
    static TLMNewCheckAddressController &sharedNewCheckAddressController();
    TLMNewCheckAddressController();
    ~TLMNewCheckAddressController() override;

    // Not owned; the window itself does not use it.
    void setDocument(TLMAccountsDocument *document) { accountsDocument = document; }
    TLMAccountsDocument *document() const { return accountsDocument; }

    // Starts with an empty text; the typed text after OK, nothing after Cancel.
    std::optional<QString> runModal();
    void OKButton();
    void cancelButton();
    // The chosen contact's address replaces the text; a contact without one leaves it.
    void importButton();

    QDialog *window() const { return dialog; }
    QVTextView *addressTextView() const { return textView; }
    QPushButton *importButtonControl() const { return import; }

private:
    QDialog *dialog = nullptr;
    QVTextView *textView = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *import = nullptr;
    TLMAccountsDocument *accountsDocument = nullptr;
};

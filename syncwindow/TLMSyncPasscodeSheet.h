// The sheet of a first sync with another machine's document: it asks for the five-digit passcode
// that the other machine's Sync window shows. Its Sync button is enabled once five digits are
// typed; the other machine checks them when the sync connects.
#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class TLMSyncPasscodeSheet : public QDialog
{
    Q_OBJECT
public:
    // The response while the sheet waits, and of a sheet closed because its peer went away.
    static constexpr int waitingResponse = -1002;
    static constexpr int peerGoneResponse = 0;
    static constexpr int syncResponse = 1;
    static constexpr int cancelResponse = 2;

    explicit TLMSyncPasscodeSheet(QWidget *parent);

    // Shows the sheet on its window and turns the event loop until a button or `close` ends it:
    // the typed passcode after Sync, nothing otherwise.
    std::optional<QString> run(const QString &peerName);
    // Ends a waiting run with the response.
    void finish(int response);
    [[nodiscard]] bool isWaiting() const { return m_response == waitingResponse; }
    // Five digits, nothing else.
    [[nodiscard]] static bool isPasscode(const QString &text);

private:
    void syncInterface();

    QLabel *m_titleField;
    QLabel *m_messageField;
    QLineEdit *m_passcodeField;
    QPushButton *m_syncButton;
    QPushButton *m_cancelButton;
    int m_response = cancelResponse;
};

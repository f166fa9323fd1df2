// The question after a sheet of checks came out wrong: from which check on must it be printed
// again. Only a number that was printed is taken; the confirming button stays off otherwise.
#pragma once

#include <QObject>

#include <cstdint>
#include <optional>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

class TLMCheckPrintingTryAgainController : public QObject
{
    Q_OBJECT

public:
    TLMCheckPrintingTryAgainController();
    ~TLMCheckPrintingTryAgainController() override;

    // The checks printed were numbered `firstNumber` onwards, `count` of them.
    void setPrintedRange(int32_t firstNumber, qsizetype count);
    // The number typed and confirmed, or none when the window was closed any other way.
    std::optional<int64_t> run();
    // The number typed when it is one of those printed.
    std::optional<int64_t> typedNumber() const;
    void button(bool confirmed);

    QDialog *window() const { return m_window; }
    QLineEdit *firstCheckNumberField() const { return m_field; }
    QPushButton *confirmButton() const { return m_confirm; }

private:
    void sync();

    QDialog *m_window = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_range = nullptr;
    QPushButton *m_confirm = nullptr;
    int32_t m_firstNumber = 0;
    qsizetype m_count = 0;
};

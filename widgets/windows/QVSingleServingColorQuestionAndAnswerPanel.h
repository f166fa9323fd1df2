// A small modal panel that asks the user for one colour: a label, a colour well, OK and Cancel, and
// an optional button that answers with no colour at all. It runs in slices as the alert does (the
// event loop for 1 ms, then a 33 ms sleep), so that timers keep firing while it is up. The buttons'
// tags are the answer codes: 1 OK (the well's colour), -1 no value (no colour), anything else Cancel
// (the colour the caller passed in, unchanged).
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVColorWell;
class ZARNWindow;

class QVSingleServingColorQuestionAndAnswerPanel : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 continueCode = -1002;
    static constexpr int okCode = 1;
    static constexpr int noValueCode = -1;

    // The one shared panel, made on the first call and kept for the life of the program.
    static QVSingleServingColorQuestionAndAnswerPanel *sharedSingleServingColorQuestionAndAnswerPanel();
    // A new panel of the caller's own.
    static std::unique_ptr<QVSingleServingColorQuestionAndAnswerPanel>
    singleServingColorQuestionAndAnswerPanel();
    ~QVSingleServingColorQuestionAndAnswerPanel() override;

    std::optional<QColor> runWithValueLabel(const QString &label, const std::optional<QColor> &initialValue)
    {
        return runWithValueLabel(label, initialValue, QString());
    }
    // A null title hides the no-value button.
    std::optional<QColor> runWithValueLabel(const QString &label, const std::optional<QColor> &initialValue,
                                            const QString &noValueButtonTitle);

    // Keeps the colour; a colour (not nothing) goes into the well.
    void setInitialValue(const std::optional<QColor> &color);
    std::optional<QColor> initialValue() const { return initial; }
    // Every button's action: ends the run with the button's tag.
    void button(QPushButton *sender);
    // Whether a run is going on.
    bool isRunning() const { return running; }

    ZARNWindow *window() const { return panelWindow; }
    QVColorWell *valueColorWell() const { return well; }
    QLabel *valueLabelField() const { return label; }
    QPushButton *noValueButton() const { return noValue; }
    QPushButton *okButton() const { return ok; }
    QPushButton *cancelButton() const { return cancel; }

private:
    QVSingleServingColorQuestionAndAnswerPanel();

    QPointer<ZARNWindow> panelWindow;
    QVColorWell *well = nullptr;
    QLabel *label = nullptr;
    QPushButton *noValue = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    std::optional<QColor> initial;
    qint64 stopCode = continueCode;
    bool running = false;
};

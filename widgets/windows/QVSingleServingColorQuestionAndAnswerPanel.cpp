/*
 * Asks for one colour in an application-modal window and returns the answer as an optional colour.
 * runWithValueLabel fills in the form, shows the window and handles events in a loop of its own
 * until button() puts the clicked button's tag into stopCode. That code then selects the well's
 * colour, no colour or the value passed in. The window and its controls are built once and reused
 * by later runs.
 */
#include "widgets/windows/QVSingleServingColorQuestionAndAnswerPanel.h"

#include "ui_SingleServingColorQuestionAndAnswer.h"
#include "widgets/buttons/QVColorWell.h"
#include "widgets/windows/ZARNWindow.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

QVSingleServingColorQuestionAndAnswerPanel *
QVSingleServingColorQuestionAndAnswerPanel::sharedSingleServingColorQuestionAndAnswerPanel()
{
    // release() gives up ownership, so no destructor runs for the shared panel at exit.
    static QVSingleServingColorQuestionAndAnswerPanel *shared =
        singleServingColorQuestionAndAnswerPanel().release();
    return shared;
}

std::unique_ptr<QVSingleServingColorQuestionAndAnswerPanel>
QVSingleServingColorQuestionAndAnswerPanel::singleServingColorQuestionAndAnswerPanel()
{
    // std::make_unique could not reach the private constructor.
    return std::unique_ptr<QVSingleServingColorQuestionAndAnswerPanel>(
        new QVSingleServingColorQuestionAndAnswerPanel);
}

QVSingleServingColorQuestionAndAnswerPanel::QVSingleServingColorQuestionAndAnswerPanel()
    : panelWindow(new ZARNWindow(nullptr, Qt::Dialog))
{
    // The form only holds pointers; the widgets belong to panelWindow and outlive it.
    Ui::SingleServingColorQuestionAndAnswer form;
    form.setupUi(panelWindow);
    well = form.valueColorWell;
    label = form.valueLabelField;
    noValue = form.noValueButton;
    ok = form.okButton;
    cancel = form.cancelButton;
    for (QPushButton *each : {noValue, cancel, ok})
        connect(each, &QPushButton::clicked, this, [this, each] { button(each); });
    panelWindow->setCancelButton(cancel);
    panelWindow->setBackgroundMode(2);
}

QVSingleServingColorQuestionAndAnswerPanel::~QVSingleServingColorQuestionAndAnswerPanel()
{
    // The window has no parent to delete it. If it is already gone, the QPointer is null and the
    // delete does nothing.
    delete panelWindow.data();
}

void QVSingleServingColorQuestionAndAnswerPanel::setInitialValue(const std::optional<QColor> &color)
{
    // With no colour the well keeps its previous one, which is what OK would then return.
    initial = color;
    if (color)
        well->setColor(*color);
}

void QVSingleServingColorQuestionAndAnswerPanel::button(QPushButton *sender)
{
    // A click outside a run changes nothing. A button without a tag gives 0, which counts as
    // Cancel.
    if (running)
        stopCode = sender->property("tag").toInt();
}

std::optional<QColor> QVSingleServingColorQuestionAndAnswerPanel::runWithValueLabel(
    const QString &labelText, const std::optional<QColor> &initialValue, const QString &noValueButtonTitle)
{
    setInitialValue(initialValue);
    label->setText(labelText);
    // Only a null title hides the button; an empty one that is not null still shows it.
    if (!noValueButtonTitle.isNull()) {
        noValue->setText(noValueButtonTitle);
        noValue->resize(std::max(noValue->sizeHint().width(), noValue->minimumWidth()), noValue->height());
        noValue->show();
    } else {
        noValue->hide();
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = panelWindow->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        panelWindow->move(frame.topLeft());
    }
    panelWindow->setWindowModality(Qt::ApplicationModal);
    panelWindow->show();
    panelWindow->activateWindow();
    // No control holds the keyboard focus at first.
    panelWindow->makeFirstResponder(panelWindow);

    // Reset for each run, or the last run's code would end this loop at once.
    stopCode = continueCode;
    running = true;
    // A handler run by the loop may delete this panel; the guard then turns null, and no member
    // may be touched.
    const QPointer<QVSingleServingColorQuestionAndAnswerPanel> guard(this);
    // Waits for events rather than sleeping between them, so that input is answered at once.
    while (stopCode == continueCode) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (!guard)
            return initialValue;
    }
    running = false;
    const qint64 code = stopCode;

    if (QVColorWell::sharedColorPanelExists()) {
        QVColorWell::sharedColorPanel()->hide();
        well->deactivate();
    }
    panelWindow->hide();
    panelWindow->setWindowModality(Qt::NonModal);
    if (code == noValueCode)
        return std::nullopt;
    if (code == okCode)
        return well->color();
    return initialValue;
}

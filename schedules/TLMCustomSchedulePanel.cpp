/*
 * Turns clicks in the custom-repeat pop-ups into integer fields, mostly sets of bits, and shows
 * those fields back in the controls. Each subclass loads its form and hands it to adopt, which
 * finds the controls by object name, so the same code serves forms with different controls. Clicks
 * reach the fields through matrixCell and intervalTypeButton; syncInterface goes the other way. A
 * caller sets the fields, then calls runAtPoint, which syncs before it shows the panel. Clicks
 * change the fields at once, so it is the answer that tells the caller whether to take them.
 */
#include "schedules/TLMCustomSchedulePanel.h"

#include "ui_CustomMonthSchedule.h"
#include "ui_CustomQuarterSchedule.h"
#include "ui_CustomWeekSchedule.h"
#include "ui_CustomYearSchedule.h"

#include "widgets/windows/QVPopUpRun.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QRadioButton>

namespace {

// A form without the matrix passes null and gets an empty list, so adopt can loop over the four
// matrices untested.
QList<QAbstractButton *> cellsOf(QWidget *matrix)
{
    return matrix ? matrix->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)
                  : QList<QAbstractButton *>();
}

// A control without a tag reads as 0, the same as one tagged 0.
int tagOf(const QObject *control)
{
    return control->property("tag").toInt();
}

// The form object just points to the widgets that setupUi makes under the view, so it may go at
// the return. The view has no parent: whoever adopts it must delete it.
template <typename Form> QWidget *load()
{
    auto *view = new QWidget;
    Form form;
    form.setupUi(view);
    return view;
}

} // namespace

TLMCustomSchedulePanel::~TLMCustomSchedulePanel()
{
    delete panelView;
}

void TLMCustomSchedulePanel::adopt(QWidget *view)
{
    panelView = view;
    // A name that is missing, or that belongs to a widget of another class, leaves the member
    // null.
    const auto find = [view]<typename T>(T *&into, const char *name) {
        into = view->findChild<T *>(QLatin1String(name));
    };
    find(inMonthsMatrix, "inMonthsMatrix");
    find(eachDaysMatrix, "eachDaysMatrix");
    find(onDaysQualifiersMatrix, "onDaysQualifiersMatrix");
    find(onDaysDaysMatrix, "onDaysDaysMatrix");
    find(eachDayButton, "eachDayButton");
    find(onDaysButton, "onDaysButton");
    find(cancelButton, "cancelButton");
    find(okButton, "OKButton");
    popUpRun = new QVPopUpRun(view, okButton);
    // The matrix is captured with its cell because the cell's tag doesn't say which field it
    // belongs to. The signal is clicked, which setChecked doesn't emit, so syncMatrix doesn't lead
    // back into matrixCell.
    for (QWidget *matrix : {inMonthsMatrix, eachDaysMatrix, onDaysQualifiersMatrix, onDaysDaysMatrix})
        for (QAbstractButton *cell : cellsOf(matrix))
            connect(cell, &QAbstractButton::clicked, this,
                    [this, matrix, cell] { matrixCell(matrix, cell); });
    for (QRadioButton *radio : {eachDayButton, onDaysButton})
        if (radio)
            connect(radio, &QAbstractButton::clicked, this, [this, radio] { intervalTypeButton(radio); });
    // Both answers are expected in every form, so they get no null test as the radio buttons do.
    for (QPushButton *answer : {cancelButton, okButton})
        connect(answer, &QAbstractButton::clicked, this, [this, answer] { button(answer); });
}

void TLMCustomSchedulePanel::button(QAbstractButton *sender)
{
    const int tag = tagOf(sender);
    if (tag == 0 || tag == 1)
        popUpRun->stop(tag);
}

void TLMCustomSchedulePanel::intervalTypeButton(QAbstractButton *sender)
{
    // The tag is the interval type itself, 10 or 0; the sync then enables the matrices of that
    // form and disables the other's.
    type = tagOf(sender);
    syncInterface();
}

// A matrix that matches none of the three tests gets the weekday bits. Pass a real matrix: null
// would match the first member that the form lacks.
int32_t *TLMCustomSchedulePanel::fieldOf(const QWidget *matrix)
{
    if (matrix == inMonthsMatrix)
        return &months;
    if (matrix == eachDaysMatrix)
        return &dayBits;
    if (matrix == onDaysQualifiersMatrix)
        return &qualifier;
    return &weekdayBits;
}

int32_t TLMCustomSchedulePanel::bitOf(const QWidget *matrix, const QAbstractButton *cell) const
{
    // The days of the month are numbered by their bit; every other cell carries its bit itself.
    return matrix == eachDaysMatrix ? int32_t(uint32_t(1) << tagOf(cell)) : int32_t(tagOf(cell));
}

void TLMCustomSchedulePanel::matrixCell(QWidget *matrix, QAbstractButton *cell)
{
    int32_t &field = *fieldOf(matrix);
    const int32_t bit = bitOf(matrix, cell);
    // The button has flipped before clicked arrives. With the field at 0x4, unchecking cell 0x4 is
    // undone here; with 0x5 the same click goes on and leaves 0x1.
    if (field == bit && !cell->isChecked()) {
        cell->setChecked(true); // a set keeps at least one member
        return;
    }
    field = cell->isChecked() ? (field | bit) : (field & ~bit);
}

// A disabled matrix still shows its field, so the days chosen in one form are kept while the other
// form is in use.
void TLMCustomSchedulePanel::syncMatrix(QWidget *matrix, bool enabled)
{
    if (!matrix)
        return;
    matrix->setEnabled(enabled);
    const int32_t field = *fieldOf(matrix);
    for (QAbstractButton *cell : cellsOf(matrix))
        cell->setChecked((field & bitOf(matrix, cell)) != 0);
}

void TLMCustomSchedulePanel::syncInterface()
{
    // Only the month and year panels have the two forms; the others always show their ordinals.
    const bool hasForms = eachDayButton != nullptr;
    syncMatrix(inMonthsMatrix, true);
    if (hasForms) {
        eachDayButton->setChecked(type == eachDayType);
        onDaysButton->setChecked(type == onDaysType);
    }
    syncMatrix(eachDaysMatrix, type == eachDayType);
    syncMatrix(onDaysQualifiersMatrix, !hasForms || type == onDaysType);
    syncMatrix(onDaysDaysMatrix, !hasForms || type == onDaysType);
}

int TLMCustomSchedulePanel::runAtPoint(const QPoint &screenPoint)
{
    // The setters store values without touching the controls, so this brings them up to date
    // before the panel appears.
    syncInterface();
    return popUpRun->runAtPoint(screenPoint);
}

TLMCustomWeekScheduleController *TLMCustomWeekScheduleController::sharedCustomWeekScheduleController()
{
    // Made at the first call, which needs a running QApplication for its widgets, and kept until
    // the program ends. The fields therefore still hold the last run's values at the next one.
    static auto *shared = new TLMCustomWeekScheduleController;
    return shared;
}

TLMCustomWeekScheduleController::TLMCustomWeekScheduleController()
{
    adopt(load<Ui::CustomWeekSchedule>());
}

TLMCustomMonthScheduleController *TLMCustomMonthScheduleController::sharedCustomMonthScheduleController()
{
    static auto *shared = new TLMCustomMonthScheduleController;
    return shared;
}

TLMCustomMonthScheduleController::TLMCustomMonthScheduleController()
{
    adopt(load<Ui::CustomMonthSchedule>());
}

TLMCustomQuarterScheduleController *
TLMCustomQuarterScheduleController::sharedCustomQuarterScheduleController()
{
    static auto *shared = new TLMCustomQuarterScheduleController;
    return shared;
}

TLMCustomQuarterScheduleController::TLMCustomQuarterScheduleController()
{
    adopt(load<Ui::CustomQuarterSchedule>());
}

TLMCustomYearScheduleController *TLMCustomYearScheduleController::sharedCustomYearScheduleController()
{
    static auto *shared = new TLMCustomYearScheduleController;
    return shared;
}

TLMCustomYearScheduleController::TLMCustomYearScheduleController()
{
    adopt(load<Ui::CustomYearSchedule>());
}

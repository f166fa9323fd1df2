// What the four custom-repeat pop-ups share: the value fields (bit sets, see below), matrices of
// check boxes whose cells carry their bits as tags, the "each"/"on the" radio buttons tagged with
// the interval type they choose, and a run at a screen point that answers 1 for OK and 0 for Cancel,
// a click elsewhere or leaving the program.
//
// intervalType: 10 the "each" form (days of the month in eachDay, bit n = day n + 1), 0 the "on the"
// form (ordinals in onDaysQualifier, days in onDays). onDays: 0x1 Sunday to 0x40 Saturday, 0x80
// day, 0x100 weekday, 0x200 weekend day. inMonths: 0x1 January to 0x800 December.
#pragma once

#include <QObject>
#include <QPoint>

#include <cstdint>

class QAbstractButton;
class QPushButton;
class QRadioButton;
class QVPopUpRun;
class QWidget;

class TLMCustomSchedulePanel : public QObject
{
    Q_OBJECT
public:
    static constexpr int32_t eachDayType = 10;
    static constexpr int32_t onDaysType = 0;

    ~TLMCustomSchedulePanel() override;

    int32_t inMonths() const { return months; }
    void setInMonths(int32_t value) { months = value; }
    int32_t intervalType() const { return type; }
    void setIntervalType(int32_t value) { type = value; }
    int32_t onDaysQualifier() const { return qualifier; }
    void setOnDaysQualifier(int32_t value) { qualifier = value; }
    int32_t eachDay() const { return dayBits; }
    void setEachDay(int32_t value) { dayBits = value; }
    int32_t onDays() const { return weekdayBits; }
    void setOnDays(int32_t value) { weekdayBits = value; }

    // Tag 0 or 1 ends the run with that answer; other tags do nothing.
    void button(QAbstractButton *sender);
    void intervalTypeButton(QAbstractButton *sender);
    // A cell was clicked: its bit follows its check, except that the only member of a set stays.
    void matrixCell(QWidget *matrix, QAbstractButton *cell);
    // Brings every control up to date with the values.
    void syncInterface();
    int runAtPoint(const QPoint &screenPoint);

    QWidget *view() const { return panelView; }

protected:
    TLMCustomSchedulePanel() = default;
    // Takes the view the subclass loaded and wires the controls it has (absent ones are null).
    void adopt(QWidget *view);

private:
    int32_t *fieldOf(const QWidget *matrix);
    int32_t bitOf(const QWidget *matrix, const QAbstractButton *cell) const;
    void syncMatrix(QWidget *matrix, bool enabled);

    QWidget *panelView = nullptr;
    QWidget *inMonthsMatrix = nullptr;
    QWidget *eachDaysMatrix = nullptr;
    QWidget *onDaysQualifiersMatrix = nullptr;
    QWidget *onDaysDaysMatrix = nullptr;
    QRadioButton *eachDayButton = nullptr;
    QRadioButton *onDaysButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *okButton = nullptr;
    QVPopUpRun *popUpRun = nullptr;

    int32_t months = 1;
    int32_t type = eachDayType;
    int32_t qualifier = 1;
    int32_t dayBits = 1;
    int32_t weekdayBits = 1;
};

// Every N weeks: the days of the week.
class TLMCustomWeekScheduleController : public TLMCustomSchedulePanel
{
public:
    static TLMCustomWeekScheduleController *sharedCustomWeekScheduleController();
    TLMCustomWeekScheduleController();
};

// Every N months: days of the month, or ordinal days.
class TLMCustomMonthScheduleController : public TLMCustomSchedulePanel
{
public:
    static TLMCustomMonthScheduleController *sharedCustomMonthScheduleController();
    TLMCustomMonthScheduleController();
};

// Every N quarters: ordinal days, the 1st to the 13th or the last.
class TLMCustomQuarterScheduleController : public TLMCustomSchedulePanel
{
public:
    static TLMCustomQuarterScheduleController *sharedCustomQuarterScheduleController();
    TLMCustomQuarterScheduleController();
};

// Every N years: months, and in them days of the month or ordinal days.
class TLMCustomYearScheduleController : public TLMCustomSchedulePanel
{
public:
    static TLMCustomYearScheduleController *sharedCustomYearScheduleController();
    TLMCustomYearScheduleController();
};

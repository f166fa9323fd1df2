// The small modal panel that asks for a custom date range: "From:" and "To:" date fields, each
// with its calendar button, and OK. OK (or Return) is the only way out: the panel has no close or
// Cancel button. OK first takes the focus from the fields, so that a date typed but not committed
// counts. No check is made that From lies before To: the caller takes the two dates as they are.
#pragma once

#include "widgets/windows/ZARNWindow.h"

#include <QDateTime>
#include <QPointer>

class QEventLoop;
class ZARNButton;
class ZARNChiseledTextField;
class ZARNTextDatePicker;

class QVDateRangePanel : public ZARNWindow
{
    Q_OBJECT
public:
    // The origin is not used: `run` centres the panel on the screen. Invalid dates become now.
    QVDateRangePanel(const QPoint &origin, const QDateTime &fromDate, const QDateTime &toDate,
                     QWidget *parent = nullptr);
    ~QVDateRangePanel() override;

    QDateTime fromDate() const { return from; }
    QDateTime toDate() const { return to; }
    // An invalid date stores the current date and time.
    void setFromDate(const QDateTime &date);
    void setToDate(const QDateTime &date);

    // Shows the stored dates, centres the panel on the screen and runs it modally until OK;
    // answers true then, the only way it ends.
    bool run();
    // Ends editing in the fields; when they let go of the focus, stops the run and stores the
    // fields' dates.
    void okButton();

    // The frame the panel takes for a proposed one: while shown, the proposed size centred on its
    // current frame, so that it grows and shrinks about its centre; otherwise the proposal.
    QRect windowShouldChangeFrame(const QRect &proposed) const;
    // Resizes through windowShouldChangeFrame.
    void resizeAboutCentre(const QSize &size);

    ZARNTextDatePicker *fromObject() const { return fromField; }
    ZARNTextDatePicker *toObject() const { return toField; }
    ZARNButton *okButtonControl() const { return ok; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void initInterface();

    QDateTime from;
    QDateTime to;
    ZARNTextDatePicker *fromField = nullptr;
    ZARNTextDatePicker *toField = nullptr;
    ZARNChiseledTextField *fromLabel = nullptr;
    ZARNChiseledTextField *toLabel = nullptr;
    ZARNButton *ok = nullptr;
    QPointer<QEventLoop> modalLoop;
    bool stopped = false;
};

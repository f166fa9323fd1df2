// The reminder sheet's window and its commands: it lists the due occurrences through the
// reminder list, marks and skips them, follows the look-ahead and balance controls, and ends in
// OK (everything committed and written, or nothing and the errors shown with the sheet still up)
// or Cancel.
#pragma once

#include "model/schedules/TLMScheduleReminderDataSource.h"
#include "schedules/TLMScheduleReminderServices.h"
#include "widgets/tables/ZARNEmptyStringSource.h"
#include "widgets/windows/ZARNWindow.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPixmap;
class QPushButton;
class QSlider;
class QTableView;
class TLMAmountFieldEditor;
class TLMScheduleReminderTableModel;
class ZARNTableView;
class ZARNTableViewEmptyStringOverlayView;

namespace Ui {
class ScheduleReminderSheet;
}

class TLMScheduleReminderSheet : public ZARNWindow,
                                 public TLMScheduleReminderServices,
                                 public ZARNEmptyStringSource
{
    Q_OBJECT
public:
    // Balance modes, the tags of the balance pop-up.
    enum BalanceMode { commitBalance = 0, scheduledBalance = 1, commitTotal = 2, scheduledTotal = 3 };

    explicit TLMScheduleReminderSheet(TLMScheduleReminderWindowServices &window);
    ~TLMScheduleReminderSheet() override;

    void ScheduleReminderSheet_Open() override;
    bool isOpen() const override { return open; }
    ZARNWindow *scheduleReminderSheet() const override
    {
        return const_cast<TLMScheduleReminderSheet *>(this);
    }

    void ScheduleReminderSheet_Populate();
    void ScheduleReminder_SyncInterface();
    void ScheduleReminderSheet_BalanceField_Update();
    // Marks the selected rows, or unmarks them when all are marked; the same over every row.
    void ScheduleReminderSheet_Entry_Commit();
    void ScheduleReminderSheet_CommitAll();
    void ScheduleReminderSheet_CommitToggle(int row);
    // The action of a row's commit check box.
    void scheduleReminderList_Commit_CheckBox(int row);
    // Skips the selected rows, after the question when the preferences ask for it.
    void ScheduleReminderSheet_Entry_Remove();
    void ScheduleReminderSheet_OK();
    void ScheduleReminderSheet_Cancel() override;
    void ScheduleReminderSheet_Close();

    void scheduleReminderSheet_LookAhead(int value);
    void scheduleReminderSheet_LookAheadType_PopUp();
    void scheduleReminderSheet_Balance_PopUp();

    const TLMScheduleReminderDataSource &reminderList() const { return list; }
    // The editor the list's amount fields take the focus through.
    TLMAmountFieldEditor *amountFieldEditor() const { return amountEditor; }
    // What the empty list says: why it is empty when the account has its schedules disabled.
    QString emptyString() const override { return emptyText; }
    QString emptyAttributedString() const override { return QString(); }
    qint64 numberOfRows() const override { return list.entries().size(); }

    // The icon of the question before skipping the rows.
    QPixmap skipQuestionIcon(const QList<int> &rows) const;

    // The list's context menu, its items enabled and titled for the selection.
    QMenu *scheduleReminderSheet_Menu();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<int> selectedRows() const;
    void selectRow(int row);
    int tagOf(const QComboBox *popUp) const;
    void selectTag(QComboBox *popUp, int tag);
    void fillPopUps();
    // The grid, the row colours and the corner of the list, as the preferences give them.
    static void setUpListLook(ZARNTableView &table);
    // Ends an edit in progress; false when the field refuses to give it up.
    bool endEditing();

    TLMScheduleReminderWindowServices &window;
    std::unique_ptr<Ui::ScheduleReminderSheet> form;
    TLMScheduleReminderDataSource list;
    TLMScheduleReminderTableModel *model = nullptr;
    TLMAmountFieldEditor *amountEditor = nullptr;
    QMenu *menu = nullptr;
    ZARNTableViewEmptyStringOverlayView *emptyOverlay = nullptr;
    QString emptyText;
    bool open = false;
    bool populating = false;
};

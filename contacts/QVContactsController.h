// The contacts picker: one for the program. It lists the people of the user's address book (the
// vCard files of the contacts folder), one row per postal address under one-letter headings, narrows
// the rows as the user types into its search field and announces every row the user selects
// ("QVContactsControllerContactSelectedNotification", the entry as the object). It shows as a window
// of its own (showWindow) or runs modal with OK and Cancel and answers the chosen row (runModal).
//
// When the cards change on disk, the list is built again after 3 seconds while the picker is shown
// in the active program, else when the program next becomes active with the picker shown.
#pragma once

#include "contacts/QVContactEntry.h"
#include "widgets/windows/ZARNWindow.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QVAddressBook;
class QVContactsTableModel;
class QVContactsTableView;

class QVContactsController : public QObject
{
    Q_OBJECT
public:
    static inline const QString contactSelectedNotification =
        QStringLiteral("QVContactsControllerContactSelectedNotification");
    // The user default naming the folder of the card files; without it, "Contacts" in the product folder.
    static inline const QString vCardFolderKey = QStringLiteral("contactsVCardFolder");
    static inline const QString windowFrameName = QStringLiteral("ContactsController.window");
    static inline const QString modalWindowFrameName = QStringLiteral("ContactsController.modalwindow");
    static constexpr int rebuildDelayMilliseconds = 3000;
    // The modal window's strip under the list, with OK and Cancel.
    static constexpr int modalButtonStripHeight = 52;

    static QVContactsController &sharedContactsController();

    QVContactsController();
    ~QVContactsController() override;

    // The folder the cards are read from.
    static QString vCardFolder();

    void showWindow();
    // The modal pick: the entry of the selected row after OK (or a double-click on a person), else
    // nothing.
    std::optional<QVContactEntry> runModal();

    void preShowPrep();
    void buildContactsList();
    void searchFieldUpdated(const QString *text);
    void formatFilteredCount(qint64 count);
    void updateTableRowHeight();
    void ABDatabaseChanged();
    void handleABDatabaseChanged();
    void applicationDidBecomeActive();
    void modalButton(int tag);
    void modalContactsTableDoubleAction(int row);

    // The height of a row of one line (the table's row height).
    int tableRowHeight() const { return rowHeight; }
    // The height the table gives `row` of the shown rows.
    int heightOfRow(int row) const;

    const QList<QVContactEntry> &contactEntries() const { return entries; }
    const QList<QVContactEntry> &filteredContacts() const { return filtered; }
    QString priorSearchArgument() const { return priorSearch; }
    bool databaseChangedFlag() const { return databaseChanged; }
    // The window of its own (made with the layout) and the modal window of a run (null between runs).
    ZARNWindow *window() const { return ownWindow; }
    ZARNWindow *modalWindow() const { return runWindow; }
    QWidget *contactsView() const { return view; }
    QVContactsTableView *contactsTable() const { return table; }
    QLineEdit *searchField() const { return search; }
    QLabel *contactCount() const { return countLabel; }
    QTimer &pendingRebuild() { return rebuildTimer; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadWindow();
    bool isShown() const;
    void showBorder(bool shown);
    void applyRowHeights();
    void tableViewSelectionDidChange();
    void moveViewInto(QWidget *window);

    QList<QVContactEntry> entries;
    QList<QVContactEntry> filtered;
    QString priorSearch;
    bool databaseChanged = false;
    int rowHeight = 17;
    bool ignoreTableViewSelectionDidChange = false;
    std::unique_ptr<QVAddressBook> addressBook;
    QPointer<ZARNWindow> ownWindow;
    QPointer<ZARNWindow> runWindow;
    QWidget *view = nullptr;
    QVContactsTableView *table = nullptr;
    QVContactsTableModel *model = nullptr;
    QLineEdit *search = nullptr;
    QLabel *countLabel = nullptr;
    QProgressBar *updatingIndicator = nullptr;
    QFrame *modalContactsTableBorder = nullptr;
    QTimer rebuildTimer;
};

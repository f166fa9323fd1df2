// The Import Preview window: every entry the file gave, with an Import box that is left unticked
// for entries imported before, a total of what will be imported, and OK (after a confirmation),
// Cancel and Go Back. It runs modal to the whole program; its state and rules are the headless
// TLMImportPreview's, which commits on OK. A commit that fails shows its errors and leaves the
// window open with its entries and ticks, for another OK or a Cancel.
//
// Below the list the user ticks and unticks entries (Import, Import All), removes them from the
// import (Remove, after a question), opens one (Change), and marks them resolved or tax-deductible
// or gives them a type or a category from the window's own menus: the window runs modal, so the
// main window's menus cannot reach it. The entries menu is also the list's context menu.
#pragma once

#include "interchange/TLMImportPreview.h"
#include "widgets/outlines/ZARNOutlineViewDelegate.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QVAlert;
class TLMAccountEntryOutlineView;
class TLMImportEntriesOutlineViewController;
class TLMImportEntrySheet;
class ZARNWindow;

namespace Ui {
class ImportPreview;
}

class TLMImportPreviewController : public QObject, public ZARNOutlineViewDelegate
{
    Q_OBJECT
public:
    // The entries menu's items by tag.
    enum MenuTag {
        importTag = 0,
        changeTag = 1,
        removeTag = 2,
        importAllTag = 3,
        speakTag = 4,
        markTag = 5,
        typesTag = 6,
        categoriesTag = 7,
        resolveTag = 10,
        taxDeductibleTag = 11,
    };

    TLMImportPreviewController(TLMImport &import, TLMAccountsDocument &document, TLMAccount &account,
                               QObject *parent = nullptr);
    ~TLMImportPreviewController() override;

    // Runs the preview: 2 when the user chose Go Back (before or in the window), 1 otherwise.
    int Run();

    // Called with the preview each time its window has come up, inside its modal run; for the
    // tests that drive it.
    static void setWindowShownHook(std::function<void(TLMImportPreviewController &)> hook);

    TLMImportPreview &preview() const { return *state; }
    ZARNWindow *import_Window() const { return window; }
    ZARNWindow *importConfirmSheet() const { return confirmSheet; }
    TLMAccountEntryOutlineView *importEntries_OutlineView() const;
    TLMImportEntriesOutlineViewController *importEntries_OutlineViewController() const { return list; }
    QLabel *importTotal_Field() const;
    QPushButton *import_OK_Button() const;
    QPushButton *import_Cancel_Button() const;
    QPushButton *import_GoBack_Button() const;
    QPushButton *importConfirmSheet_OK_Button() const;
    QPushButton *importConfirmSheet_Cancel_Button() const;
    QPushButton *importEntry_Button() const;
    QPushButton *importAll_Button() const;
    QPushButton *deleteEntry_Button() const;
    QPushButton *editEntry_Button() const;
    QLabel *importTotal_Scoop() const;
    QMenuBar *import_MenuBar() const { return menuBar; }
    QMenu *importEntries_Menu() const { return entriesMenu; }
    QMenu *importEntries_Mark_Menu() const { return markMenu; }
    // The entries menu's item whose submenu lists the types.
    QAction *importEntries_Types_Menu() const { return typesItem; }
    QMenu *importEntries_Categories_Menu() const { return categoriesMenu; }

    // The question before entries are removed, run by `runner` instead of as a sheet (null: the
    // sheet); for the tests that answer it.
    using EntryRemoveAlertRunner = std::function<qint64(QVAlert &alert)>;
    static void setEntryRemoveAlertRunner(EntryRemoveAlertRunner runner);
    // The removal question while it is up, else null.
    QVAlert *runningEntryRemoveAlert() const { return removeAlert; }

    // OK: the confirmation when anything is ticked, else the commit at once.
    void import_OK_Button_Clicked();
    void ImportConfirm_Begin();
    void ImportConfirm_Close();
    void Import_OK();
    void Import_Cancel();
    void Import_GoBack();
    void Import_Close();
    void ImportTotal_Field_Update();
    // Fills the list from the preview's entries, selects the first and shows the total, the buttons
    // and the menus; the run does it as the window comes up.
    void showEntries();
    // The selected entries ticked (or all unticked when every one was), and every entry.
    void ImportEntry_Import();
    void ImportEntry_ImportAll();
    // The selected entries resolved, or tax-deductible; unmarked when every one was marked.
    void ImportEntry_Resolve();
    void ImportEntry_MarkAsTaxDeductible();
    // Remove: the question when the preferences ask for it, then ImportEntry_Remove.
    void EntryRemoveConfirm();
    // The selected entries leave the preview; they are not imported.
    void ImportEntry_Remove();
    // Chooses the entry, its split line and the field to edit from the clicked row and column
    // (`clickedRow` -1 and `clickedColumn` empty: the selection, no field) and opens its sheet.
    void ImportEntry_Change(qint64 clickedRow = -1, const QString &clickedColumn = QString());
    // A double click in the list: a check-box column of an entry acts as its box, any other cell
    // opens the entry.
    void importEntry_DoubleClick(const QModelIndex &item);
    // What Change chose: the entry, the split line's index (-1 for the entry itself) and the
    // column whose field is to take the focus (empty for the preference's choice).
    TLMImportEntry *editEntry() const { return editing.get(); }
    qint64 editSplitLineItemIndex() const { return editSplitLine; }
    QString editColumn() const { return editField; }

    // The buttons, and the menu items by their tags, for the current selection.
    void setEntryDependentButtons();
    // Enables the item and sets its title; true when it is enabled.
    bool validateMenuItem(QAction &item) const;
    void importEntries_Types_Menu_Clear();
    void importEntries_Types_Menu_Populate();
    void importEntries_Types_Action(QAction *item);
    void importEntries_Categories_Menu_Populate();
    void importEntries_Categories_Menu_Sync();
    void importEntries_Categories_Action(QAction *item);

    // Speech of the selected entries, and of the list from the first (or the selected) entry on.
    void SpeakEntry();
    void SpeakEntries();
    void StartSpeakingEntries();
    void speakNextEntry();

    void updateImageTints();
    void updateAccountButtonImages();
    void resetColoredBalanceAndTotalFieldsAndBackgrounds();
    void setupCustomComboBoxBehavior();
    void Internationalize();

    // The entry sheets (TLMImportPreviewSheets.cpp): filled from what Change chose, opened, and
    // their tabs.
    TLMImportEntrySheet *debitSheet();
    TLMImportEntrySheet *depositSheet();
    void DebitSheet_Populate();
    void DepositSheet_Populate();
    void DebitSheet_Open();
    void DepositSheet_Open();
    void DebitSheet_DebitTab_Enter();
    void DebitSheet_SplitTab_Enter();
    void DebitSheet_NotesTab_Enter();
    void DepositSheet_DepositTab_Enter();
    void DepositSheet_SplitTab_Enter();
    void DepositSheet_NotesTab_Enter();

    // The list's keys, the selection pictures of split rows and their hidden disclosure triangles.
    std::optional<bool> outlineViewReturnKey(ZARNOutlineView *outline) override;
    std::optional<bool> outlineViewDeleteBackward(ZARNOutlineView *outline) override;
    QImage outlineViewCustomHighlightImageForItem(ZARNOutlineView *outline, const QModelIndex &item) override;
    std::optional<bool> outlineViewShouldShowIndentationMarkerForItem(ZARNOutlineView *outline,
                                                                      const QModelIndex &item) override;
    void outlineViewUserDidChangeSelection(ZARNOutlineView *outline) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int Import_Run();
    void awakeFromNib();
    void buildMenus();
    void validateMenus(QMenu *menu);
    // A click on an entry's Import, cleared or tax-deductible box.
    void checkBoxClicked(TLMAccountEntry &entry, const QString &column);
    std::shared_ptr<TLMImportEntry> shared(const TLMAccountEntry *entry) const;
    // The selected entries as the preview holds them, in row order.
    TLMImportEntryList selectedImportEntries() const;
    // Sets a flag on every selected entry, or clears it on all when every one had it.
    void markSelected(bool (TLMAccountEntry::*flag)() const, void (TLMAccountEntry::*setFlag)(bool));
    // The selection changed: buttons and menus follow.
    void selectionDidChange();
    // Speaks the selected entry after the pause between entries, while the selection changes.
    void outlineViewSelectionIsChanging();
    void outlineViewItemDidExpand(const QModelIndex &item);
    void speakAfter(double seconds, const QStringList &texts);
    void cancelSpeechRequests();
    bool isKeyWindow() const;
    void RememberFirstResponder();
    void RestoreFirstResponder();
    QAction *addEntriesItem(QMenu *menu, const QString &title, int tag,
                            void (TLMImportPreviewController::*action)());
    void preferencesChanged(const QString &key);
    // Keeps the list's columns, their order and widths in the preview's own preferences.
    void storeColumnLayout();

    std::unique_ptr<Ui::ImportPreview> form;
    std::unique_ptr<TLMImportPreview> state;
    ZARNWindow *window = nullptr;
    ZARNWindow *confirmSheet = nullptr;
    TLMImportEntriesOutlineViewController *list = nullptr;
    TLMImport &reader;
    bool running = false;
    QMenuBar *menuBar = nullptr;
    QMenu *entriesMenu = nullptr;
    QMenu *markMenu = nullptr;
    QMenu *typesMenu = nullptr;
    QAction *typesItem = nullptr;
    QMenu *categoriesMenu = nullptr;
    QVAlert *removeAlert = nullptr;
    std::shared_ptr<TLMImportEntry> editing;
    qint64 editSplitLine = -1;
    QString editField;
    TLMImportEntrySheet *debitEntrySheet = nullptr;
    TLMImportEntrySheet *depositEntrySheet = nullptr;
    QPointer<QWidget> firstResponder;
    // What the Types and Categories items stand for, by the index each item holds as its data.
    QList<std::shared_ptr<TLMAccountEntryType>> typeChoices;
    QList<std::shared_ptr<TLMAccountEntryCategory>> categoryChoices;
    // The delayed requests to the speech synthesizer, and the walk through the list.
    QTimer speechRequest;
    QTimer speechWalk;
    QStringList pendingSpeech;
};

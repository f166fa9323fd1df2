// The Import Preview window: every entry the file gave, with an Import box that is left unticked
// for entries imported before, a total of what will be imported, and OK (after a confirmation),
// Cancel and Go Back. It runs modal to the whole program; its state and rules are the headless
// TLMImportPreview's, which commits on OK. A commit that fails shows its errors and leaves the
// window open with its entries and ticks, for another OK or a Cancel.
#pragma once

#include "interchange/TLMImportPreview.h"

#include <QObject>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TLMAccountEntryOutlineView;
class TLMImportEntriesOutlineViewController;
class ZARNWindow;

namespace Ui {
class ImportPreview;
}

class TLMImportPreviewController : public QObject
{
    Q_OBJECT
public:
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

    // OK: the confirmation when anything is ticked, else the commit at once.
    void import_OK_Button_Clicked();
    void ImportConfirm_Begin();
    void ImportConfirm_Close();
    void Import_OK();
    void Import_Cancel();
    void Import_GoBack();
    void Import_Close();
    void ImportTotal_Field_Update();
    // The selected entries ticked (or all unticked when every one was), and every entry.
    void ImportEntry_Import();
    void ImportEntry_ImportAll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int Import_Run();
    void showEntries();
    // A click on an entry's Import, cleared or tax-deductible box.
    void checkBoxClicked(TLMAccountEntry &entry, const QString &column);
    std::shared_ptr<TLMImportEntry> shared(const TLMAccountEntry *entry) const;

    std::unique_ptr<Ui::ImportPreview> form;
    std::unique_ptr<TLMImportPreview> state;
    ZARNWindow *window = nullptr;
    ZARNWindow *confirmSheet = nullptr;
    TLMImportEntriesOutlineViewController *list = nullptr;
    TLMImport &reader;
    bool running = false;
};

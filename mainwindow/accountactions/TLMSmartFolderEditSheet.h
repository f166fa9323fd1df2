// The sheet that edits a smart folder: a holder for the filter editor above OK and Cancel. The
// sheet keeps its top edge where it is and grows or shrinks at the bottom with the editor: the
// holder always takes the editor's size and the sheet's height changes by the same amount.
#pragma once

#include "widgets/windows/ZARNWindow.h"

#include <QSize>

#include <memory>

class QPushButton;
class TLMFilter;
class TLMFilterEditorView;

namespace Ui {
class SmartFolderEditSheet;
}

class TLMSmartFolderEditSheet : public ZARNWindow
{
    Q_OBJECT
public:
    explicit TLMSmartFolderEditSheet(QWidget *parent = nullptr);
    ~TLMSmartFolderEditSheet() override;

    QWidget *smartFolderEditSheet_Filter_View() const;
    QPushButton *smartFolderEditSheet_OK_Button() const;
    QPushButton *smartFolderEditSheet_Cancel_Button() const;
    // The editor in the holder; null while the sheet holds none.
    TLMFilterEditorView *filterView() const { return editor; }

    // Puts a new editor of `filter` in the holder, in place of any other, and fits the sheet to
    // it; the editor's announced sizes come to filterViewWillResize.
    TLMFilterEditorView *setFilter(TLMFilter &filter);
    // Takes the editor out of the holder.
    void removeFilterView();
    // The sheet's height follows the editor's height at the bottom edge; the holder takes its size.
    void resizeToFitFilterView();
    void filterViewWillResize(const QSize &newSize);

private:
    // Changes the sheet's height by `delta`, its top kept, and gives the holder `size`; the sheet's
    // width changes as much as the holder's.
    void growBy(int delta, const QSize &size);

    std::unique_ptr<Ui::SmartFolderEditSheet> form;
    TLMFilterEditorView *editor = nullptr;
};

/*
 * Hosts one filter editor at a time and keeps the sheet's size in step with it. An editor comes
 * from the registered maker, or is the name-only one if no maker is set. Its first size is fitted
 * by resizeToFitFilterView and later ones arrive through filterViewWillResize; both end in growBy,
 * the one place that resizes the holder and the sheet together.
 */
#include "mainwindow/accountactions/TLMSmartFolderEditSheet.h"

#include "mainwindow/accountactions/TLMNameOnlyFilterEditorView.h"
#include "mainwindow/services/TLMFilterEditorServices.h"

#include "ui_SmartFolderEditSheet.h"

TLMSmartFolderEditSheet::TLMSmartFolderEditSheet(QWidget *parent)
    : ZARNWindow(parent, Qt::Dialog), form(std::make_unique<Ui::SmartFolderEditSheet>())
{
    form->setupUi(this);
    setWindowTitle(tr("Smart Folder"));
    setCancelButton(form->smartFolderEditSheet_Cancel_Button);
    // The sheet's height is set by the editor's, not by the layout's wishes.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    QWidget *holder = form->smartFolderEditSheet_Filter_View;
    // A fixed size gives the empty holder a definite extent, which setFilter hands to the editor
    // as its frame.
    holder->setFixedSize(holder->minimumSize());
}

TLMSmartFolderEditSheet::~TLMSmartFolderEditSheet() = default;

QWidget *TLMSmartFolderEditSheet::smartFolderEditSheet_Filter_View() const
{
    return form->smartFolderEditSheet_Filter_View;
}

QPushButton *TLMSmartFolderEditSheet::smartFolderEditSheet_OK_Button() const
{
    return form->smartFolderEditSheet_OK_Button;
}

QPushButton *TLMSmartFolderEditSheet::smartFolderEditSheet_Cancel_Button() const
{
    return form->smartFolderEditSheet_Cancel_Button;
}

TLMFilterEditorView *TLMSmartFolderEditSheet::setFilter(TLMFilter &filter)
{
    removeFilterView();
    QWidget *holder = form->smartFolderEditSheet_Filter_View;
    const QRect frame(QPoint(0, 0), holder->size());
    const TLMFilterEditorView::Maker &maker = TLMFilterEditorView::maker();
    editor = maker ? maker(frame, filter, holder) : new TLMNameOnlyFilterEditorView(frame, filter, holder);
    if (!editor)
        return nullptr;
    // The callback covers later changes only, so the size the editor already has is fitted
    // separately below.
    editor->setWillResize([this](const QSize &size) { filterViewWillResize(size); });
    editor->show();
    resizeToFitFilterView();
    return editor;
}

void TLMSmartFolderEditSheet::removeFilterView()
{
    // Clearing the pointer makes both resize methods return early until a new editor is set.
    delete editor;
    editor = nullptr;
}

void TLMSmartFolderEditSheet::resizeToFitFilterView()
{
    if (!editor)
        return;
    growBy(editor->height() - form->smartFolderEditSheet_Filter_View->height(), editor->size());
}

void TLMSmartFolderEditSheet::filterViewWillResize(const QSize &newSize)
{
    if (!editor)
        return;
    // Must run before the editor takes the new size, as the change is measured from its present
    // height: 80 going to 120 adds 40 to the sheet.
    growBy(newSize.height() - editor->height(), newSize);
}

void TLMSmartFolderEditSheet::growBy(int delta, const QSize &size)
{
    // An editor wider than the holder widens the sheet too, so that none of its controls is cut off.
    QWidget *holder = form->smartFolderEditSheet_Filter_View;
    // Measured before the holder takes the new size on the next line; afterwards the difference
    // would be 0.
    const int widthDelta = size.width() - holder->width();
    holder->setFixedSize(size);
    const QRect frame = geometry();
    setGeometry(QRect(frame.topLeft(), QSize(frame.width() + widthDelta, frame.height() + delta)));
}

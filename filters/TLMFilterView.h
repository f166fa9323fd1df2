// The smart-folder editor: the folder's name above one framed box per condition group, each with a
// row per condition. It edits the filter it is given in place, names and conditions alike; groups
// are neither added nor removed here. When a row comes or goes, the editor announces its new size
// before it takes it, so that the sheet grows or shrinks around it.
#pragma once

#include "filters/TLMFilterEditorHosts.h"
#include "mainwindow/services/TLMFilterEditorServices.h"

#include <QList>

class QLineEdit;
class TLMFilterConditionGroupView;

class TLMFilterView : public TLMFilterEditorView, public TLMFilterConditionGroupHost
{
    Q_OBJECT
public:
    static constexpr int contentWidth = 678;
    static constexpr int nameRowHeight = 32;
    static constexpr int gapBelowNameRow = 6;

    // Makes the smart-folder sheet hold this editor.
    static void install();

    // Builds the content once; the view takes its fitted size at the frame's origin.
    TLMFilterView(const QRect &frame, TLMFilter &filter, QWidget *parent = nullptr);

    TLMFilter &filter() const override { return *edited; }
    // Keeps the filter and builds everything anew.
    void setFilter(TLMFilter &filter);
    const QList<TLMFilterConditionGroupView *> &conditionGroupViews() const { return groupViews; }
    QLineEdit *nameField() const { return name; }
    QWidget *initialFirstResponder() const override;

    void refreshUI();
    void arrangeViews();
    // The name field's action: an empty name puts the filter's name back.
    void filterUI(QLineEdit *sender);
    void conditionGroupDidChange(TLMFilterConditionGroupView *groupView) override;
    // Around a change of a box's height: the editor announces its own new size first, then
    // places the boxes below the changed one anew.
    void conditionGroupViewWillResize(TLMFilterConditionGroupView *groupView, const QSize &newSize) override;
    void conditionGroupViewDidResize(TLMFilterConditionGroupView *groupView,
                                     const QSize &previousSize) override;
    TLMAccount *filterAccount() const override;

Q_SIGNALS:
    // Something in the filter was edited.
    void filterDidChange(TLMFilter *filter);
    // The editor changed size; the size it had before.
    void didResize(const QSize &previousSize);

private:
    // Places the name row and the boxes from the top, the first group first; the height they need.
    int placeViews();
    void buildNameRow();

    TLMFilter *edited = nullptr;
    QList<TLMFilterConditionGroupView *> groupViews;
    QWidget *nameView = nullptr;
    QLineEdit *name = nullptr;
};

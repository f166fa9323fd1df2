// What the entry sheets and the multiple-change sheet do alike with their completing boxes: how a
// box is wired to its sheet, how the end of its editing is told, and the text its list is
// filtered by.
#pragma once

#include "model/completion/TLMCompletionLists.h"

#include <QString>
#include <QStringList>

#include <optional>

class QFocusEvent;
class QLineEdit;
class QVComboBox;
class QVComboBoxCell;
class QVComboBoxCellDataSource;
class QVComboBoxCellDelegate;
class ZARNTableView;

namespace TLMEntryCompletionSupport {

bool showsMatchingItems();

// The text a list is filtered by: the part before the selection when completion added a selected
// tail, else the whole text.
QString prefixOf(const QLineEdit *field);

// Makes the sheet the cell's data source and delegate, popping up as the preferences say.
void prepareCompletingCell(QVComboBoxCell *cell, QVComboBoxCellDataSource *dataSource,
                           QVComboBoxCellDelegate *delegate);

// The movement that ends a box's editing as it loses the keyboard, or none while the edit goes on.
std::optional<int> movementOfFocusOut(QVComboBox *box, const QFocusEvent *event);

// A category's end of editing drops its trailing colons.
void dropTrailingColons(QLineEdit *control);

// What a sheet's cell completes: one of its three boxes, or a split-line cell tagged 100 to 102.
std::optional<TLMCompletionDetail> detailOfSheetCell(const QVComboBoxCell *cell, const QVComboBox *payee,
                                                     const QVComboBox *description, const QVComboBox *category);
// What a cell offers to respell across the account: payees and descriptions, of the boxes or of
// split lines, the latter only while the sheet is up.
std::optional<TLMCompletionDetail> respellableDetailOfSheetCell(const QVComboBoxCell *cell, const QVComboBox *payee,
                                                                const QVComboBox *description,
                                                                const QVComboBox *category, bool sheetIsUp);
// The row of the split table whose cell is being edited in `cell`, or -1 for a cell elsewhere.
int splitRowOfCell(const QVComboBoxCell *cell, const ZARNTableView *splitTable);

} // namespace TLMEntryCompletionSupport

/*
 * Shows a tree of categories owned elsewhere in a two-column Qt item model, the name and an in-use
 * mark, and lets the user rename and drag them. Indexes carry raw category pointers, so a change
 * to the tree needs a model reset before a view uses old indexes again. A rename goes from the
 * delegate's key or focus handling through the name check to setData. A drop goes from the dragged
 * bytes back to categories and through the move rule. Both report to the treeChanged callback, if
 * one is set, so that its owner can react to the new names or places.
 */
#include "accounts/TLMCategoriesOutlineModel.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "model/entries/TLMAccountEntryCategoryNameCheck.h"
#include "model/entries/TLMCategoryMoveRule.h"
#include "model/entries/TLMEditingAccountEntryCategory.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QDataStream>
#include <QEvent>
#include <QIODevice>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>

const QString TLMCategoriesOutlineModel::draggedCategoryDataType =
    QStringLiteral("application/x-tallomir.draggedcategorydata");

namespace {

const QString checkMark = QStringLiteral("\u2713");

// A category that is not of the editing type carries no usage here and counts as not in use.
bool ownInUse(const TLMAccountEntryCategory &category)
{
    const auto *editing = dynamic_cast<const TLMEditingAccountEntryCategory *>(&category);
    return editing && editing->inUse();
}

bool descendantInUse(const TLMAccountEntryCategory &category)
{
    const auto children = category.allChildren();
    return std::any_of(children.begin(), children.end(), [](const auto &child) { return ownInUse(*child); });
}

} // namespace

TLMCategoriesOutlineModel::TLMCategoriesOutlineModel(QObject *parent) : QAbstractItemModel(parent)
{
    // Each model draws its own token, and mimeData puts it first in the dragged bytes. Another
    // model may offer the same data type, but its token differs and draggedCategories turns the
    // drag down.
    const quint64 token = QRandomGenerator::global()->generate64();
    m_dragSource = QByteArray::number(token, 16);
}

// Only the pointer is kept, so the list must stay alive until another is set. Null is allowed and
// gives an empty model.
void TLMCategoriesOutlineModel::setCategories(TLMAccountEntryCategoryList *categories)
{
    m_categories = categories;
    reload();
}

// The list has already been changed when this is called; the empty reset only makes views drop
// their indexes and read again. Selection and expansion go with them, so a caller that wants them
// back must restore them.
void TLMCategoriesOutlineModel::reload()
{
    beginResetModel();
    endResetModel();
}

// An invalid index gives null, which the callers handling a parent take as the top level.
TLMAccountEntryCategory *TLMCategoriesOutlineModel::categoryAtIndex(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<TLMAccountEntryCategory *>(index.internalPointer()) : nullptr;
}

const TLMAccountEntryCategoryList &
TLMCategoriesOutlineModel::siblingsOf(const TLMAccountEntryCategory *category) const
{
    // Returned by reference when no list is set, so it must outlive the call.
    static const TLMAccountEntryCategoryList none;
    if (category && category->parent())
        return category->parent()->children();
    return m_categories ? *m_categories : none;
}

// Indexes do not store a way back to their row, so it is found by searching the siblings for the
// same pointer. A category that is no longer in the tree gives an invalid index.
QModelIndex TLMCategoriesOutlineModel::indexOfCategory(const TLMAccountEntryCategory *category,
                                                       int column) const
{
    if (!category || !m_categories)
        return {};
    const auto &siblings = siblingsOf(category);
    for (qsizetype row = 0; row < siblings.size(); ++row) {
        if (siblings.at(row).get() == category)
            return createIndex(int(row), column, const_cast<TLMAccountEntryCategory *>(category));
    }
    return {};
}

QModelIndex TLMCategoriesOutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!m_categories || column < 0 || column >= columnTotal)
        return {};
    const TLMAccountEntryCategory *parentCategory = categoryAtIndex(parent);
    const auto &list = parentCategory ? parentCategory->children() : *m_categories;
    if (row < 0 || row >= list.size())
        return {};
    return createIndex(row, column, list.at(row).get());
}

QModelIndex TLMCategoriesOutlineModel::parent(const QModelIndex &child) const
{
    const TLMAccountEntryCategory *category = categoryAtIndex(child);
    // A top-level category has a null parent, for which indexOfCategory gives the invalid index
    // that Qt reads as the root.
    return category ? indexOfCategory(category->parent()) : QModelIndex();
}

int TLMCategoriesOutlineModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention children hang under the first column only, so an index in the in-use
    // column has no rows.
    if (!m_categories || (parent.isValid() && parent.column() != 0))
        return 0;
    const TLMAccountEntryCategory *category = categoryAtIndex(parent);
    return int(category ? category->children().size() : m_categories->size());
}

int TLMCategoriesOutlineModel::columnCount(const QModelIndex &) const
{
    return Column::columnTotal;
}

QVariant TLMCategoriesOutlineModel::data(const QModelIndex &index, int role) const
{
    const TLMAccountEntryCategory *category = categoryAtIndex(index);
    if (!category)
        return {};
    if (index.column() == categoryColumn) {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return category->name();
        if (role == Qt::ForegroundRole)
            return QBrush(Qt::black);
        return {};
    }
    const bool own = ownInUse(*category);
    // Its own use wins: a category that is used itself and also has a used subcategory gets the
    // black mark and the first tooltip. The descendants are walked only when the category itself
    // is unused.
    const bool below = !own && descendantInUse(*category);
    switch (role) {
    case Qt::DisplayRole:
        return own || below ? checkMark : QString();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::ForegroundRole:
        return QBrush(own ? QColor(Qt::black) : QColor(Qt::lightGray));
    case Qt::ToolTipRole:
        if (own)
            return tr("This Category is assigned to one or more Entries, Schedules, or split line items.");
        if (below)
            return tr(
                "This Category contains a subcategory that's assigned to one or more Entries, Schedules, "
                "or split line items.");
        return {};
    default:
        return {};
    }
}

QVariant TLMCategoriesOutlineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == categoryColumn ? tr("Category") : tr("In Use");
}

Qt::ItemFlags TLMCategoriesOutlineModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the empty area of the view; accepting drops there lets a
    // category be moved to the top level.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (index.column() == categoryColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Only names under the same parent are gathered, or those of the top level for a category without
// one. The category itself is left out, or keeping its name would count as a duplicate.
std::optional<TLMCategoryNameRefusal>
TLMCategoriesOutlineModel::refusalForName(const TLMAccountEntryCategory &category, const QString &name) const
{
    QStringList others;
    for (const auto &sibling : siblingsOf(&category)) {
        if (sibling.get() != &category)
            others.append(sibling->name());
    }
    return TLMCategoryNameRefusalForName(name, others);
}

void TLMCategoriesOutlineModel::showRefusal(const TLMCategoryNameRefusal &refusal, QObject *window)
{
    QVPrompt alert;
    if (refusal.reason == TLMCategoryNameRefusal::Reason::sameNameAsSibling) {
        alert.statement = tr("Another Category is already named \"%1\".").arg(refusal.siblingName);
        alert.message = tr("Please enter another name for this Category.");
    } else {
        alert.statement = refusal.statement;
        alert.message = refusal.message;
    }
    alert.buttonTitles = {tr("OK")};
    alert.returnButton = 0;
    alert.parentWindow = window;
    std::ignore = QVPromptUser(alert);
}

// A refused name returns false without an alert; telling the user is left to the delegate, which
// runs the same check first.
bool TLMCategoriesOutlineModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TLMAccountEntryCategory *category = categoryAtIndex(index);
    if (!category || role != Qt::EditRole || index.column() != categoryColumn)
        return false;
    const QString name = value.toString();
    if (refusalForName(*category, name))
        return false;
    // An unchanged name counts as success but leaves the modified date alone and does not call
    // treeChanged.
    if (name == category->name())
        return true;
    category->setName(name);
    category->setModifiedDate(QVTimeIntervalSinceReferenceDate());
    Q_EMIT dataChanged(index, index);
    if (treeChanged) {
        // Sorted once the editor has gone.
        QTimer::singleShot(1, this, [this, category] { treeChanged({category}); });
    }
    return true;
}

QStringList TLMCategoriesOutlineModel::mimeTypes() const
{
    return {draggedCategoryDataType};
}

QMimeData *TLMCategoriesOutlineModel::mimeData(const QModelIndexList &indexes) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << m_dragSource;
    QList<const TLMAccountEntryCategory *> seen;
    for (const QModelIndex &index : indexes) {
        const TLMAccountEntryCategory *category = categoryAtIndex(index);
        // A selected row brings one index for each column, so the same category turns up twice and
        // must be written once.
        if (!category || seen.contains(category))
            continue;
        seen.append(category);
        stream << qint32(category->idee().creator) << qint32(category->idee().number);
    }
    auto *data = new QMimeData;
    data->setData(draggedCategoryDataType, bytes);
    return data;
}

// Reads what mimeData wrote: the token, then pairs of creator and number. Identifiers instead of
// pointers are carried, so the categories are looked up in the tree as it is now.
QList<TLMAccountEntryCategory *> TLMCategoriesOutlineModel::draggedCategories(const QMimeData *data) const
{
    if (!data || !m_categories || !data->hasFormat(draggedCategoryDataType))
        return {};
    QDataStream stream(data->data(draggedCategoryDataType));
    QByteArray source;
    stream >> source;
    if (source != m_dragSource)
        return {};
    QList<QVUIID> idees;
    while (!stream.atEnd()) {
        qint32 creator = 0;
        qint32 number = 0;
        stream >> creator >> number;
        // A pair cut short, such as four bytes left where eight are needed, refuses the whole drag
        // instead of moving part of it.
        if (stream.status() != QDataStream::Ok)
            return {};
        idees.append(QVUIIDMake(creator, number));
    }
    return TLMCategoryMoveRule::categoriesWithIdees(*m_categories, idees);
}

bool TLMCategoriesOutlineModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int row, int,
                                                const QModelIndex &parent) const
{
    const auto dragged = draggedCategories(data);
    if (dragged.isEmpty())
        return false;
    TLMAccountEntryCategory *category = categoryAtIndex(parent);
    // Qt passes row -1 for a drop onto an item itself and a row of 0 or more for one between its
    // children; the move rule gets it unchanged.
    return TLMCategoryMoveRule::validateDrop(dragged, {category, row},
                                             category && !category->children().isEmpty())
        .has_value();
}

// The result is false even after a successful move, so it can't be used to tell whether anything
// happened; treeChanged is the sign of a move.
bool TLMCategoriesOutlineModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row,
                                             int column, const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const auto dragged = draggedCategories(data);
    TLMAccountEntryCategory *category = categoryAtIndex(parent);
    // canDropMimeData has just accepted the same arguments, so the target holds a value when it is
    // dereferenced below.
    const auto target = TLMCategoryMoveRule::validateDrop(dragged, {category, row},
                                                          category && !category->children().isEmpty());
    QList<TLMAccountEntryCategory *> moved;
    // A move can change rows under several parents at once, so a full reset encloses it. It must
    // end before treeChanged runs, since the callback may query the model.
    beginResetModel();
    const auto result = TLMCategoryMoveRule::acceptDrop(
        *m_categories, dragged, *target, QVTimeIntervalSinceReferenceDate(), alertWindow, &moved);
    endResetModel();
    if (result == TLMCategoryMoveRule::DropResult::moved && treeChanged)
        treeChanged(moved);
    // The view removes nothing itself: the model moved the categories.
    return false;
}

// The model is held by reference and must outlive the delegate.
TLMCategoryNameDelegate::TLMCategoryNameDelegate(TLMCategoriesOutlineModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

QWidget *TLMCategoryNameDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setObjectName(QStringLiteral("allAccountsOptionsSheet_Categories_NameEditor"));
        line->setAccessibleName(tr("Category Name"));
        // textEdited fires for the user's edits but not for setText, so removing the colon does
        // not start this handler again. Only a colon at the end is caught: "Food:" becomes "Food",
        // while a pasted "a:b" goes on to the name check at commit.
        connect(line, &QLineEdit::textEdited, this, [this, line](const QString &text) {
            if (!text.endsWith(u':'))
                return;
            line->setText(text.chopped(1));
            QVPrompt alert;
            alert.statement = tr("The ':' character is reserved and can't be used in Category names.");
            alert.message =
                tr("':' is used to separate Category names in other parts of %1.  Use a different "
                   "character, such as '-' or '_'.")
                    .arg(QApplication::applicationName());
            alert.buttonTitles = {tr("OK")};
            alert.returnButton = 0;
            alert.parentWindow = m_model.alertWindow;
            std::ignore = QVPromptUser(alert);
        });
    }
    m_editor = editor;
    m_editedIndex = index;
    return editor;
}

// Returns true when the edit is over or there was nothing to check, and false when the name was
// refused and the editor stays open with the focus. The name is checked before commitData because
// the delegate gets no answer from setData.
bool TLMCategoryNameDelegate::commit(QWidget *editor)
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    TLMAccountEntryCategory *category = m_model.categoryAtIndex(m_editedIndex);
    if (!line || !category)
        return true;
    if (const auto refusal = m_model.refusalForName(*category, line->text())) {
        // The alert takes the focus; the editor must not take that for the end of the edit.
        m_refusing = true;
        TLMCategoriesOutlineModel::showRefusal(*refusal, m_model.alertWindow);
        m_refusing = false;
        line->setFocus();
        return false;
    }
    // The view writes the text to the model on commitData and disposes of the editor on
    // closeEditor, so the order matters. NoHint keeps the view from opening another editor.
    Q_EMIT commitData(editor);
    Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
    m_editor = nullptr;
    return true;
}

// For callers about to leave the view: true when no editor is open or its name was taken, false
// while a refused name is still being edited.
bool TLMCategoryNameDelegate::endEditing()
{
    return !m_editor || commit(m_editor);
}

// Handles the ending keys and the loss of focus ahead of the base class, which would close the
// editor without asking the name check. Returning true keeps those events from it.
bool TLMCategoryNameDelegate::eventFilter(QObject *watched, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(watched);
    if (editor && editor == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Tab only ends the edit, as Return does; it does not move on to the next item.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
                commit(editor);
                return true;
            }
            if (key == Qt::Key_Escape) {
                // Escape closes without commitData or a name check, so the old name stays and a
                // refused name can be abandoned.
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                m_editor = nullptr;
                return true;
            }
        }
        if (event->type() == QEvent::FocusOut) {
            if (!m_refusing)
                commit(editor);
            // Swallowed even when commit refused the name; otherwise the base class would close
            // the editor that was just kept open.
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

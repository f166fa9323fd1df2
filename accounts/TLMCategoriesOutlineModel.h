// The options sheet's category outline: the working tree, the top-level categories first with each
// one's children below it. Column "category" is the editable name; column "inUse" a check mark,
// black when the category itself is in use, grey when only a descendant is. Renaming refuses a
// reserved character, a blank name and a sibling's name; the refusal is told and the editor stays
// open. Categories move by dragging them inside the same outline: the drag carries their encoded
// identifiers under a private type, never addresses.
#pragma once

#include "model/entries/TLMAccountEntryCategory.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

struct TLMCategoryNameRefusal;

class TLMCategoriesOutlineModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { categoryColumn, inUseColumn, columnTotal };
    static const QString draggedCategoryDataType;

    explicit TLMCategoriesOutlineModel(QObject *parent = nullptr);

    // The tree shown (not owned; null shows nothing); reloads.
    void setCategories(TLMAccountEntryCategoryList *categories);
    void reload();
    TLMAccountEntryCategory *categoryAtIndex(const QModelIndex &index) const;
    QModelIndex indexOfCategory(const TLMAccountEntryCategory *category, int column = 0) const;
    // Why the name may not stand for that category, as the alert tells it; nothing when it may.
    std::optional<TLMCategoryNameRefusal> refusalForName(const TLMAccountEntryCategory &category,
                                                         const QString &name) const;
    // Tells the user of the refusal.
    static void showRefusal(const TLMCategoryNameRefusal &refusal, QObject *window);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // Runs after an accepted rename or a move, so that the sheet sorts and selects again.
    std::function<void(QList<TLMAccountEntryCategory *>)> treeChanged;
    // Whether the category or one of its descendants is in use; set by the sheet.
    std::function<bool(const TLMAccountEntryCategory &)> isInUse;
    // The window alerts run on.
    QObject *alertWindow = nullptr;

private:
    QList<TLMAccountEntryCategory *> draggedCategories(const QMimeData *data) const;
    const TLMAccountEntryCategoryList &siblingsOf(const TLMAccountEntryCategory *category) const;

    TLMAccountEntryCategoryList *m_categories = nullptr;
    // Tells this outline's drags from any other's.
    QByteArray m_dragSource;
};

// The name editor of the outline: a colon typed at the end is taken away with the alert, and a
// name the model refuses keeps the editor open.
class TLMCategoryNameDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TLMCategoryNameDelegate(TLMCategoriesOutlineModel &model, QObject *parent = nullptr);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    // Ends the open edit when its name may stand: true then, or when nothing is edited.
    bool endEditing();
    QWidget *openEditor() const { return m_editor; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // true when the name was accepted and stored.
    bool commit(QWidget *editor);
    TLMCategoriesOutlineModel &m_model;
    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_editedIndex;
    bool m_refusing = false;
};

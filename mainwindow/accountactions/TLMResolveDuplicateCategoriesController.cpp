/*
 * Runs a modal choice of one spelling per set of duplicate names. The map collisionData is the
 * shared state: setData fills it with parallel lists, the table model reads and writes it in
 * place, and "Set All to" rewrites its selected names. The pop-ups of the second column are
 * persistent editors, which a model reset closes, so rows are reloaded through reloadTable, which
 * opens them again. runForCollisions ties this together: fill, show, read the selected names, then
 * empty the map.
 */
#include "mainwindow/accountactions/TLMResolveDuplicateCategoriesController.h"

#include "foundation/text/QVComboBoxCellAdditions.h"

#include "ui_ResolveDuplicateCategories.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>

namespace {

// The lists under these keys run in parallel: entry i of each belongs to the set shown in row i.
const QString fullNamesKey = QStringLiteral("fullNames");
const QString nameArraysKey = QStringLiteral("nameArrays");
const QString selectedNamesKey = QStringLiteral("selectedNames");
const QString standardOptionsCountsKey = QStringLiteral("standardOptionsCounts");

enum Column { categoryColumn = 0, keepColumn = 1 };

// The "category" column: the full name in the small font, the last name in its bold face.
class CategoryNameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Splits the name after its last colon and draws the two parts in different fonts:
    // "Food:Dining" gives "Food:" and a bold "Dining". Without a colon lastIndexOf returns -1, so
    // the parents are empty and the whole name is bold.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        const QString fullName = plain.text;
        plain.text.clear();
        // The style draws the cell with its text emptied, so that the name is not painted a second
        // time beneath the two parts below.
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
        const qsizetype colon = fullName.lastIndexOf(QLatin1Char(':'));
        const QString parents = fullName.left(colon + 1);
        const QString last = fullName.mid(colon + 1);
        QFont bold = option.font;
        bold.setBold(true);
        const QRect area = option.rect.adjusted(4, 0, -4, 0);
        // The last name is measured first and the parents get what remains: in an area 200 wide, a
        // last name of 80 leaves them 120. Only when the last name needs more than the whole area
        // is the parents' share held at 0 instead of going negative.
        const int lastWidth = QFontMetrics(bold).horizontalAdvance(last);
        // The parents give way first, shortened in the middle.
        const QString shownParents =
            QFontMetrics(option.font)
                .elidedText(parents, Qt::ElideMiddle, std::max(area.width() - lastWidth, 0));
        const int parentsWidth = QFontMetrics(option.font).horizontalAdvance(shownParents);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        painter->setFont(option.font);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shownParents);
        painter->setFont(bold);
        painter->drawText(area.adjusted(parentsWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(bold).elidedText(last, Qt::ElideMiddle, area.width() - parentsWidth));
        painter->restore();
    }
};

// The "keep" column: a pop-up of the row's choices, a separator after the styles when the row has
// spellings of its own besides.
class KeepDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The separator takes an index of its own in the pop-up, so entries after it sit one higher
    // than in the choices. With 4 styles and 1 other spelling, the styles are 0 to 3, the
    // separator is 4 and the spelling is 5. The model's EditRole uses these pop-up indexes and
    // converts them on both ways.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("keepPopUp"));
        const QStringList choices = index.data(Qt::UserRole).toStringList();
        const int standard = index.data(Qt::UserRole + 1).toInt();
        box->addItems(choices);
        // When every choice is a style there is nothing to divide, and the indexes stay equal to
        // those of the choices. The model tests the same condition, so the two must change
        // together.
        if (standard < choices.size())
            box->insertSeparator(standard);
        box->setAccessibleName(QObject::tr("Keep"));
        // Commits as soon as the user picks an entry, so the stored choice is current when OK or
        // "Set All to" reads it. The signal activated is not sent by setCurrentIndex, so loading
        // the editor does not write back. The cast is needed because createEditor is const and the
        // signal is not.
        connect(box, &QComboBox::activated, box, [this, box] {
            auto *self = const_cast<KeepDelegate *>(this);
            Q_EMIT self->commitData(box);
        });
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor))
            box->setCurrentIndex(index.data(Qt::EditRole).toInt());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor))
            model->setData(index, box->currentIndex(), Qt::EditRole);
    }
};

} // namespace

// One row per set of duplicates, read from and written to the controller's data.
class TLMResolveDuplicateCategoriesModel : public QAbstractTableModel
{
public:
    explicit TLMResolveDuplicateCategoriesModel(TLMResolveDuplicateCategoriesController &owner)
        : QAbstractTableModel(&owner), controller(owner)
    {
    }
    // The full names decide the number of rows, while the choices and selections are built from
    // the name arrays. Both lists must have the same length, because setData below indexes the
    // selections by row.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(controller.collisionData.value(fullNamesKey).toList().size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : 2;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QVariant();
        return section == categoryColumn ? QObject::tr("Category") : QObject::tr("Keep");
    }
    // Rows are enabled but not selectable; only the pop-up column can be edited.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        const Qt::ItemFlags flags = Qt::ItemIsEnabled;
        return index.column() == keepColumn ? flags | Qt::ItemIsEditable : flags;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariantMap &data = controller.collisionData;
        const int row = index.row();
        if (index.column() == categoryColumn)
            return role == Qt::DisplayRole ? data.value(fullNamesKey).toList().value(row) : QVariant();
        const QStringList choices = data.value(nameArraysKey).toList().value(row).toStringList();
        const QString selected = data.value(selectedNamesKey).toList().value(row).toString();
        const int standard = data.value(standardOptionsCountsKey).toList().value(row).toInt();
        switch (role) {
        case Qt::DisplayRole:
            return selected;
        case Qt::EditRole: {
            const int at = int(choices.indexOf(selected));
            // Turns a place among the choices into a pop-up index by stepping over the separator:
            // with 4 styles and 5 choices, place 4 becomes 5 and place 3 stays 3. A spelling that
            // is not found stays -1, which leaves the pop-up without a current entry.
            return at >= standard && standard < choices.size() ? at + 1 : at;
        }
        case Qt::UserRole:
            return choices;
        case Qt::UserRole + 1:
            return standard;
        default:
            return QVariant();
        }
    }
    // Takes a pop-up index, undoes the separator's shift and stores the spelling itself rather
    // than its index. With 4 styles and 5 choices, 5 becomes 4, the last choice. An index outside
    // the choices, such as -1 from a pop-up without a current entry, is refused and changes
    // nothing.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (index.column() != keepColumn || role != Qt::EditRole)
            return false;
        QVariantMap &data = controller.collisionData;
        const QStringList choices = data.value(nameArraysKey).toList().value(index.row()).toStringList();
        const int standard = data.value(standardOptionsCountsKey).toList().value(index.row()).toInt();
        int at = value.toInt();
        if (at >= standard && standard < choices.size())
            --at; // past the separator
        if (at < 0 || at >= choices.size())
            return false;
        // The list taken from the map is a copy, so it has to be inserted again after the change.
        QVariantList selected = data.value(selectedNamesKey).toList();
        selected[index.row()] = choices.at(at);
        data.insert(selectedNamesKey, selected);
        Q_EMIT dataChanged(index, index);
        return true;
    }
    // A reset makes the view read everything anew, but also closes its persistent editors; call it
    // through reloadTable, which restores them.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    TLMResolveDuplicateCategoriesController &controller;
};

TLMResolveDuplicateCategoriesController &
TLMResolveDuplicateCategoriesController::sharedResolveDuplicateCategoriesController()
{
    static QPointer<TLMResolveDuplicateCategoriesController> shared;
    // The QPointer becomes null when the object is deleted, so a stale pointer is never
    // dereferenced here; a later call would build a new controller.
    if (!shared) {
        shared = new TLMResolveDuplicateCategoriesController;
        // It lives as long as the application; its window goes while the application still can
        // take it down (a process that ends without quitting leaves it to the system).
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete shared.data(); });
    }
    return *shared;
}

TLMResolveDuplicateCategoriesController::TLMResolveDuplicateCategoriesController()
{
    dialog = new QDialog;
    // The form only holds pointers to widgets that belong to the dialog, so it can be a local; the
    // ones needed later are copied into members.
    Ui::ResolveDuplicateCategories form;
    form.setupUi(dialog);
    dialog->setWindowModality(Qt::ApplicationModal);
    table = form.tableView;
    message = form.messageField;
    actionPopUp = form.actionButton;
    // The model is a child of the controller and the delegates are children of the table, because
    // the table takes ownership of neither.
    model = new TLMResolveDuplicateCategoriesModel(*this);
    table->setModel(model);
    table->setItemDelegateForColumn(categoryColumn, new CategoryNameDelegate(table));
    table->setItemDelegateForColumn(keepColumn, new KeepDelegate(table));
    table->horizontalHeader()->setFixedHeight(17);
    table->horizontalHeader()->setSectionResizeMode(categoryColumn, QHeaderView::Stretch);
    table->setShowGrid(true);
    message->setText(tr("Choose the version of each Category you'd like to keep or click the "
                        "<strong>Cancel</strong> button to see a reminder the next time you open this "
                        "document."));
    auto *menu = new QMenu(actionPopUp);
    // A disabled item serves as the heading of the styles below it.
    menu->addAction(tr("Set All to"))->setEnabled(false);
    const struct
    {
        const char *title;
        int tag;
    } styles[] = {{"Every Word Capitalized", everyWordCapitalized},
                  {"Only First Word Capitalized", onlyFirstWordCapitalized},
                  {"Every Word in Uppercase", upperCase},
                  {"Every Word in Lowercase", lowerCase}};
    for (const auto &style : styles) {
        QAction *item = menu->addAction(QStringLiteral("  ") + tr(style.title));
        item->setData(style.tag);
        // The tag is captured by value, since the loop variable is gone by the time the item is
        // triggered.
        connect(item, &QAction::triggered, this, [this, tag = style.tag] { action(tag); });
    }
    actionPopUp->setMenu(menu);
    connect(form.okButton, &QPushButton::clicked, this, &TLMResolveDuplicateCategoriesController::OK);
    connect(form.cancelButton, &QPushButton::clicked, this, &TLMResolveDuplicateCategoriesController::cancel);
}

TLMResolveDuplicateCategoriesController::~TLMResolveDuplicateCategoriesController()
{
    // The dialog has no parent to delete it. Deleting it here also removes the table before the
    // model, which goes later with the controller's children.
    delete dialog;
}

// The capitalising styles start from the lowercase name, so spellings that differ only in case
// lead to the same result: "FOOD" and "fOOD" both enter as "food". The method action relies on
// this to find the form among a row's choices. An unknown tag returns the name unchanged.
QString TLMResolveDuplicateCategoriesController::styled(const QString &name, int tag)
{
    switch (tag) {
    case everyWordCapitalized:
        return QVComboBoxCellAdditions::stringByCapitalizingEveryWord(name.toLower());
    case onlyFirstWordCapitalized:
        return QVComboBoxCellAdditions::stringByCapitalizingOnlyFirstWord(name.toLower());
    case upperCase:
        return name.toUpper();
    case lowerCase:
        return name.toLower();
    default:
        return name;
    }
}

// Puts the distinct styles of the first name in front, then the spellings not yet listed. For
// "food" and "fOOD", if both capitalising styles give "Food", the choices are "Food", "food",
// "FOOD" and "fOOD", and the count is 3, not 4.
QStringList TLMResolveDuplicateCategoriesController::choicesForNames(const QStringList &names,
                                                                     int *standardOptionsCount)
{
    QStringList choices;
    const QString first = names.value(0);
    for (const int tag : {everyWordCapitalized, onlyFirstWordCapitalized, lowerCase, upperCase}) {
        const QString form = styled(first, tag);
        if (!choices.contains(form))
            choices.append(form);
    }
    // Counted before the set's own spellings are added, since this number is where the separator
    // goes. Callers may pass null if they don't need it.
    if (standardOptionsCount)
        *standardOptionsCount = int(choices.size());
    for (const QString &name : names)
        if (!choices.contains(name))
            choices.append(name);
    return choices;
}

void TLMResolveDuplicateCategoriesController::setData(const QVariantMap &collisions)
{
    collisionData = collisions;
    if (!collisions.isEmpty()) {
        QVariantList nameArrays, selected, counts;
        for (const QVariant &names : collisions.value(nameArraysKey).toList()) {
            int standard = 0;
            const QStringList choices = choicesForNames(names.toStringList(), &standard);
            nameArrays.append(choices);
            // The first choice, the style with every word capitalised, is preselected, so OK
            // without any change returns that form for each set.
            selected.append(choices.value(0));
            counts.append(standard);
        }
        collisionData.insert(nameArraysKey, nameArrays);
        collisionData.insert(selectedNamesKey, selected);
        collisionData.insert(standardOptionsCountsKey, counts);
    }
    reloadTable();
}

// The reset must come first: it closes the old pop-ups, and the loop then opens one per row, each
// loading its entries and current choice from the model.
void TLMResolveDuplicateCategoriesController::reloadTable()
{
    static_cast<TLMResolveDuplicateCategoriesModel *>(model)->reload();
    for (int row = 0; row < model->rowCount(); ++row)
        table->openPersistentEditor(model->index(row, keepColumn));
}

// Works from the currently selected spelling of each row: "fOOD" with the tag upperCase becomes
// "FOOD". A row whose choices lack the result keeps its selection, so a selection is always one of
// the row's choices.
void TLMResolveDuplicateCategoriesController::action(int tag)
{
    if (tag < everyWordCapitalized || tag > lowerCase)
        return;
    const QVariantList nameArrays = collisionData.value(nameArraysKey).toList();
    QVariantList selected = collisionData.value(selectedNamesKey).toList();
    for (qsizetype row = 0; row < selected.size(); ++row) {
        const QString form = styled(selected.at(row).toString(), tag);
        // The styles are among every row's choices; the style of any spelling is one of them.
        if (nameArrays.value(row).toStringList().contains(form))
            selected[row] = form;
    }
    // This writes to the map without going through the model's setData, so no dataChanged is sent;
    // the reload is what makes the pop-ups show the new choices.
    collisionData.insert(selectedNamesKey, selected);
    reloadTable();
}

// Blocks in exec until the dialog is closed. The selections are copied out before the map is
// emptied, and only then does the dialog's result decide whether they are returned. An empty
// answer therefore means Cancel, or that there were no sets.
QStringList TLMResolveDuplicateCategoriesController::runForCollisions(const QVariantMap &collisions)
{
    setData(collisions);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = dialog->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
    const int result = dialog->exec();
    dialog->hide();
    QStringList chosen;
    for (const QVariant &name : collisionData.value(selectedNamesKey).toList())
        chosen.append(name.toString());
    setData(QVariantMap());
    return result == QDialog::Accepted ? chosen : QStringList();
}

// Ends the exec in runForCollisions with Accepted, the one result for which the spellings are
// returned.
void TLMResolveDuplicateCategoriesController::OK()
{
    dialog->accept();
}

void TLMResolveDuplicateCategoriesController::cancel()
{
    dialog->reject();
}

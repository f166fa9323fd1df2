// The window that asks, after a document has been loaded, which spelling to keep of each set of
// categories whose full names differ only in letter case. One row per set: the full name, and a
// pop-up of the spellings (the four capitalisation styles of the set's first name, then the set's
// own other spellings after a separator). "Set All to" applies one style to every row. OK answers
// the chosen spellings, Cancel none; it runs application-modally and returns when it closes.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class QAbstractTableModel;
class QLabel;
class QPushButton;
class QTableView;

class TLMResolveDuplicateCategoriesController : public QObject
{
    Q_OBJECT
public:
    // The style items of "Set All to", by tag.
    enum Style { everyWordCapitalized = 10, onlyFirstWordCapitalized = 11, upperCase = 12, lowerCase = 13 };

    static TLMResolveDuplicateCategoriesController &sharedResolveDuplicateCategoriesController();
    TLMResolveDuplicateCategoriesController();
    ~TLMResolveDuplicateCategoriesController() override;

    // "fullNames" and "nameArrays", one per set: the chosen spelling of each set after OK, an empty
    // list after Cancel.
    QStringList runForCollisions(const QVariantMap &collisions);
    // Copies the sets and prepares each one's choices ("nameArrays" replaced, "selectedNames" and
    // "standardOptionsCounts" added); an empty map drops them.
    void setData(const QVariantMap &collisions);
    QVariantMap data() const { return collisionData; }
    // Sets every row's choice to the style of the tag.
    void action(int tag);
    void OK();
    void cancel();

    // The choices of a name, the number of them that are styles first.
    static QStringList choicesForNames(const QStringList &names, int *standardOptionsCount);
    static QString styled(const QString &name, int tag);

    QDialog *window() const { return dialog; }
    QTableView *tableView() const { return table; }
    QLabel *messageField() const { return message; }
    QPushButton *actionButton() const { return actionPopUp; }

private:
    friend class TLMResolveDuplicateCategoriesModel;
    // The rows again, each with its pop-up.
    void reloadTable();
    QDialog *dialog = nullptr;
    QTableView *table = nullptr;
    QLabel *message = nullptr;
    QPushButton *actionPopUp = nullptr;
    QAbstractTableModel *model = nullptr;
    QVariantMap collisionData;
};

// One completion-list pane of the account sheet, Descriptions or To/From: how the account's lists
// are made (all texts used, some of them, or its own specific lists) and the specific lists, two
// groups of texts (Debits and Deposits, or To and From) in an outline with Add, Change, Remove and
// an Import pop-up over the other accounts. The pane writes nothing: OK stores its choice in the
// account, which the window then writes.
#pragma once

#include "widgets/outlines/ZARNOutlineViewDelegate.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QPushButton;
class QRadioButton;
class QVPopUpButton;
class TLMAccount;
class ZARNOutlineView;
class ZARNOutlineViewDataSource;
class ZARNOutlineViewItem;

class TLMSpecificListsPane : public QObject, public ZARNOutlineViewDelegate
{
    Q_OBJECT
public:
    enum class Kind { descriptions, toFrom };
    // The account's styles.
    enum Style { all = 0, some = 1, specific = 2 };
    struct Controls
    {
        QRadioButton *allButton = nullptr;
        QRadioButton *someButton = nullptr;
        QRadioButton *specificButton = nullptr;
        QVPopUpButton *somePopUp = nullptr;
        ZARNOutlineView *outline = nullptr;
        QPushButton *addButton = nullptr;
        QPushButton *changeButton = nullptr;
        QPushButton *removeButton = nullptr;
        QVPopUpButton *importButton = nullptr;
    };

    TLMSpecificListsPane(Kind kind, const Controls &controls, QObject *parent = nullptr);
    ~TLMSpecificListsPane() override;

    // The value key of every node: "description" or "toFrom".
    QString valueKey() const;
    ZARNOutlineViewDataSource &dataSource() const { return *source; }
    const Controls &controls() const { return shown; }

    // Fills the pane from the account; `accounts` (in name order) make the Import pop-up.
    void populate(TLMAccount &account, const QList<TLMAccount *> &accounts);
    // OK: the style of the cell that is on (the specific lists from the outline with Specific) and
    // the count of the Some pop-up.
    void storeInto(TLMAccount &account) const;

    void All_Button();
    void Some_Button();
    void Specific_Button();
    void Specific_Enable();
    void Specific_Disable();
    // A new empty text after the selected one, or at the end of the selected group; editing starts.
    void Add_Button();
    void Change();
    void Remove();
    void Outline_DoubleClick(const QModelIndex &clicked);
    // Appends the texts of the other account's lists that a group lacks (letter case ignored).
    void ImportFromAccount(TLMAccount *other);
    void Import_Button(int index);

    // The outline's delegate: group rows are never edited.
    std::optional<bool> outlineViewShouldEditTableColumn(ZARNOutlineView *, const ZARNTableColumn &,
                                                         const QModelIndex &item) override;

private:
    bool isGroup(const ZARNOutlineViewItem *item) const;
    ZARNOutlineViewItem *selectedItem() const;
    QStringList groupTexts(int group) const;
    void selectItem(const ZARNOutlineViewItem *item);

    Kind kind;
    Controls shown;
    ZARNOutlineViewDataSource *source = nullptr;
    QList<TLMAccount *> importAccounts;
};

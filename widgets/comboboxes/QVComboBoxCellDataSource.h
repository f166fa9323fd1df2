// Where a completing combo box takes its list from when it does not keep the items itself (the entry
// sheets' payees, descriptions and categories). Every question is optional: nothing means the source
// does not answer it, and the box then does without (see QVComboBoxCell).
#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class QVComboBoxCell;

class QVComboBoxCellDataSource
{
public:
    virtual ~QVComboBoxCellDataSource() = default;

    virtual std::optional<qint64> numberOfItemsInComboBoxCell(QVComboBoxCell *) { return std::nullopt; }
    virtual std::optional<QVariant> comboBoxCellObjectValueForItemAtIndex(QVComboBoxCell *, qint64)
    {
        return std::nullopt;
    }
    // The text the typed text completes to; a null string for none.
    virtual std::optional<QString> comboBoxCellCompletedString(QVComboBoxCell *, const QString &)
    {
        return std::nullopt;
    }
    // The index of the item that is the text; -1 for none.
    virtual std::optional<qint64> comboBoxCellIndexOfItemWithStringValue(QVComboBoxCell *, const QString &)
    {
        return std::nullopt;
    }
    // How far the item's text is indented, in points; 0 for none.
    virtual std::optional<qint64> comboBoxCellIndentationForItemAtIndex(QVComboBoxCell *, qint64)
    {
        return std::nullopt;
    }
    // The item to select for a text that is no item; -1 for none.
    virtual std::optional<qint64> comboBoxCellIndexOfItemToSelectForStringValue(QVComboBoxCell *,
                                                                                const QString &)
    {
        return std::nullopt;
    }
};

// Completion the kit attaches to an editable QComboBox made in code (nothing attaches it to every
// combo box). Typing at the end of the text completes it from the list: the letters typed stay as
// typed and the rest of the item follows, selected. When editing ends, text that equals an item
// but for letter case takes the item's spelling. Setting the text, or opening the list, scrolls the
// item the data source names to the top of the list. The list is the combo box's items unless a
// data source answers for it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <optional>

class QComboBox;
class ZARNComboBoxCell;

// The questions the cell asks of a data source; each optional: the defaults answer nothing.
class ZARNComboBoxCellDataSource
{
public:
    virtual ~ZARNComboBoxCellDataSource() = default;
    virtual std::optional<qint64> numberOfItemsInComboBoxCell(ZARNComboBoxCell *) { return std::nullopt; }
    virtual std::optional<QVariant> comboBoxCellObjectValueForItemAtIndex(ZARNComboBoxCell *, qint64 index)
    {
        Q_UNUSED(index);
        return std::nullopt;
    }
    // The item completing `typed`; a null string for none.
    virtual std::optional<QString> comboBoxCellCompletedString(ZARNComboBoxCell *, const QString &typed)
    {
        Q_UNUSED(typed);
        return std::nullopt;
    }
    virtual std::optional<qint64> comboBoxCellIndexOfItemWithStringValue(ZARNComboBoxCell *,
                                                                         const QString &value)
    {
        Q_UNUSED(value);
        return std::nullopt;
    }
};

class ZARNComboBoxCell : public QObject
{
    Q_OBJECT
public:
    // Attaches to `comboBox` (made editable, its own completer removed); owned by it.
    explicit ZARNComboBoxCell(QComboBox *comboBox);

    QComboBox *comboBox() const { return combo; }
    // Not owned; it must outlive its use.
    ZARNComboBoxCellDataSource *dataSource() const { return source; }
    void setDataSource(ZARNComboBoxCellDataSource *dataSource) { source = dataSource; }

    // `typed` followed by the rest of the first item it begins (letter case ignored); null for none.
    QString completedString(const QString &typed);
    // Gives the text the list's spelling when an item equals it but for letter case.
    void endEditing();
    // Sets the text and scrolls the data source's item for it to the top of the list.
    void setStringValue(const QString &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textEdited(const QString &text);
    void scrollToItemWithStringValue(const QString &value);
    QList<QString> listValues(bool &answered);

    QPointer<QComboBox> combo;
    ZARNComboBoxCellDataSource *source = nullptr;
    QString previousText;
};

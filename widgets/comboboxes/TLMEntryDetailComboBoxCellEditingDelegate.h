// What the owner of a to/from or description box decides about the offer to give every spelling
// of the text in hand the same letter case. Every call is optional: nothing (or a call left as it
// is) means not answered; then no offer is made, the button keeps its placeholder title and no
// tooltip, and a click does nothing.
#pragma once

#include <QString>

#include <optional>

class TLMEntryDetailComboBoxCell;

class TLMEntryDetailComboBoxCellEditingDelegate
{
public:
    virtual ~TLMEntryDetailComboBoxCellEditingDelegate() = default;

    // The button's title and tooltip for the string.
    virtual std::optional<QString> replaceMessageForEntryDetailComboBoxCell(TLMEntryDetailComboBoxCell *,
                                                                            const QString &editingString)
    {
        Q_UNUSED(editingString);
        return std::nullopt;
    }
    virtual std::optional<QString>
    replaceButtonToolTipForEntryDetailComboBoxCell(TLMEntryDetailComboBoxCell *, const QString &editingString)
    {
        Q_UNUSED(editingString);
        return std::nullopt;
    }
    // Editing is about to end, and has ended.
    virtual void entryDetailComboBoxCellWillEndEditing(TLMEntryDetailComboBoxCell *) {}
    virtual void entryDetailComboBoxCellDidEndEditing(TLMEntryDetailComboBoxCell *) {}
    // The user clicked the button: every spelling of the string is to become this one.
    virtual void entryDetailComboBoxCellDidReplaceWithString(TLMEntryDetailComboBoxCell *,
                                                             const QString &string)
    {
        Q_UNUSED(string);
    }
    // Whether the string differs only in letter case from strings already in use.
    virtual std::optional<bool> shouldPresentReplaceOptionForString(const QString &string,
                                                                    TLMEntryDetailComboBoxCell *)
    {
        Q_UNUSED(string);
        return std::nullopt;
    }
};

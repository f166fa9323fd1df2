// An amount formatter of the model as the kit's text fields see it. A field shows amounts through
// one of these and edits them through another made with `editing` set, whose text for a value is
// the editing text ("1234.50" for "$ 1,234.50").
#pragma once

#include "model/formatters/TLMAmountFormatter.h"
#include "widgets/text/QVTextFieldFormatter.h"

#include <memory>

class TLMAmountFieldFormatter : public QVTextFieldFormatter
{
public:
    explicit TLMAmountFieldFormatter(std::shared_ptr<TLMAmountFormatter> formatter, bool editing = false);

    QString stringForObjectValue(const QVariant &value) const override;
    QString editingStringForObjectValue(const QVariant &value) const override;
    std::optional<double> numberFromString(const QString &text) const override;
    // As above; text that is no amount leaves why the amount reader refused it in `why`.
    std::optional<double> numberFromString(const QString &text, QString *why) const;
    void beginEditing() override;

    TLMAmountFormatter &amountFormatter() const { return *formatter; }

private:
    std::shared_ptr<TLMAmountFormatter> formatter;
    bool editing;
};

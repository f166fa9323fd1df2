// The program's colour schemes of the etched pop-up button: the etched label's five colours of the
// matching field scheme; the highlight colours stay the button's own.
#pragma once

#include "widgets/buttons/ZARNChiseledTextPopUpButton.h"

class TLMChiseledTextPopUpButton : public ZARNChiseledTextPopUpButton
{
    Q_OBJECT
public:
    explicit TLMChiseledTextPopUpButton(QWidget *parent = nullptr);
    QColor classColor(ZARNChiseledPopUpColor which) const override;
};

class TLMChiseledTextPopUpButton_2 : public TLMChiseledTextPopUpButton
{
    Q_OBJECT
public:
    explicit TLMChiseledTextPopUpButton_2(QWidget *parent = nullptr);
    QColor classColor(ZARNChiseledPopUpColor which) const override;
};

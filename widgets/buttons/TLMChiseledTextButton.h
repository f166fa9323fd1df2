// The program's colour scheme of the etched button: near-black text with a light grey shadow.
#pragma once

#include "widgets/buttons/QVChiseledTextButton.h"

class TLMChiseledTextButton : public QVChiseledTextButton
{
    Q_OBJECT
public:
    explicit TLMChiseledTextButton(Kind kind = Kind::pushButton, QWidget *parent = nullptr);
    TLMChiseledTextButton(Kind kind, const QString &title, QWidget *parent = nullptr);

protected:
    QColor classColor(ZARNChiseledColor which) const override;
};

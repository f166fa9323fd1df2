// The program's colour schemes of the etched label: each replaces only the five class colours
// (and, for the second and third, sets the shadow one point below the text). The third draws its
// text in the inactive colour also while disabled, and draws nothing while its field editor edits it
// (TLMChiseledTextFieldCell), so that the editor's text shows alone.
#pragma once

#include "widgets/text/ZARNChiseledTextField.h"

class TLMChiseledTextField : public ZARNChiseledTextField
{
    Q_OBJECT
public:
    explicit TLMChiseledTextField(QWidget *parent = nullptr);
    explicit TLMChiseledTextField(const QString &text, QWidget *parent = nullptr);

    // The scheme's five colours, which the etched pop-up buttons of the same scheme share.
    static QColor schemeColor(ZARNChiseledColor which);

protected:
    QColor classColor(ZARNChiseledColor which) const override;
};

class TLMChiseledTextField_2 : public TLMChiseledTextField
{
    Q_OBJECT
public:
    explicit TLMChiseledTextField_2(QWidget *parent = nullptr);

    static QColor schemeColor(ZARNChiseledColor which);

protected:
    QColor classColor(ZARNChiseledColor which) const override;
    void initShadow();
};

class TLMChiseledTextField_3 : public TLMChiseledTextField
{
    Q_OBJECT
public:
    explicit TLMChiseledTextField_3(QWidget *parent = nullptr);

    bool suspendDrawing() const { return suspended; }
    void setSuspendDrawing(bool suspend);

protected:
    // Disabled is the class's inactive colour, whatever a subclass makes that.
    QColor classColor(ZARNChiseledColor which) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool suspended = false;
};

// The pop-up button of view-based table rows: its title turns white, bold and shadowed while its
// row is selected or its background style is not the normal one.
#pragma once

#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/rowviews/QVTableRowViewCell.h"

#include <optional>

class QVTableRowViewPopUpButton : public QVPopUpButton, public QVTableRowViewCell
{
    Q_OBJECT
public:
    explicit QVTableRowViewPopUpButton(QWidget *parent = nullptr);

    int backgroundStyle() const override { return cellBackgroundStyle; }
    void setBackgroundStyle(int backgroundStyle) override { cellBackgroundStyle = backgroundStyle; }
    // The selected item's title, unless another text is being shown.
    QVTableRowViewCellText cellText() const override;
    void setCellText(const QVTableRowViewCellText &text) override;
    QFont cellFont() const override { return font(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int cellBackgroundStyle = 0;
    std::optional<QVTableRowViewCellText> shownText;
};

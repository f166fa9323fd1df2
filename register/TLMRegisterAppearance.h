// What a register's cells are drawn with: the font, the deposits and debits colours and their
// future forms, whether balances and amounts take the colour of their sign, and the row height.
// The window keeps one for its registers and hands it to each; fromPreferences() is what a register
// draws with until it is given one.
#pragma once

#include <QColor>
#include <QFont>

struct TLMRegisterAppearance
{
    QFont font;
    QColor depositsColor;
    QColor debitsColor;
    // What the colours' alpha is multiplied by for entries dated after today.
    double futureEntriesAlpha = 0.5;
    bool useColorsForAccountBalancesAndTotals = true;
    int rowHeight = 18;

    QColor futureDepositsColor() const { return withAlphaMultiplied(depositsColor); }
    QColor futureDebitsColor() const { return withAlphaMultiplied(debitsColor); }
    QColor colorFor(bool debit, bool future) const
    {
        return debit ? (future ? futureDebitsColor() : debitsColor)
                     : (future ? futureDepositsColor() : depositsColor);
    }

    // From the user's preferences: their colours, alpha, sign colouring and entry font size.
    static TLMRegisterAppearance fromPreferences();

private:
    QColor withAlphaMultiplied(const QColor &color) const
    {
        QColor future = color;
        future.setAlphaF(float(color.alphaF() * futureEntriesAlpha));
        return future;
    }
};

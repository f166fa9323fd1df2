// The measures of a check's elements that do not depend on the page: an element's text size, the
// stars in front of a protected amount and the rows and columns of a split-line table.
#pragma once

#include "checks/TLMCheckDictionary.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

// The element's "Font Size", else the template's (13 when neither has one). A check element is
// never drawn below its "Minimum Font Size", which defaults to the template's size.
double TLMCheckElementFontSize(const TLMCheckDictionary &element, const TLMCheckDictionary &checkTemplate,
                               bool checkElement);

// The font of that name, or the user's font when none is installed, at `size` points.
QFont TLMCheckFont(const QString &family, double size);
// The element's "Font Name" when such a font is installed, else the template's.
QString TLMCheckElementFontFamily(const TLMCheckDictionary &element, const TLMCheckDictionary &checkTemplate);

// The amount trimmed, with up to three "*" put in front while it stays more than 10 points narrower
// than the element.
QString TLMProtectedAmountText(const QString &amount, const QFontMetricsF &metrics, double elementWidth);

// A split-line table fitted into its box: the font size tried down from the element's size in
// quarter points until the lines fit or the minimum size is reached.
struct TLMSplitLineTableLayout
{
    double fontSize = 0;
    int lineHeight = 0;
    // Row pitch: the line and a 2-point gap.
    int rowPitch = 0;
    int rows = 0;
};
TLMSplitLineTableLayout TLMFitSplitLineTable(int lineCount, double height, double fontSize,
                                             double minimumFontSize, const QString &family);
// The amount column: for each shown line the widest amount so far (truncated), plus 2 points per
// line. The category and description columns share what is left, less two 6-point gaps.
int TLMSplitLineAmountColumnWidth(const QStringList &amounts, const QFontMetricsF &metrics);
int TLMSplitLineTextColumnWidth(double width, int amountColumnWidth);

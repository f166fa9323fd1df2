/*
 * Works out the text sizes, fonts, rows and column widths of check elements from their
 * dictionaries and from measured text. An element's own value goes before the template's. The
 * table fit measures with the font TLMCheckFont() returns, so a family that is not installed is
 * measured in its substitute.
 */
#include "checks/TLMCheckElementLayout.h"

#include "widgets/drawing/ZARNTransformedTextDrawing.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

constexpr double defaultFontSize = 13.0;

} // namespace

double TLMCheckElementFontSize(const TLMCheckDictionary &element, const TLMCheckDictionary &checkTemplate,
                               bool checkElement)
{
    const double templateSize = checkTemplate.number(QStringLiteral("Font Size"), defaultFontSize);
    const double size = element.number(QStringLiteral("Font Size"), templateSize);
    if (!checkElement)
        return size;
    // With a template size of 12 and no minimum of its own, an element of size 9 comes out at 12;
    // a minimum of 8 lets the 9 stand.
    return std::max(size, element.number(QStringLiteral("Minimum Font Size"), templateSize));
}

namespace {

// A page asks about the same few families thousands of times; the answers are kept (main thread).
bool isInstalled(const QString &family)
{
    // Answers last until the program ends, so a font installed after its first lookup goes
    // unnoticed.
    static QHash<QString, bool> installed;
    auto known = installed.find(family);
    if (known == installed.end())
        known = installed.insert(family, !family.isEmpty() &&
                                             QFontDatabase::families().contains(family, Qt::CaseInsensitive));
    return known.value();
}

} // namespace

QFont TLMCheckFont(const QString &family, double size)
{
    QFont font = isInstalled(family) ? QFont(family) : QGuiApplication::font();
    if (size > 0)
        font.setPointSizeF(size);
    return font;
}

QString TLMCheckElementFontFamily(const TLMCheckDictionary &element, const TLMCheckDictionary &checkTemplate)
{
    const QString own = element.string(QStringLiteral("Font Name"));
    return isInstalled(own) ? own : checkTemplate.string(QStringLiteral("Font Name"));
}

QString TLMProtectedAmountText(const QString &amount, const QFontMetricsF &metrics, double elementWidth)
{
    QString text = amount.trimmed();
    // The text is measured again after each star: with 5-point stars, a 42-point amount in a
    // 60-point element grows to 47, then 52, and stops there with two.
    for (int stars = 0; stars < 3 && metrics.horizontalAdvance(text) < elementWidth - 10; ++stars)
        text.prepend(u'*');
    return text;
}

TLMSplitLineTableLayout TLMFitSplitLineTable(int lineCount, double height, double fontSize,
                                             double minimumFontSize, const QString &family)
{
    TLMSplitLineTableLayout layout;
    if (lineCount < 1)
        return layout;
    const int available = int(height);
    for (double size = fontSize;; size -= 0.25) {
        const QFontMetricsF metrics(TLMCheckFont(family, size), ZARNPointsPaintDevice());
        layout.fontSize = size;
        layout.lineHeight = int(metrics.height());
        layout.rowPitch = layout.lineHeight + 2;
        layout.rows = layout.rowPitch > 0 ? available / layout.rowPitch : 0;
        // The last row needs no gap below it: a height of 62 with a line of 14 and a pitch of 16
        // gives 3 rows and 14 left over, enough for a fourth.
        if (layout.rowPitch > 0 && available % layout.rowPitch >= layout.lineHeight)
            ++layout.rows;
        // The 0.25 limit ends the loop even for a minimum of zero or less. At either limit the
        // rows may still be fewer than the lines.
        if (lineCount <= layout.rows || size <= minimumFontSize || size <= 0.25)
            return layout;
    }
}

int TLMSplitLineAmountColumnWidth(const QStringList &amounts, const QFontMetricsF &metrics)
{
    int width = 0;
    for (const QString &amount : amounts) {
        const double measured = metrics.horizontalAdvance(amount);
        if (measured > width)
            width = int(measured);
        // Widths of 30.6, 20 and 40.2 take the column to 32, 34 and then 42.
        width += 2;
    }
    return width;
}

int TLMSplitLineTextColumnWidth(double width, int amountColumnWidth)
{
    return int((width - (amountColumnWidth + 6 + 6)) / 2);
}

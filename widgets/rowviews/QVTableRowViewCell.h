// A control placed in a row of a view-based kit table that draws its text white, bold and
// shadowed while its row is selected (or while its background style is not the normal one), and
// shows its own text again afterwards, to the letter and format. A control takes part by
// answering this interface and wrapping its drawing in `drawDecoratedIfNeeded`; the row view
// (QVTableRowView) repaints it when the row's selection flips.
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <functional>

class QPainter;
class QWidget;

// A text with formats over ranges of it.
struct QVTableRowViewCellText
{
    QString text;
    QList<QTextLayout::FormatRange> formats;
};
bool operator==(const QVTableRowViewCellText &a, const QVTableRowViewCellText &b);

class QVTableRowViewCell
{
public:
    // A format property: the text is drawn over its shadow, one point lower in black at 0.8 alpha.
    static constexpr int shadowProperty = QTextFormat::UserProperty + 40;

    virtual ~QVTableRowViewCell() = default;
    // 0 is the normal style; any other value decorates the text wherever the control is.
    virtual int backgroundStyle() const = 0;
    virtual void setBackgroundStyle(int style) = 0;
    virtual QVTableRowViewCellText cellText() const = 0;
    virtual void setCellText(const QVTableRowViewCellText &text) = 0;
    // The font of text that carries none.
    virtual QFont cellFont() const = 0;

    // Whether `control` lies in a selected row of a view-based table that has row views.
    static bool isInSelectedRow(const QWidget *control);
    // The copy drawn decorated: shadowed over the whole text, the cell's font where the text
    // carries none at all, every font bold, white.
    static QVTableRowViewCellText decoratedText(const QVTableRowViewCellText &text, const QFont &cellFont);
    // Runs `draw` with the decorated text shown and the background style 0 when the text is to be
    // decorated, then puts the kept text and style back; otherwise just runs it.
    static void drawDecoratedIfNeeded(QWidget *control, QVTableRowViewCell &cell,
                                      const std::function<void()> &draw);
    // Draws a text with its formats (and shadow) in a rect, left aligned and centred vertically.
    static void drawText(QPainter &painter, const QRectF &rect, const QVTableRowViewCellText &text,
                         const QFont &font, const QColor &color);
};

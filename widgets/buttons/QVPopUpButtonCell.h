// The kit's pop-up cell for table and outline columns: no bezel, only a text and a small knob at
// the right edge. The text shown can differ from the cell's title (the model's display text), by
// the first rule that applies:
//   1. the display attributed string, when set;
//   2. the display string, in the display attributes when set, else in the cell's own font and
//      colour;
//   3. the display attributes alone: the title in them, a single space when there is no title (so
//      that the cell keeps a height);
//   4. the title as the view draws it.
// In a row whose contents a kit table highlights, the shown text turns white (and bold with the
// table's bold style) through the display attributes. The values are the column's, shared by all
// its cells.
#pragma once

#include <QFont>
#include <QStyledItemDelegate>
#include <QTextCharFormat>

#include <optional>

class QComboBox;

// A text with one set of attributes (font and colour).
struct QVPopUpButtonCellText
{
    QString text;
    QTextCharFormat attributes;
};

class QVPopUpButtonCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Width of the knob strip at the right edge.
    static constexpr int knobStripWidth = 10;
    // What `cellSize` adds to the shown text's size.
    static constexpr QSize textPadding{22, 4};

    explicit QVPopUpButtonCell(QObject *parent = nullptr);

    std::optional<QString> displayString() const { return shownString; }
    void setDisplayString(const std::optional<QString> &string) { shownString = string; }
    std::optional<QVPopUpButtonCellText> displayAttributedString() const { return shownAttributedString; }
    void setDisplayAttributedString(const std::optional<QVPopUpButtonCellText> &text)
    {
        shownAttributedString = text;
    }
    std::optional<QTextCharFormat> displayAttributes() const { return shownAttributes; }
    void setDisplayAttributes(const std::optional<QTextCharFormat> &attributes)
    {
        shownAttributes = attributes;
    }

    // The text the rules choose for a cell whose title is `title`, drawn by default in `font` and
    // `color`; nothing under rule 4.
    std::optional<QVPopUpButtonCellText> shownText(const QString &title, const QFont &font,
                                                   const QColor &color) const;
    // The shown text's size plus textPadding; under rule 4, Qt's size of the cell.
    QSize cellSize(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // Where the knob image sits in a cell's rect: centred in the knob strip, on whole points.
    static QRectF knobRect(const QRectF &cellRect);

    // Choosing an item from the cell's editor and typing to find one leave a line in the log.
    void selectItem(QComboBox *editor, int index) const;
    void doPopupSearchString(QComboBox *editor, const QString &search) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    std::optional<QString> shownString;
    std::optional<QVPopUpButtonCellText> shownAttributedString;
    std::optional<QTextCharFormat> shownAttributes;
};

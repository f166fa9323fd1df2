#include "widgets/drawing/ZARNItemTextDrawing.h"

#include <QApplication>
#include <QCache>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionViewItem>
#include <QTextLayout>
#include <QWidget>
#include <QtMath>

#include <algorithm>
#include <optional>

namespace ZARNItemTextDrawing {

namespace {

bool isFusion(const QStyle *style)
{
    return style && qstrcmp(style->metaObject()->className(), "QFusionStyle") == 0;
}

// Whether a view's style sheet only sets its items' height ("QTreeView::item { height: 20px; }"),
// so that its items are drawn as the application's style draws them: no sheet of its own widget
// style, its windows or the application says more.
bool styleSheetOnlySizesItems(const QWidget *view)
{
    if (!view || view->testAttribute(Qt::WA_SetStyle) || !qApp->styleSheet().isEmpty())
        return false;
    for (const QWidget *above = view->parentWidget(); above; above = above->parentWidget())
        if (!above->styleSheet().isEmpty())
            return false;
    static QString lastSheet;
    static bool lastSizesItems = false;
    const QString sheet = view->styleSheet();
    if (sheet != lastSheet) {
        static const QRegularExpression heights(
            QStringLiteral("^(\\s*\\w+::item\\s*\\{\\s*height\\s*:\\s*\\d+px\\s*;?\\s*\\})+\\s*$"));
        lastSheet = sheet;
        lastSizesItems = heights.match(sheet).hasMatch();
    }
    return lastSizesItems;
}

// The style that draws the cell's item when it is Fusion, whose drawing this repeats: the view's
// own, or the application's under a style sheet that only sizes the items. Null for any other (a
// subclass, a proxy or a style sheet may draw otherwise).
const QStyle *fusionDrawing(const QStyleOptionViewItem &cell, const QStyle *style)
{
    if (isFusion(style))
        return style;
    if (style && qstrcmp(style->metaObject()->className(), "QStyleSheetStyle") == 0 &&
        isFusion(QApplication::style()) && styleSheetOnlySizesItems(cell.widget))
        return QApplication::style();
    return nullptr;
}

// Text that may lay out in more than one line, or that eliding treats apart (U+009C separates the
// variants of a text), is left to the style; so are tabs, whose stops it does not vary.
bool isOneLine(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

// A cell's text laid out as the style lays it out, for a cell of its width: the text shown (elided
// when it does not fit), its one line as wide as the room it is drawn in, which aligns it; the whole
// text's natural width and height, and the size of its layout, which the style places.
struct LaidOutText
{
    LaidOutText(const QStyleOptionViewItem &cell, int margin) : shown(cell.text, cell.font)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::ManualWrap);
        option.setTextDirection(cell.direction);
        option.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
        shown.setTextOption(option);
        // The glyphs are shaped once for the layout and the drawings.
        shown.setCacheEnabled(true);
        shown.beginLayout();
        QTextLine line = shown.createLine();
        const int cellRoom = cell.rect.width() - 2 * margin;
        line.setLineWidth(cellRoom);
        natural = line.naturalTextWidth();
        height = line.height();
        const int room = roomWidth(cell, margin);
        if (room != cellRoom)
            line.setLineWidth(room);
        line.setPosition(QPointF(0, 0));
        shown.endLayout();
        bounds = shown.boundingRect().size().toSize();
        if (natural <= room)
            return;
        shown.setText(QFontMetrics(cell.font).elidedText(cell.text, cell.textElideMode, room));
        shown.beginLayout();
        line = shown.createLine();
        if (line.isValid()) {
            line.setLineWidth(room);
            line.setPosition(QPointF(0, 0));
        }
        shown.endLayout();
    }

    // The size the style gives the text: its natural width with the margins, its height.
    QSize size(int margin) const { return QSize(qCeil(natural) + 2 * margin, qCeil(height)); }

    // The text's box is the whole cell where the decoration shows as selected, else as wide as the
    // text, at most the cell; the room is the box less its margins.
    int roomWidth(const QStyleOptionViewItem &cell, int margin) const
    {
        const int box = cell.showDecorationSelected ? cell.rect.width()
                                                    : std::min(size(margin).width(), cell.rect.width());
        return box - 2 * margin;
    }

    QTextLayout shown;
    qreal natural = 0;
    qreal height = 0;
    QSize bounds;
};

// What the laying out of a cell's text depends on.
struct LaidOutTextKey
{
    QString text;
    QFont font;
    int width;
    int margin;
    int direction;
    int alignment;
    int elideMode;
    bool wholeCell;

    bool operator==(const LaidOutTextKey &) const = default;
};

size_t qHash(const LaidOutTextKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.width, key.margin, key.direction, key.alignment,
                      key.elideMode, key.wholeCell);
}

} // namespace

struct LaidOutTexts::Kept
{
    QCache<LaidOutTextKey, LaidOutText> texts{512};
};

LaidOutTexts::LaidOutTexts() : kept(std::make_unique<Kept>()) {}

LaidOutTexts::~LaidOutTexts() = default;

namespace {

// Where the style puts a cell's text, its selection and its focus frame: the whole cell where the
// decoration shows as selected, else a box of the text's size aligned in the cell; without text,
// the font's height.
class TextBox
{
public:
    TextBox(const QStyleOptionViewItem &cell, int margin, LaidOutTexts::Kept *kept)
        : cell(cell), margin(margin)
    {
        if (cell.text.isEmpty())
            return;
        if (!kept) {
            owned.emplace(cell, margin);
            text = &*owned;
            return;
        }
        LaidOutTextKey key{cell.text,          cell.font,
                           cell.rect.width(),  margin,
                           cell.direction,     int(cell.displayAlignment),
                           cell.textElideMode, cell.showDecorationSelected};
        text = kept->texts.object(key);
        if (!text) {
            auto *made = new LaidOutText(cell, margin);
            kept->texts.insert(std::move(key), made);
            text = made;
        }
    }

    QRect rect() const
    {
        if (cell.showDecorationSelected)
            return cell.rect;
        return QStyle::alignedRect(cell.direction, cell.displayAlignment, size().boundedTo(cell.rect.size()),
                                   cell.rect);
    }

    // The text in the box, less the margins: set at the room's left and at the top the whole text's
    // height takes under the vertical alignment.
    void draw(QPainter *painter) const
    {
        const QRect room = rect().adjusted(margin, 0, -margin, 0);
        const QRect placed =
            QStyle::alignedRect(Qt::LayoutDirectionAuto, cell.displayAlignment, text->bounds, room);
        text->shown.draw(painter, QPointF(room.x(), placed.top()));
    }

    bool hasText() const { return text; }

private:
    QSize size() const
    {
        if (!cell.features.testFlag(QStyleOptionViewItem::HasDisplay))
            return QSize(0, cell.fontMetrics.height());
        if (text)
            return text->size(margin);
        // An empty text is one empty line high.
        QTextLayout empty(QString(), cell.font);
        empty.beginLayout();
        const QTextLine line = empty.createLine();
        const qreal emptyHeight = line.isValid() ? line.height() : 0;
        empty.endLayout();
        return emptyHeight > 0 ? QSize(2 * margin, qCeil(emptyHeight))
                               : QSize(2 * margin, cell.fontMetrics.height());
    }

    const QStyleOptionViewItem &cell;
    const int margin;
    std::optional<LaidOutText> owned;
    const LaidOutText *text = nullptr;
};

QPalette::ColorGroup groupOf(bool enabled, const QStyleOptionViewItem &cell)
{
    if (!enabled)
        return QPalette::Disabled;
    return cell.state.testFlag(QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
}

// The cell's ground as PE_PanelItemViewItem draws it; a brush without a style paints nothing.
void drawGround(QPainter *painter, const QStyleOptionViewItem &cell, const TextBox &box)
{
    const QWidget *widget = cell.widget;
    const QPalette::ColorGroup group =
        groupOf(widget ? widget->isEnabled() : cell.state.testFlag(QStyle::State_Enabled), cell);
    const bool selected = cell.state.testFlag(QStyle::State_Selected);
    const QBrush &highlight = cell.palette.brush(group, QPalette::Highlight);
    if (selected && cell.showDecorationSelected) {
        if (highlight.style() != Qt::NoBrush)
            painter->fillRect(cell.rect, highlight);
        return;
    }
    if (cell.backgroundBrush.style() != Qt::NoBrush) {
        const QPointF origin = painter->brushOrigin();
        painter->setBrushOrigin(cell.rect.topLeft());
        painter->fillRect(cell.rect, cell.backgroundBrush);
        painter->setBrushOrigin(origin);
    }
    if (selected && highlight.style() != Qt::NoBrush)
        painter->fillRect(box.rect(), highlight);
}

void drawText(QPainter *painter, const QStyleOptionViewItem &cell, const TextBox &box)
{
    const QPalette::ColorGroup group = groupOf(cell.state.testFlag(QStyle::State_Enabled), cell);
    painter->setPen(cell.palette.color(
        group, cell.state.testFlag(QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    box.draw(painter);
}

void drawFocusFrame(QPainter *painter, const QStyleOptionViewItem &cell, const TextBox &box,
                    const QStyle *style)
{
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(cell);
    focus.rect = box.rect();
    focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    const QPalette::ColorGroup group =
        cell.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    focus.backgroundColor = cell.palette.color(
        group, cell.state.testFlag(QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, cell.widget);
}

} // namespace

namespace {

// Without an icon or a check box the text takes the whole cell, but for a decoration below.
bool isTextAlone(const QStyleOptionViewItem &cell)
{
    return !cell.features.testAnyFlags(QStyleOptionViewItem::HasDecoration |
                                       QStyleOptionViewItem::HasCheckIndicator |
                                       QStyleOptionViewItem::WrapText) &&
           !cell.state.testFlag(QStyle::State_Editing) &&
           cell.decorationPosition != QStyleOptionViewItem::Bottom &&
           (cell.features.testFlag(QStyleOptionViewItem::HasDisplay) || cell.text.isEmpty()) &&
           isOneLine(cell.text);
}

void drawWith(QPainter *painter, const QStyleOptionViewItem &cell, const QStyle *fusion,
              LaidOutTexts::Kept *kept)
{
    const TextBox box(cell, fusion->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1,
                      kept);
    const bool focus = cell.state.testFlag(QStyle::State_HasFocus);
    // The ground alone fills rects inside the cell: only text and a focus frame need the clip.
    if (!box.hasText() && !focus && cell.rect.isValid()) {
        drawGround(painter, cell, box);
        return;
    }
    painter->save();
    painter->setClipRect(cell.rect, Qt::IntersectClip);
    drawGround(painter, cell, box);
    if (box.hasText())
        drawText(painter, cell, box);
    if (focus)
        drawFocusFrame(painter, cell, box, fusion);
    painter->restore();
}

} // namespace

bool drawsLikeStyle(const QStyleOptionViewItem &cell, const QStyle *style)
{
    return isTextAlone(cell) && fusionDrawing(cell, style);
}

bool rowGroundDrawsNothing(const QStyleOptionViewItem &cell, const QStyle *style)
{
    if (cell.state.testFlag(QStyle::State_Selected) || !fusionDrawing(cell, style))
        return false;
    if (!cell.features.testFlag(QStyleOptionViewItem::Alternate))
        return true;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        if (cell.palette.brush(group, QPalette::AlternateBase).style() != Qt::NoBrush)
            return false;
    return true;
}

void draw(QPainter *painter, const QStyleOptionViewItem &cell, const QStyle *style, LaidOutTexts *texts)
{
    drawWith(painter, cell, fusionDrawing(cell, style), texts ? texts->kept.get() : nullptr);
}

void drawItem(QPainter *painter, const QStyleOptionViewItem &cell, const QStyle *style, LaidOutTexts *texts)
{
    const QStyle *fusion = isTextAlone(cell) ? fusionDrawing(cell, style) : nullptr;
    if (fusion)
        drawWith(painter, cell, fusion, texts ? texts->kept.get() : nullptr);
    else
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
}

} // namespace ZARNItemTextDrawing

// The pop-up cell's shown text and size, and tokens in text: their size, baseline, copying and
// pasting, including token data from outside that is not what it claims to be.

#include "widgets/buttons/QVPopUpButtonCell.h"
#include "foundation/diagnostics/QVLog.h"
#include "platform/QVPropertyList.h"
#include "widgets/buttons/QVPopUpButtonTextAttachmentAwareTextView.h"

#include "widgets/TestTableWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace {

// Differs from the application font in slant, size and colour, so the tests can tell these
// attributes from the view's own look.
QTextCharFormat redItalic()
{
    QTextCharFormat format;
    QFont font = QApplication::font();
    font.setItalic(true);
    font.setPointSize(18);
    format.setFont(font);
    format.setForeground(QColor(Qt::red));
    return format;
}

// A one-column table whose cell holds "Monthly".
struct CellFixture
{
    // The model is declared before the table and so outlives it on destruction. The table does not
    // own its delegate; the cell is freed because the table is its parent.
    QStandardItemModel model{1, 1};
    QTableView table;
    QVPopUpButtonCell *cell = new QVPopUpButtonCell(&table);

    CellFixture()
    {
        model.setItem(0, 0, new QStandardItem(QStringLiteral("Monthly")));
        table.setModel(&model);
        table.setItemDelegateForColumn(0, cell);
        table.resize(300, 200);
    }
    // Rewrites the single item and returns its index, so a title given here replaces the one
    // before, "Monthly" included.
    QModelIndex index(const QString &title)
    {
        model.item(0, 0)->setText(title);
        return model.index(0, 0);
    }
    // Takes font, palette and state from the table but no text, which leaves the title to the
    // index passed beside it.
    QStyleOptionViewItem option() const
    {
        QStyleOptionViewItem option;
        option.initFrom(&table);
        return option;
    }
};

} // namespace

TEST(QVPopUpButtonCell, ShownTextByTheFirstRuleThatApplies)
{
    CellFixture f;
    const QFont font = QApplication::font();
    const QColor black = Qt::black;
    EXPECT_FALSE(f.cell->shownText(QStringLiteral("Monthly"), font, black))
        << "nothing set: the view's own text";

    f.cell->setDisplayAttributes(redItalic());
    auto shown = f.cell->shownText(QStringLiteral("Monthly"), font, black);
    // An assertion, not an expectation, because the lines below dereference the result.
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text, QStringLiteral("Monthly"));
    EXPECT_EQ(shown->attributes.foreground().color(), QColor(Qt::red));
    EXPECT_EQ(f.cell->shownText(QString(), font, black)->text, QStringLiteral(" "))
        << "no title keeps a height";

    // The red attributes are cleared first, so the colour and font checked next can come only from
    // the arguments.
    f.cell->setDisplayAttributes(std::nullopt);
    f.cell->setDisplayString(QStringLiteral("Weekly"));
    shown = f.cell->shownText(QStringLiteral("Monthly"), font, black);
    EXPECT_EQ(shown->text, QStringLiteral("Weekly"));
    EXPECT_EQ(shown->attributes.foreground().color(), black) << "the cell's own colour";
    EXPECT_EQ(shown->attributes.font(), font);

    // The display string "Weekly" is still set at this point, so "Every day" shows that the
    // attributed string goes before it.
    f.cell->setDisplayAttributedString(QVPopUpButtonCellText{QStringLiteral("Every day"), redItalic()});
    EXPECT_EQ(f.cell->shownText(QStringLiteral("Monthly"), font, black)->text, QStringLiteral("Every day"));
}

TEST(QVPopUpButtonCell, CellSizeIsTheShownTextPlusPadding)
{
    CellFixture f;
    f.cell->setDisplayString(QStringLiteral("Weekly"));
    const QStyleOptionViewItem option = f.option();
    const QFontMetricsF metrics(option.font);
    // Width and height are rounded up before the padding is added, so no part of the text is cut
    // off. A text 41.3 wide and 15.2 high gives 42 + 22 = 64 by 16 + 4 = 20.
    const QSize expected(qCeil(metrics.horizontalAdvance(QStringLiteral("Weekly"))) + 22,
                         qCeil(metrics.height()) + 4);
    // The item's title is much longer than "Weekly", so measuring the title by mistake would give
    // a wider cell.
    EXPECT_EQ(f.cell->cellSize(option, f.index(QStringLiteral("A much longer title"))), expected);

    // Without this the text "Weekly" would be measured instead of the empty title.
    f.cell->setDisplayString(std::nullopt);
    f.cell->setDisplayAttributes(redItalic());
    const QFontMetricsF big(redItalic().font());
    EXPECT_EQ(f.cell->cellSize(option, f.index(QString())).height(), qCeil(big.height()) + 4)
        << "a single space in the attributes' font";
}

TEST(QVPopUpButtonCell, DrawsTheKnobAtTheRightAndLogsItsSelections)
{
    // The knob ends one unit before the right edge, 92 + 7 = 99 of 100, and is centred in height:
    // (21 - 11) / 2 = 5.
    EXPECT_EQ(QVPopUpButtonCell::knobRect(QRectF(0, 0, 100, 21)), QRectF(92, 5, 7, 11));
    CellFixture f;
    f.table.show();
    const QImage picture = f.table.viewport()->grab().toImage();
    // visualRect() answers in viewport coordinates and the picture is of the viewport, so the
    // rectangle needs no shift before its pixels are read.
    const QRect knob = QVPopUpButtonCell::knobRect(f.table.visualRect(f.model.index(0, 0))).toRect();
    int dark = 0;
    for (int y = knob.top(); y <= knob.bottom(); ++y)
        for (int x = knob.left(); x <= knob.right(); ++x)
            dark += qGray(picture.pixel(x, y)) < 128;
    // The knob's rectangle has about 7 x 11 = 77 pixels. The low limit asks that something dark is
    // drawn there without fixing its exact shape.
    EXPECT_GT(dark, 10);

    QStringList logged;
    QVSetLogSink([&](const QString &line) { logged << line; });
    QComboBox editor;
    editor.addItems({QStringLiteral("Weekly"), QStringLiteral("Monthly")});
    // The editor starts at index 0, so item 1 is selected first. Index 0 at the end then shows
    // that the search for "We" really moved the selection back to "Weekly".
    f.cell->selectItem(&editor, 1);
    f.cell->doPopupSearchString(&editor, QStringLiteral("We"));
    // The sink refers to the local list, so it is removed before the checks: a failing ASSERT
    // leaves the test at once and would otherwise leave the sink pointing at a destroyed list.
    QVSetLogSink(nullptr);
    EXPECT_EQ(editor.currentIndex(), 0);
    ASSERT_EQ(logged.size(), 2);
    // Only the end of the line is compared, which leaves room for a prefix before the message.
    EXPECT_TRUE(logged[0].endsWith(QStringLiteral("-[QVPopUpButtonCell selectItem:]")))
        << logged[0].toStdString();
    EXPECT_TRUE(logged[1].endsWith(QStringLiteral("-[QVPopUpButtonCell _doPopupSearchString]")));
}

TEST(QVPopUpButtonCell, KitTablesWhitenItsTextInSelectedRows)
{
    // Both rows hold the same text and only row 1 is selected, so row 0 shows how the text looks
    // without the highlight.
    TestTableWindow window({QStringLiteral("Repeat")},
                           {{QStringLiteral("Monthly")}, {QStringLiteral("Monthly")}});
    auto *cell = new QVPopUpButtonCell(window.table);
    QTextCharFormat red;
    red.setForeground(QColor(Qt::red));
    cell->setDisplayAttributes(red);
    window.table->setItemDelegateForColumn(0, cell);
    window.table->selectRow(1);
    const QImage picture = window.table->viewport()->grab().toImage();
    const auto count = [&](int row, const std::function<bool(QColor)> &test) {
        // The right 12 pixels are left out to keep the knob, which takes up the last 8, from being
        // counted as text.
        const QRect rect = window.table->visualRect(window.model.index(row, 0)).adjusted(0, 0, -12, 0);
        int found = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                found += test(picture.pixelColor(x, y));
        return found;
    };
    // The limits are loose because smoothed glyph edges blend with the background and few pixels
    // have the pure colour.
    const auto reddish = [](QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; };
    const auto white = [](QColor c) { return c.red() > 240 && c.green() > 240 && c.blue() > 240; };
    EXPECT_GT(count(0, reddish), 5) << "the display attributes' colour";
    EXPECT_EQ(count(1, reddish), 0) << "turned white in the highlighted row";
    // Needed beside the check for no red pixels, which would also hold if row 1 had no text drawn
    // at all.
    EXPECT_GT(count(1, white), 5);
}

TEST(QVPopUpButtonToken, SizeAndBaseline)
{
    struct Case
    {
        double descender;
        double offset;
    };
    // Fractions go to the next whole number further from zero, so -3.2 becomes -4 and 1.1 becomes
    // 2, while whole numbers stay as they are.
    for (const Case &c : {Case{-3.2, -4}, Case{0, 0}, Case{-3, -3}, Case{1.1, 2}})
        EXPECT_EQ(QVPopUpButtonTextAttachmentCell::roundedAwayFromZero(c.descender), c.offset) << c.descender;

    QVPopUpButtonToken token{
        QStringLiteral("Payee"), 4, QVPopUpButtonTextAttachmentAwareTextView::tokenFont(), {}};
    const QFontMetricsF metrics(token.font);
    // The width is the title's advance plus one line height plus 4, with no rounding. A title 40
    // wide in a font 16 high makes a token of 60 by 16.
    EXPECT_EQ(
        QVPopUpButtonTextAttachmentCell::cellSize(token),
        QSizeF(metrics.horizontalAdvance(QStringLiteral("Payee")) + metrics.height() + 4, metrics.height()));
    // A font with a descent of 3.2 gives an offset of -4: the negated descent, rounded to a whole
    // number.
    EXPECT_EQ(QVPopUpButtonTextAttachmentCell::cellBaselineOffset(token).y(), -std::ceil(metrics.descent()));
    token.title.clear();
    EXPECT_EQ(QVPopUpButtonTextAttachmentCell::cellBaselineOffset(token), QPointF(0, 0));
}

TEST(QVPopUpButtonToken, CopiesAsItsPasteboardStringOrTitle)
{
    QVPopUpButtonTextAttachmentAwareTextView view;
    view.setObjectName(QStringLiteral("tokenText"));
    view.setAccessibleName(QStringLiteral("Text with tokens"));
    // The two spaces after "Pay" leave room for the first token at position 4, between them.
    view.setPlainText(QStringLiteral("Pay  to "));
    QTextCursor cursor(view.document());
    cursor.setPosition(4);
    // This token has a pasteboard string, which is copied in place of its title. The one inserted
    // at the end has none, so its title "Payee" is copied.
    QVPopUpButtonTextAttachmentCell::insertToken(
        cursor, {QStringLiteral("Amount"), 1, view.font(), QStringLiteral("$12.00")});
    cursor.movePosition(QTextCursor::End);
    QVPopUpButtonTextAttachmentCell::insertToken(cursor, {QStringLiteral("Payee"), 2, view.font(), {}});
    // copy() takes just the selection, so the whole text has to be selected first.
    view.selectAll();
    view.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Pay $12.00 to Payee"));
}

TEST(QVPopUpButtonToken, PastedTokenDataBecomesATokenOnlyWhenItIsAToken)
{
    const auto payload = [](const QVariant &list) { return QVPropertyListXMLData(list); };
    struct Case
    {
        const char *name;
        QByteArray data;
        // Null means that the clipboard offers no plain text at all. A rejected token then has
        // nothing to fall back on and the view stays empty.
        QString plainText;
        QString expectedTitle; // null: no token
        QString expectedText;
    };
    // A token needs a dictionary with a text title and a whole-number tag. A tag of 1.5 is
    // refused, not rounded, and a refused payload is replaced by the plain text where there is
    // one.
    const Case cases[] = {
        {"a token", payload(QVariantMap{{"title", "Payee"}, {"tag", 7}}), QStringLiteral("fallback"),
         QStringLiteral("Payee"), QString(QChar::ObjectReplacementCharacter)},
        {"a number for a title",
         payload(QVariantMap{{"title", 12}, {"tag", 7}}),
         QStringLiteral("fallback"),
         {},
         QStringLiteral("fallback")},
        {"a real for a tag", payload(QVariantMap{{"title", "Payee"}, {"tag", 1.5}}), {}, {}, {}},
        {"no tag",
         payload(QVariantMap{{"title", "Payee"}}),
         QStringLiteral("plain"),
         {},
         QStringLiteral("plain")},
        {"an array", payload(QVariantList{"Payee", 7}), {}, {}, {}},
        {"not a property list",
         QByteArray("<html>Payee</html>"),
         QStringLiteral("typed"),
         {},
         QStringLiteral("typed")},
    };
    for (const Case &c : cases) {
        // A new view for each case, so nothing pasted earlier can be taken for this case's result.
        QVPopUpButtonTextAttachmentAwareTextView view;
        auto *data = new QMimeData;
        data->setData(QVPopUpButtonTextAttachmentAwareTextView::tokenMimeType, c.data);
        if (!c.plainText.isNull())
            data->setText(c.plainText);
        // The clipboard takes ownership of the data, which is why it is allocated with new and not
        // deleted here.
        QApplication::clipboard()->setMimeData(data);
        view.paste();
        EXPECT_EQ(view.toPlainText(), c.expectedText) << c.name;
        // An empty document has no fragment to ask: its first block's begin is already its end.
        const QTextBlock::iterator first = view.document()->firstBlock().begin();
        // Without a fragment an empty default format is used, which must answer no token, as in
        // the array case.
        const QTextCharFormat format = first.atEnd() ? QTextCharFormat() : first.fragment().charFormat();
        const auto token = QVPopUpButtonTextAttachmentCell::tokenOfFormat(format);
        EXPECT_EQ(token.has_value(), !c.expectedTitle.isNull()) << c.name;
        if (token) {
            EXPECT_EQ(token->title, c.expectedTitle);
            EXPECT_EQ(token->tag, 7);
            // The payload carries just a title and a tag, so the font's 13 points are supplied by
            // the pasting side.
            EXPECT_EQ(token->font.pointSizeF(), 13);
        }
    }
}

TEST(QVPopUpButtonToken, DelegateTurnsPlainTextIntoTokensAndSelectedTokensDraw)
{
    // Answers a token for exactly "{date}"; the empty answer for other strings lets them be pasted
    // as plain text. It is declared before the window, so it outlives the view that is given its
    // address.
    struct Delegate : QVPopUpButtonTextAttachmentAwareTextViewDelegate
    {
        std::optional<QVPopUpButtonToken>
        textViewAttachmentCellForString(QVPopUpButtonTextAttachmentAwareTextView *,
                                        const QString &string) override
        {
            if (string != QStringLiteral("{date}"))
                return std::nullopt;
            return QVPopUpButtonToken{
                QStringLiteral("Date"), 3, QVPopUpButtonTextAttachmentAwareTextView::tokenFont(), {}};
        }
    } delegate;
    QWidget window;
    auto *view = new QVPopUpButtonTextAttachmentAwareTextView(&window);
    view->setObjectName(QStringLiteral("tokenText"));
    view->setAccessibleName(QStringLiteral("Text with tokens"));
    view->setDelegate(&delegate);
    view->setGeometry(0, 0, 240, 60);
    window.resize(240, 60);
    window.show();
    QApplication::setActiveWindow(&window);
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("On "));
    QApplication::clipboard()->setText(QStringLiteral("{date}"));
    view->paste();
    QApplication::clipboard()->setText(QStringLiteral(" paid"));
    view->paste();
    // "On " fills positions 0 to 2, the token is the single character at 3 and " paid" follows
    // from 4. The positions used below rest on this layout.
    EXPECT_EQ(view->toPlainText(),
              QStringLiteral("On ") + QChar(QChar::ObjectReplacementCharacter) + " paid");

    QTextCursor cursor = view->textCursor();
    // Anchor 3 and position 4 select the token and nothing else.
    cursor.setPosition(3);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    EXPECT_TRUE(view->attachmentCell()->isTokenSelected(3));
    EXPECT_FALSE(view->attachmentCell()->isTokenSelected(5));
    // Taken while the token is selected and its window active. The clicks below change the
    // selection, so the colour check at the end reads this picture and not the live view.
    const QImage picture = view->viewport()->grab().toImage();
    // Saves an enlarged copy for looking at when the variable names a folder; no expectation
    // depends on it.
    if (const QByteArray folder = qgetenv("TALLOMIR_TEST_PICTURES"); !folder.isEmpty())
        picture.scaled(picture.size() * 2).save(QString::fromLocal8Bit(folder) + "/token.png");
    // A click on the token selects it alone; a click on the text beside it does not.
    const QRect tokenRect = view->cursorRect(cursor);
    // The cursor stands just after the token, so its rectangle marks the token's right edge and 15
    // pixels to the left lies inside the token.
    const QPoint onToken(tokenRect.left() - 15, tokenRect.center().y());
    EXPECT_EQ(view->tokenPositionAt(onToken), 3);
    // Clicking the text first clears the selection made by the cursor, so the selection found
    // later must come from the click on the token.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(2, tokenRect.center().y()));
    EXPECT_FALSE(view->textCursor().hasSelection());
    EXPECT_EQ(view->tokenPositionAt(QPoint(2, tokenRect.center().y())), -1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onToken);
    EXPECT_EQ(view->textCursor().selectionStart(), 3);
    EXPECT_EQ(view->textCursor().selectionEnd(), 4);
    const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
    int filled = 0;
    // Walks 30 pixels leftwards from the token's right edge at mid-height. The title's glyphs
    // interrupt the fill, so a handful of exact matches is enough.
    for (int x = tokenRect.left() - 30; x < tokenRect.left(); ++x)
        filled += QColor(picture.pixel(x, tokenRect.center().y())) == highlight;
    EXPECT_GT(filled, 5) << "the selected token in the selection's colour";

    QWidget other;
    other.show();
    // The token is still the view's selection. What changes the answer is that its window is no
    // longer the active one.
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(view->attachmentCell()->isTokenSelected(3)) << "a background window shows the paler tint";
}

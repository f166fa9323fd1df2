// Styled text of the kit: links, text tables, HTML in the program's font that loads only the
// program's own images, attribute lookups, trimming, attribute replacement, bold faces, a change of
// font family, and the characters a box shows.

#include "widgets/drawing/QVNSAttributedStringAdditions.h"

#include "widgets/drawing/QVOwnResourcesTextDocument.h"
#include "widgets/drawing/ZARNAttributedStringHeight.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace QVNSAttributedStringAdditions;
using namespace QVNSMutableAttributedStringAdditions;

namespace {

// Styled text of runs, each its text and its format.
QString runs(const QList<QPair<QString, QTextCharFormat>> &parts)
{
    // The runs go in at the cursor one after another, and each keeps exactly the format it is
    // given, so a run with {} carries no attribute of its own.
    QVOwnResourcesTextDocument document;
    QTextCursor cursor(&document);
    for (const auto &[text, format] : parts)
        cursor.insertText(text, format);
    return QVOwnResourcesTextDocument::attributedStringOf(document);
}

// Sets the foreground alone. Whatever else a test finds in the format was put there by the test or
// by the function under test.
QTextCharFormat coloured(const QColor &colour)
{
    QTextCharFormat format;
    format.setForeground(colour);
    return format;
}

// Reads the text back through a document, so that tests compare the characters shown and not the
// markup that carries them.
QString plain(const QString &attributedString)
{
    return QVOwnResourcesTextDocument::withAttributedString(attributedString)->toPlainText();
}

// Walks the blocks and, within each, the fragments, so the formats come in text order. A block
// without text adds nothing, and an empty list makes a caller's loop check nothing.
QList<QTextCharFormat> formatsOf(const QString &attributedString)
{
    QList<QTextCharFormat> formats;
    // The blocks and fragments below only refer to the document, so it has to stay in a variable
    // until the walk is over.
    const auto document = QVOwnResourcesTextDocument::withAttributedString(attributedString);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            formats.append(it.fragment().charFormat());
    return formats;
}

TEST(QVNSAttributedStringAdditions, ALinkIsBlueAndUnderlinedAndLinksOnlyWithAURL)
{
    struct Case
    {
        const char *name;
        QUrl url;
        // An invalid QVariant stands for a text without the attribute. The link is expected as a
        // string, although the function is given a QUrl.
        QVariant link;
    } cases[] = {
        {"with a URL", QUrl(QStringLiteral("https://quorvex.example/help")),
         QStringLiteral("https://quorvex.example/help")},
        {"without one", QUrl(), QVariant()},
    };
    for (const Case &c : cases) {
        const QString text = attributedStringWithLink(QStringLiteral("Help"), c.url);
        EXPECT_EQ(plain(text), QStringLiteral("Help")) << c.name;
        // Colour and underline are expected in both cases; the URL decides only whether there is a
        // link.
        EXPECT_EQ(attribute(text, QVTextAttribute::ForegroundColor).value<QColor>(), QColor(Qt::blue))
            << c.name;
        EXPECT_EQ(attribute(text, QVTextAttribute::Underline).toInt(), int(QTextCharFormat::SingleUnderline))
            << c.name;
        EXPECT_EQ(attribute(text, QVTextAttribute::Link), c.link) << c.name;
    }
}

TEST(QVNSAttributedStringAdditions, ATableTakesItsColumnsFromTheFirstRow)
{
    struct Case
    {
        const char *name;
        QList<QStringList> rows;
        QColor border;
        int columns;
        // The cells row by row. The first row fixes the width: after {"a"} the "c" of {"b", "c"}
        // is dropped, and after three columns the single "d" is followed by two empty cells.
        QStringList cells;
        // A valid border colour gives a border of width 1, and an invalid QColor() gives 0.
        qreal borderWidth;
    } cases[] = {
        {"rows of one length, bordered",
         {{"a", "b"}, {"c", "d"}},
         QColor(Qt::black),
         2,
         {"a", "b", "c", "d"},
         1},
        {"a longer second row", {{"a"}, {"b", "c"}}, QColor(), 1, {"a", "b"}, 0},
        {"a shorter second row", {{"a", "b", "c"}, {"d"}}, QColor(), 3, {"a", "b", "c", "d", "", ""}, 0},
    };
    for (const Case &c : cases) {
        // The document owns the table found below, so it is held for the whole round.
        const auto document = QVOwnResourcesTextDocument::withAttributedString(
            tableAttributedStringWithRows(c.rows, Qt::white, c.border));
        // A document can have an empty block before its table. The cursor at the start is then
        // outside the table, and one step to the next block brings it in.
        QTextTable *table = QTextCursor(document.get()).currentTable();
        if (!table) {
            QTextCursor cursor(document.get());
            cursor.movePosition(QTextCursor::NextBlock);
            table = cursor.currentTable();
        }
        // Ends the test here, since every line after it in the round uses the pointer.
        ASSERT_NE(table, nullptr) << c.name;
        EXPECT_EQ(table->columns(), c.columns) << c.name;
        QStringList cells;
        for (int row = 0; row < table->rows(); ++row)
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                // Selects from the first to the last position inside the cell, so the text is read
                // without the cell's boundaries. An empty cell gives an empty string.
                QTextCursor cursor = cell.firstCursorPosition();
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                cells.append(cursor.selectedText());
            }
        EXPECT_EQ(cells, c.cells) << c.name;
        EXPECT_DOUBLE_EQ(table->format().border(), c.borderWidth) << c.name;
    }
    // A number of columns with no cells after it gives an empty text, not an empty table.
    EXPECT_TRUE(tableAttributedStringWithNumberOfColumns(3, Qt::white, Qt::black).isEmpty());
}

TEST(QVNSAttributedStringAdditions, HTMLIsReadInTheProgramsFontAndLoadsOnlyTheProgramsImages)
{
    const QString text = attributedStringWithHTMLString(QStringLiteral("<body>Plain <b>bold</b></body>"), 10);
    EXPECT_EQ(plain(text), QStringLiteral("Plain bold"));
    // The lookup returns the font of the first run that has one, here that of "Plain ", so the
    // bold run does not enter into these checks.
    const QFont font = attribute(text, QVTextAttribute::Font).value<QFont>();
    // value(0) gives an empty string when there are no families, so a missing family fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(font.families().value(0), QApplication::font().family());
    EXPECT_EQ(font.pixelSize(), 10);

    struct Case
    {
        const char *name;
        QUrl url;
        bool loaded;
    } cases[] = {
        {"the program's image", QUrl(QStringLiteral("qrc:/images/error_10x10.png")), true},
        {"a file of the user's", QUrl::fromLocalFile(QStringLiteral("/etc/hostname")), false},
        {"a name relative to the working folder", QUrl(QStringLiteral("Accounts.db")), false},
        {"the network", QUrl(QStringLiteral("https://quorvex.example/pixel.png")), false},
    };
    for (const Case &c : cases) {
        // The using declaration makes loadResource callable from here, so the answer for each URL
        // is tested directly, without laying out HTML that names the image.
        struct Probe : QVOwnResourcesTextDocument
        {
            using QVOwnResourcesTextDocument::loadResource;
        } probe;
        // A refused resource comes back as an invalid QVariant.
        EXPECT_EQ(probe.loadResource(QTextDocument::ImageResource, c.url).isValid(), c.loaded) << c.name;
    }
}

TEST(QVNSAttributedStringAdditions, AttributeFindsTheFirstRunThatHasIt)
{
    struct Case
    {
        const char *name;
        QString text;
        // The colour of the first run that has one, even when earlier runs have none: "ab" without
        // a colour is passed over for the red of "cd". With no such run the result is an invalid
        // QVariant, not a default colour.
        QVariant colour;
    } cases[] = {
        {"only the last run", runs({{"ab", {}}, {"cd", coloured(Qt::red)}}), QColor(Qt::red)},
        {"the first of two", runs({{"ab", coloured(Qt::green)}, {"cd", coloured(Qt::red)}}),
         QColor(Qt::green)},
        {"no run", runs({{"ab", {}}}), QVariant()},
        {"an empty text", QString(), QVariant()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(attribute(c.text, QVTextAttribute::ForegroundColor), c.colour) << c.name;
}

TEST(QVNSAttributedStringAdditions, TrimmingKeepsTheAttributesOfWhatStays)
{
    // Stays an optional, because the trimming takes one: with std::nullopt it trims nothing.
    const std::optional<QVCharacterSet> whitespace =
        QVCharacterSet::withPattern(QStringLiteral("[:White_Space:]"));
    // Three runs, of which only the middle one is coloured, so trimming has to remove two whole
    // runs and leave the third as it is.
    const QString spaced = runs({{"  ", {}}, {"ab", coloured(Qt::red)}, {"  ", {}}});
    struct Case
    {
        const char *name;
        QString text;
        std::optional<QVCharacterSet> set;
        QString expected;
        // Asks for the very same string back, not just the same characters, so without a set the
        // text may not be rewritten on the way.
        bool sameText;
    } cases[] = {
        {"spaces around letters", spaced, whitespace, QStringLiteral("ab"), false},
        {"spaces only", runs({{"   ", {}}}), whitespace, QString(), false},
        {"no set", spaced, std::nullopt, QStringLiteral("  ab  "), true},
    };
    for (const Case &c : cases) {
        const QString trimmed = attributedStringByTrimmingCharactersInSet(c.text, c.set);
        EXPECT_EQ(plain(trimmed), c.expected) << c.name;
        if (c.sameText)
            EXPECT_EQ(trimmed, c.text) << c.name;
    }
    // The red belongs to "ab" alone; finding it after the trim shows that the run kept its format
    // when its neighbours went.
    EXPECT_EQ(attribute(attributedStringByTrimmingCharactersInSet(spaced, whitespace),
                        QVTextAttribute::ForegroundColor),
              QVariant(QColor(Qt::red)));
}

TEST(QVNSMutableAttributedStringAdditions, ReplacingSetsOrRemovesOneAttributeAndLeavesTheOthers)
{
    // Both runs are italic but differ in colour. The italic shows that other attributes survive,
    // and the two colours show that the replacement reaches beyond the first run.
    QTextCharFormat red = coloured(Qt::red);
    red.setFontItalic(true);
    QTextCharFormat green = coloured(Qt::green);
    green.setFontItalic(true);
    struct Case
    {
        const char *name;
        // An invalid value removes the attribute; a valid one sets it.
        QVariant value;
        QVariant colour;
    } cases[] = {
        {"set", QColor(Qt::blue), QColor(Qt::blue)},
        {"removed", QVariant(), QVariant()},
    };
    for (const Case &c : cases) {
        QString text = runs({{"ab", red}, {"cd", green}});
        replaceAttribute(text, QVTextAttribute::ForegroundColor, c.value);
        // Once both runs have the same colour their formats are equal and they may be read back as
        // one fragment, so each format is checked but their number is not.
        for (const QTextCharFormat &format : formatsOf(text)) {
            // An unset foreground still returns a default brush, whose colour is black. The
            // property is asked for first, so that a removed colour does not pass for a black one.
            EXPECT_EQ(format.hasProperty(QTextFormat::ForegroundBrush) ? QVariant(format.foreground().color())
                                                                       : QVariant(),
                      c.colour)
                << c.name;
            EXPECT_TRUE(format.fontItalic()) << c.name;
        }
    }
}

TEST(QVNSMutableAttributedStringAdditions, FontChangesReachEveryRun)
{
    QTextCharFormat sized;
    sized.setFontPointSize(20);
    QTextCharFormat small;
    small.setFontPointSize(9);
    struct Case
    {
        const char *name;
        QString text;
        // The point sizes expected after the change of family, one for each run. The last text is
        // a bare string with no size in it, and 13 is expected there.
        QList<qreal> sizes;
    } cases[] = {
        {"one run", runs({{"ab", sized}}), {20}},
        {"several runs", runs({{"ab", sized}, {"cd", small}}), {20, 9}},
        {"a run without a font", QStringLiteral("plain"), {13}},
    };
    for (const Case &c : cases) {
        QString text = c.text;
        // Changes the text in place. The different sizes keep the runs apart although they now
        // share a family.
        substituteFontFamily(text, QStringLiteral("Serif"));
        const QList<QTextCharFormat> formats = formatsOf(text);
        // The loop below uses one index for both lists, so their lengths must agree first.
        ASSERT_EQ(formats.size(), c.sizes.size()) << c.name;
        for (qsizetype index = 0; index < formats.size(); ++index) {
            EXPECT_EQ(formats[index].fontFamilies().toStringList().value(0), QStringLiteral("Serif"))
                << c.name;
            EXPECT_DOUBLE_EQ(formats[index].font().pointSizeF(), c.sizes[index]) << c.name;
        }
        // The form that returns a new text must match the one that works in place. This has to
        // come before boldFace, which changes text again.
        EXPECT_EQ(attributedStringBySubstitutingFontFamily(c.text, QStringLiteral("Serif")), text) << c.name;
        boldFace(text);
        for (const QTextCharFormat &format : formatsOf(text))
            EXPECT_GE(format.font().weight(), QFont::DemiBold) << c.name;
    }
}

TEST(ZARNCharacterRangeInRect, ABoxShowsTheLinesThatFitInIt)
{
    // 200 times five characters, less the last space: 999 characters.
    const QString longText = QStringLiteral("word ").repeated(200).trimmed();
    // Measured at the width of the boxes below, so that their heights can be given in lines.
    const float lineHeight = ZARNAttributedStringHeight(QStringLiteral("word"), 200);
    struct Case
    {
        const char *name;
        QString text;
        QRectF rect;
        // When neither flag is set, a part of the text is expected: more than nothing and less
        // than all.
        bool whole;
        bool empty;
    } cases[] = {
        {"an empty text", QString(), QRectF(0, 0, 200, 100), false, true},
        {"a short text", QStringLiteral("two words"), QRectF(0, 0, 200, 100), true, false},
        {"a long text in a small box", longText, QRectF(0, 0, 200, lineHeight * 3), false, false},
        {"a box lower than a line", longText, QRectF(0, 0, 200, lineHeight / 2), false, true},
    };
    for (const Case &c : cases) {
        const auto [location, length] = ZARNCharacterRangeInRect(c.text, c.rect);
        EXPECT_EQ(location, 0) << c.name;
        // Asked before whole, and it alone settles the case of an empty text, where a length of 0
        // would also be the full length.
        if (c.empty)
            EXPECT_EQ(length, 0) << c.name;
        else if (c.whole)
            EXPECT_EQ(length, c.text.size()) << c.name;
        else
            EXPECT_TRUE(length > 0 && length < c.text.size()) << c.name;
    }
    // Three lines show about three times what one line shows.
    const int oneLine = ZARNCharacterRangeInRect(longText, QRectF(0, 0, 200, lineHeight)).second;
    const int threeLines = ZARNCharacterRangeInRect(longText, QRectF(0, 0, 200, lineHeight * 3)).second;
    // A line breaks between words of five characters with their space, so 12 allows a difference
    // of a little over two words.
    EXPECT_NEAR(threeLines, 3 * oneLine, 12);
}

} // namespace

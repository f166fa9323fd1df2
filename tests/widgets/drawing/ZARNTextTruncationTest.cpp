// Text shortened with "..." to fit a width: unchanged when it fits, never shorter than the bare
// ellipsis, the same for a control's text, styled text and plain text.

#include "widgets/drawing/ZARNTextTruncation.h"

#include "widgets/drawing/QVOwnResourcesTextDocument.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

// Reads the text back through a document, so the tests compare what is seen and not how the markup
// is written.
QString plainTextOf(const QString &attributedString)
{
    return QVOwnResourcesTextDocument::withAttributedString(attributedString)->toPlainText();
}

// A width that holds the text and the 4 points kept to spare, with a little room.
float widthHolding(const QString &text, const QFont &font)
{
    // The extra half point takes up rounding to float and is too little to let another letter in.
    return float(QFontMetricsF(font).horizontalAdvance(text) + 4.5);
}

} // namespace

TEST(ZARNTextTruncation, PlainTextKeepsWhatFitsAndEndsWithTheEllipsis)
{
    const QFont font = QApplication::font();
    const QString word = QStringLiteral("Groceries");
    // The ellipsis counts towards the width: room for "Groc..." leaves four letters of
    // "Groceries". The bare ellipsis is the lower limit even at width 0, so a result can be wider
    // than the width asked for. Empty text stays empty and gets no ellipsis.
    const struct
    {
        const char *name;
        QString text;
        float width;
        QString expected;
    } cases[] = {
        {"fits", word, widthHolding(word, font), word},
        {"room for the ellipsis only", QStringLiteral("Gross"), widthHolding(QStringLiteral("..."), font),
         QStringLiteral("...")},
        {"no room at all", QStringLiteral("Gross"), 0, QStringLiteral("...")},
        {"room for four letters", word, widthHolding(QStringLiteral("Groc..."), font),
         QStringLiteral("Groc...")},
        {"empty", QStringLiteral(""), 0, QStringLiteral("")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZARNTruncatedString(c.text, font, c.width), c.expected);
    }
    // Null is checked apart from the table because QString compares a null and an empty string as
    // equal.
    EXPECT_TRUE(ZARNTruncatedString(QString(), font, 100).isNull());
}

TEST(ZARNTextTruncation, StyledTextIsShortenedInTheStyleOfItsLastCharacter)
{
    const QString fits = QStringLiteral("<b>Rent</b>");
    // Text that fits comes back as the very same string, with its markup not rewritten.
    EXPECT_EQ(ZARNTruncatedAttributedString(fits, 1000), fits);
    EXPECT_EQ(plainTextOf(ZARNTruncatedAttributedString(QStringLiteral("Gross"), 1)), QStringLiteral("..."));
    EXPECT_TRUE(ZARNTruncatedAttributedString(QString(), 100).isNull());

    // The width is measured in bold although "Rent " is in regular weight, so it only approximates
    // what fits. The checks therefore fix the start, the end and that the text got shorter, not
    // the exact cut.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QString shortened = ZARNTruncatedAttributedString(
        QStringLiteral("Rent <b>and heating</b>"), widthHolding(QStringLiteral("Rent and ..."), bold));
    const auto document = QVOwnResourcesTextDocument::withAttributedString(shortened);
    const QString text = document->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Rent"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("..."))) << text.toStdString();
    EXPECT_LT(text.size(), QStringLiteral("Rent and heating").size());
    QTextCursor end(document.get());
    // At the end of the document charFormat gives the format of the character before the cursor,
    // which is the last dot.
    end.movePosition(QTextCursor::End);
    EXPECT_TRUE(end.charFormat().font().bold()) << "the ellipsis takes the last character's style";
}

TEST(ZARNTextTruncation, AControlsTextIsShortenedInItsOwnFont)
{
    QLineEdit field;
    QLabel label;
    field.setText(QStringLiteral("Groceries"));
    label.setText(QStringLiteral("Groceries"));
    const float width = widthHolding(QStringLiteral("Groc..."), field.font());
    ZARNTruncateControlStringToWidth(&field, width);
    ZARNTruncateControlStringToWidth(&label, width);
    EXPECT_EQ(field.text(), QStringLiteral("Groc..."));
    EXPECT_EQ(label.text(), QStringLiteral("Groc..."));

    // The field already holds "Groc..."; shortening it again must leave a single ellipsis.
    ZARNTruncateControlStringToWidth(&field, 0);
    EXPECT_EQ(field.text(), QStringLiteral("..."));
    field.setText(QStringLiteral("Rent"));
    ZARNTruncateControlStringToWidth(&field, 1000);
    EXPECT_EQ(field.text(), QStringLiteral("Rent"));
    // The cast gives the null pointer a control type, which a bare nullptr lacks. Nothing is
    // checked afterwards: the call only has to return.
    ZARNTruncateControlStringToWidth(static_cast<QLineEdit *>(nullptr), 10);
}

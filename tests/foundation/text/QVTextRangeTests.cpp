// The kit's text operations and the platform's number formatter both take text ranges: a file
// that uses the two must build, with the one range type they share.
#include "foundation/text/QVComboBoxCellAdditions.h"
#include "platform/QVNumberFormatter.h"

#include <gtest/gtest.h>

TEST(QVTextRange, OneTypeServesTheTextAdditionsAndTheNumberFormatter)
{
    const QList<QVTextRange> lines = QVComboBoxCellAdditions::lineRanges(QStringLiteral("12\n345"));
    ASSERT_EQ(lines.size(), 2);
    QString text = QStringLiteral("345");
    QVTextRange selection = lines[1];
    QVNumberFormatter formatter;
    EXPECT_TRUE(formatter.isPartialStringValid(&text, &selection, QStringLiteral("34"), {2, 0}, nullptr));
    EXPECT_EQ(selection, (QVTextRange{3, 3}));
}

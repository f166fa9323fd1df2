// The payload of rows dragged within a window: identifiers out and back through the document's
// creators, and anything not of its form read as nothing.
#include "interchange/TLMDraggedRowsPayload.h"

#include "interchange/TLMPasteboardTypes.h"
#include "platform/QVPropertyList.h"
#include "sqlite/QVUIIDCreatorsController.h"

#include <QMimeData>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace TLMDraggedRowsPayload;

// Four rows of two kinds, made against two creators controllers, share one payload. Reading gives
// every row back whatever its creator; it is the later call for one kind that turns rows into
// identifiers through a controller and drops the rows that controller does not know.
TEST(TLMDraggedRowsPayload, IdentifiersComeBackByKindAndUnknownCreatorsAreLeftOut)
{
    QVUIIDCreatorsController creators;
    ASSERT_NE(creators.newCreator(), nullptr);
    QVUIIDCreatorsController otherDocument;
    ASSERT_NE(otherDocument.newCreator(), nullptr);
    const QString type = TLMPasteboardTypes::draggedCategoryData();

    // Both documents use creator 0 in memory, so the plain identifiers cannot tell them apart;
    // only what each controller puts into the payload for that creator can.
    QList<Row> rows = rowsWithIdees({QVUIIDMake(0, 7), QVUIIDMake(0, 3)}, categoryKind, creators);
    rows += rowsWithIdees({QVUIIDMake(0, 9)}, categoryKind, otherDocument);
    rows += rowsWithIdees({QVUIIDMake(0, 5)}, accountKind, creators);
    QMimeData pasteboard;
    write(pasteboard, type, rows);

    // The call is qualified because the variable `read` already hides the function of that name
    // inside its own initializer.
    const std::optional<QList<Row>> read = TLMDraggedRowsPayload::read(pasteboard, type);
    // 2 + 1 + 1 rows: the foreign row is still here and is left out only below.
    ASSERT_TRUE(read && read->size() == 4);
    const QList<QVUIID> categories = ideesOfKind(*read, categoryKind, creators);
    // 7 stays before 3, so the order of the drag is kept and not sorted; 9 is missing because its
    // creator belongs to the other document.
    EXPECT_EQ(categories, (QList<QVUIID>{QVUIIDMake(0, 7), QVUIIDMake(0, 3)}));
    EXPECT_EQ(ideesOfKind(*read, accountKind, creators), QList<QVUIID>{QVUIIDMake(0, 5)});
}

TEST(TLMDraggedRowsPayload, APayloadNotOfItsFormReadsAsNothing)
{
    const QString type = TLMPasteboardTypes::draggedAccountData();
    const QByteArray idee(20, 1);
    const struct
    {
        const char *name;
        std::optional<QByteArray> data; // nullopt: the type is missing
    } cases[] = {
        {"no such type", std::nullopt},
        {"not a property list", QByteArrayLiteral("addresses 0x7f00")},
        {"a number list, as addresses would be", QVPropertyListBinaryData(QVariantList{qulonglong(140000)})},
        {"a dictionary", QVPropertyListBinaryData(QVariantMap{{"kind", "account"}, {"idee", idee}})},
        {"a row without its kind", QVPropertyListBinaryData(QVariantList{QVariantMap{{"idee", idee}}})},
        {"an identifier of 8 bytes", QVPropertyListBinaryData(QVariantList{
                                         QVariantMap{{"kind", "account"}, {"idee", QByteArray(8, 1)}}})},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        QMimeData pasteboard;
        // Without data the type is not set at all, which differs from setting it to empty bytes.
        if (test.data)
            pasteboard.setData(type, *test.data);
        EXPECT_FALSE(read(pasteboard, type).has_value());
    }
    // An empty list still writes a payload, so the reader returns a list with no rows and not
    // nullopt.
    QMimeData empty;
    write(empty, type, {});
    const std::optional<QList<Row>> none = read(empty, type);
    EXPECT_TRUE(none && none->isEmpty()) << "an empty drag reads as empty";
}

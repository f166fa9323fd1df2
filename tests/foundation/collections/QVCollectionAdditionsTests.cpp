// List, dictionary, index-set and pointer-list operations: ranges, merges, removal by equality and
// by identity, and the edges of the index arguments.

#include "foundation/collections/QVNSIndexSetAdditions.h"
#include "foundation/collections/QVNSMutableArrayAdditions.h"
#include "foundation/collections/QVNSMutableDictionaryAdditions.h"
#include "foundation/collections/QVNSPointerArrayAdditions.h"
#include "platform/QVPropertyList.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

using namespace QVNSArrayAdditions;
using namespace QVNSDictionaryAdditions;
using namespace QVNSIndexSetAdditions;
using namespace QVNSMutableArrayAdditions;
using namespace QVNSMutableDictionaryAdditions;

namespace {

// Row numbers may come unsorted: the index set orders them first, and asRanges then joins
// neighbours into location and length pairs.
TEST(IndexSet, RangesOfConsecutiveIndexes)
{
    struct Case
    {
        const char *name;
        QList<qint64> rows;
        QList<QVRange> ranges;
    };
    // In the first case the rows sort to 1, 2, 3, 7, 9, 10. 1 to 3 become {1, 3}, 7 stands alone
    // as {7, 1}, and 9 and 10 become {9, 2}. In the last case -1 is dropped because an index
    // cannot be negative, and the repeated 4 counts once, so 4 and 5 give {4, 2}.
    const QList<Case> cases{
        {"runs", {10, 1, 2, 3, 7, 9}, {{1, 3}, {7, 1}, {9, 2}}},
        {"empty", {}, {}},
        {"single zero", {0}, {{0, 1}}},
        {"duplicates and negatives", {-1, 4, 4, 5}, {{4, 2}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(asRanges(indexSetFromRowNumbers(c.rows)), c.ranges) << c.name;
    // A variant list may mix integers, doubles and numeric strings; each is converted to an
    // integer before it enters the set.
    EXPECT_EQ(indexSetFromRowNumbers(QVariantList{3, 1.0, "2"}), (QVIndexSet{1, 2, 3}));
}

TEST(DictionaryMerge, OptionBits)
{
    const QVariantMap receiver{{"a", 1}, {"b", QVariantList{1}}};
    const QVariantMap other{{"b", QVariantList{2}}, {"c", 3}};
    const QVariantMap plain{{"a", 1}, {"b", QVariantList{2}}, {"c", 3}};
    const QVariantMap ownKeys{{"a", 1}, {"b", QVariantList{2}}};
    struct Case
    {
        quint32 options;
        QVariantMap expected;
    };
    // Bit 0x1 limits the merge to keys the receiver already has, so "c" is not added. Bits 0x100
    // and 0x200 change nothing for these values: under every option the list in "b" is replaced by
    // {2}, not extended to {1, 2}.
    for (const Case &c : QList<Case>{{0, plain},
                                     {0x100, plain},
                                     {0x200, plain},
                                     {0x300, plain},
                                     {0x1, ownKeys},
                                     {0x101, ownKeys},
                                     {0x201, ownKeys},
                                     {0x301, ownKeys}}) {
        // The merge changes its first argument in place, so each round starts from a new copy of
        // the receiver.
        QVariantMap merged = receiver;
        addEntriesFromDictionary(merged, other, c.options);
        EXPECT_EQ(merged, c.expected) << std::hex << c.options;
    }
    // Only the named keys are taken from the source. "b" is copied, "missing" is not in the source
    // and adds no entry, and "a" keeps the value it had.
    QVariantMap selected{{"a", 0}};
    addEntries(selected, {"b", "missing"}, other);
    EXPECT_EQ(selected, (QVariantMap{{"a", 0}, {"b", QVariantList{2}}}));
}

// Equality compares the number held, while comparing two ItemPtr compares addresses. Two
// separately made items with the same value are therefore equal but not identical, which is the
// difference the removal tests rely on.
struct Item
{
    int value;
    bool operator==(const Item &other) const { return value == other.value; }
};
using ItemPtr = std::shared_ptr<Item>;

// Turns a list of pointers into their numbers so that lists can be compared by content. Every
// pointer is dereferenced, so none may be null.
QList<int> values(const QList<ItemPtr> &items)
{
    QList<int> result;
    for (const ItemPtr &item : items)
        result.append(item->value);
    return result;
}

class ManyObjectRemoval : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 30; ++i)
            items.append(std::make_shared<Item>(Item{i}));
        // The list now has 31 entries, 0 to 29 and then 4 again, with both places holding one
        // pointer. A removal that stops at the first match would leave the last entry behind.
        items.append(items.at(4)); // the same object twice
    }
    // Objects equal to, but distinct from, the receiver's first `count` elements.
    QList<ItemPtr> equalCopies(int count) const
    {
        QList<ItemPtr> copies;
        for (int i = 0; i < count; ++i)
            copies.append(std::make_shared<Item>(Item{i}));
        return copies;
    }
    QList<ItemPtr> items;
};

TEST_F(ManyObjectRemoval, FewerThanTenRemoveByEquality)
{
    // The nine copies share no address with the receiver, so only comparison by value can remove
    // anything. Values 0 to 8 go, along with the extra 4 at the end: ten entries, leaving 21 that
    // start at 9.
    removeObjectsInArray_Optimized(items, equalCopies(9));
    EXPECT_EQ(values(items).first(), 9);
    EXPECT_EQ(items.size(), 31 - 10); // 0..8 and the second occurrence of 4
}

TEST_F(ManyObjectRemoval, TenOrMoreRemoveByIdentityKeepingOrder)
{
    // The ten copies bring the argument over the threshold for identity. Being different objects,
    // they remove nothing, so 0 to 3 and 6 to 9 stay. Only the three pointers taken from the
    // receiver count, and they are listed out of order to show that the result follows the
    // receiver's order.
    QList<ItemPtr> remove = equalCopies(10);
    remove.append(items.at(4));
    remove.append(items.at(20));
    remove.append(items.at(5));
    using Removal = void (*)(QList<ItemPtr> &, const QList<ItemPtr> &);
    // All four variants must agree for long argument lists. Each cast picks the ItemPtr instance
    // of a template, giving the list a single function pointer type.
    for (Removal removal :
         {Removal(removeObjectsInArray_Optimized<ItemPtr>), Removal(removeObjectsInArray_Optimized2<ItemPtr>),
          Removal(removeObjectsInArray_Optimized3<ItemPtr>),
          Removal(removeObjectsInArray_Optimized_Original<ItemPtr>)}) {
        // Removal works in place, so each variant gets its own copy and the fixture's list stays
        // whole for the next one.
        QList<ItemPtr> copy = items;
        removal(copy, remove);
        QList<int> expected;
        for (int i = 0; i < 30; ++i)
            if (i != 4 && i != 5 && i != 20)
                expected.append(i);
        EXPECT_EQ(values(copy), expected);
    }
}

TEST(ArrayAdditions, IndexEdgesJoinsAndDifferences)
{
    const QList<int> list{1, 2, 3};
    // A start equal to the size is still valid and gives an empty list, not an error.
    EXPECT_EQ(subarrayFromIndex(list, 3), QList<int>());
    EXPECT_EQ(subarrayFromIndex(list, 0), list);
    EXPECT_EQ(subarrayFromIndex(list, 2), QList<int>{3});

    QList<int> inserted = list;
    // An index equal to the size appends. The list then has five elements, so index 6 in the next
    // call lies past the end and that insertion is ignored.
    insertObjects(inserted, {7, 8}, 3);
    EXPECT_EQ(inserted, (QList<int>{1, 2, 3, 7, 8}));
    insertObjects(inserted, {9}, 6);
    EXPECT_EQ(inserted.size(), 5);
    insertObjects(inserted, {0}, 0);
    EXPECT_EQ(inserted.first(), 0);

    EXPECT_EQ(componentsJoinedAsIntegerNumbersSeparatedByString(list), "1,2,3");
    // Each number is cut to its integer part, not rounded: 5.9 gives 5, and with an empty
    // separator it follows -4 directly.
    EXPECT_EQ(componentsJoinedAsIntegerNumbersSeparatedByString(QVariantList{-4, 5.9}, ""), "-45");
    EXPECT_EQ(componentsJoinedAsIntegerNumbersSeparatedByString(QList<int>()), "");
    // Doubles are written with six decimals whatever their value, so -2 becomes -2.000000.
    EXPECT_EQ(componentsJoinedAsDoubleNumbersSeparatedByString(QList<double>{1.5, -2}, "; "),
              "1.500000; -2.000000");

    // The result also loses repeats: the second "a" is dropped although only "d" is subtracted,
    // and the rest keep the order of their first appearance.
    EXPECT_EQ(minusArray(QStringList{"a", "b", "a", "d"}, QStringList{"d"}), (QStringList{"a", "b"}));
    // Each wanted object gives the index of its first match only, so "a" yields 0 and not 2. "z"
    // is not in the list and yields nothing.
    EXPECT_EQ(indexesOfObjects(QStringList{"a", "b", "a"}, QStringList{"a", "z", "b"}), (QVIndexSet{0, 1}));
    // An index set has no order of its own, so the objects come back by ascending index even
    // though 2 is written first.
    EXPECT_EQ(objectsAtIndexes(QStringList{"a", "b", "c"}, QVIndexSet{2, 0}), (QStringList{"a", "c"}));

    QStringList replaced{"a", "b", "b"};
    // Only the first match is replaced; the second "b" stays.
    replaceObject(replaced, QString("b"), QString("x"));
    EXPECT_EQ(replaced, (QStringList{"a", "x", "b"}));

    const auto shared = std::make_shared<Item>(Item{1});
    const QList<ItemPtr> items{shared};
    EXPECT_TRUE(containsObjectIdenticalTo(items, shared.get()));
    // The temporary item lives until the end of the statement, so its address cannot coincide with
    // that of the shared one. It is equal by value, which is why the equality check below accepts
    // an item made the same way.
    EXPECT_FALSE(containsObjectIdenticalTo(items, std::make_shared<Item>(Item{1}).get()));
    EXPECT_TRUE(containsObjectTest(items, std::make_shared<Item>(Item{1})));
}

TEST(PointerArray, IndexCountsEveryEntry)
{
    int a = 0, b = 0;
    // The null entry takes up position 0, so the address of b is found at 2. Skipping nulls would
    // give 1.
    const QList<int *> pointers{nullptr, &a, &b};
    EXPECT_EQ(QV_indexOfPointer(pointers, &b), 2);
    EXPECT_EQ(QV_indexOfPointer(pointers, &pointers), QVNotFound);
    EXPECT_TRUE(QV_containsPointer(pointers, nullptr));
}

TEST(PropertyListData, RootOfTheOtherKindReadsAsNothing)
{
    const QVariantMap dictionary{{"k", QVariantList{1, "x"}}};
    EXPECT_EQ(QVNSDictionaryAdditions::initWithData<QVariantMap>(data(dictionary)), dictionary);
    // The bytes are a valid property list, but its root is a dictionary. Asking for a list gives
    // no value instead of an empty list, so callers can tell the two apart.
    EXPECT_FALSE(QVNSArrayAdditions::initWithData<QVariantList>(data(dictionary)));
    EXPECT_EQ(QVNSArrayAdditions::initWithData<QVariantList>(QVPropertyListBinaryData(QVariantList{1})),
              QVariantList{1});
    EXPECT_FALSE(QVNSDictionaryAdditions::initWithData<QVariantMap>("junk"));
    // A URL is not a property list type, so the whole list fails to serialise and the result is
    // empty bytes.
    EXPECT_TRUE(data(QVariantList{QVariant::fromValue(QUrl("x:"))}).isEmpty());
}

TEST(DictionaryFile, AtomicWriteOfNothingLeavesTheOldFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("prefs.plist");
    ASSERT_TRUE(writeToFile2({{"a", 1}}, path, true));
    EXPECT_FALSE(writeToFile2({{"bad", QVariant::fromValue(QUrl("x:"))}}, path, true));
    EXPECT_EQ(QVPropertyListFromFile(path), QVariant(QVariantMap{{"a", 1}}));
    // A missing parent folder makes the write fail; it is not created along the way.
    EXPECT_FALSE(writeToFile2({{"a", 1}}, folder.filePath("missing/prefs.plist"), true));
    EXPECT_FALSE(QFile::exists(folder.filePath("missing")));
}

// In place or not, the new file is written and synced beside the old one and renamed over it: a
// failure at any step leaves the old file whole.
TEST(DictionaryFile, EveryWriteGoesThroughASyncedSibling)
{
    using FileStep = QVFileManagerPrivate::FileStep;
    QTemporaryDir folder;
    const QString path = folder.filePath("prefs.plist");
    const QVariant old = QVariantMap{{"a", 1}};
    for (const bool atomically : {false, true}) {
        // The second half of each round leaves {"b": 2} in the file, so the old contents are put
        // back before the next one.
        ASSERT_TRUE(writeToFile2({{"a", 1}}, path, true));
        {
            // Only the rename reports an error; the steps before it proceed, so the new contents
            // are complete when the last step fails. The inner block ends the failure before the
            // write below, which has to succeed.
            const FileStepRecorder failing(
                [](FileStep step, const QString &) { return step == FileStep::Rename ? EIO : 0; });
            EXPECT_FALSE(writeToFile2({{"b", 2}}, path, atomically));
        }
        EXPECT_EQ(QVPropertyListFromFile(path), old);
        // Hidden entries are listed too, so a temporary file left after the failure would show up
        // even if its name began with a dot.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"prefs.plist"});

        const FileStepRecorder recorder;
        ASSERT_TRUE(writeToFile2({{"b", 2}}, path, atomically));
        EXPECT_EQ(QVPropertyListFromFile(path), QVariant(QVariantMap{{"b", 2}}));
        const QStringList synced = recorder.paths(FileStep::Sync);
        ASSERT_FALSE(synced.isEmpty());
        // The synced file must lie in the target's own folder, since a rename replaces a file in
        // one step only within one file system.
        EXPECT_EQ(QFileInfo(synced.first()).path(), folder.path());
        EXPECT_EQ(recorder.paths(FileStep::Rename), QStringList{path});
    }
}

TEST(FileTypes, PathsAndURLsOfMatchingExistingItems)
{
    QTemporaryDir folder;
    // The files are empty, so their types can come only from their names.
    for (const char *name : {"a.txt", "b.png", "c.wav", "d.csv"})
        ASSERT_TRUE(writeTestFile(folder.filePath(name), {}));
    const QStringList paths{folder.filePath("a.txt"), folder.filePath("b.png"), folder.filePath("c.wav"),
                            folder.filePath("d.csv"), folder.filePath("gone.txt")};
    // The .csv file matches because text/csv is a kind of text/plain, and the .wav file matches
    // through the wildcard. gone.txt has a fitting name but does not exist, so it is left out.
    EXPECT_EQ(pathsMatchingTypes(paths, {"text/plain", "audio/*"}),
              (QStringList{paths[0], paths[2], paths[3]}));
    EXPECT_EQ(
        URLsMatchingTypes({QUrl::fromLocalFile(paths[1]), QUrl("https://example.com/b.png")}, {"image/png"}),
        QList<QUrl>{QUrl::fromLocalFile(paths[1])});
    // A folder has a type of its own too.
    EXPECT_EQ(pathsMatchingTypes({folder.path(), paths[0]}, {"inode/directory"}), QStringList{folder.path()});
}

TEST(XMLDictionaryFile, NothingForADocumentThatGivesNoTree)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("a.xml");
    ASSERT_TRUE(writeTestFile(path, "<A><B>1</B></A>"));
    EXPECT_EQ(initXMLDictionaryWithContentsOfURL(QUrl::fromLocalFile(path)),
              (QVariantMap{{"A", QVariantMap{{"B", "1"}}}}));
    // A file that cannot be read gives no value here, whereas the factory's own reader answers
    // with an empty dictionary.
    EXPECT_FALSE(initXMLDictionaryWithContentsOfURL(QUrl::fromLocalFile(folder.filePath("none.xml"))));
}

} // namespace

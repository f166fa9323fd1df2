// The preview built from a parse result: entries from records, the new types, the working copy of
// the categories and its lookups, and when each of the two questions before the window is asked.

#include "ImportPreviewTestDocument.h"

#include "support/TestPrompter.h"

namespace {

using ImportPreview = ImportPreviewDocument;

TEST_F(ImportPreview, RecordsBecomePreviewEntries)
{
    // The first split amount is text and the second a number, so both forms must be read. The
    // lines add up to -10.00 + -2.35 = -12.35, while the record itself says -12.345.
    const QVariantMap check{
        {TLMImportDateKey, 20240302},
        {TLMImportAmountKey, -12.345},
        {TLMImportIsDepositKey, false},
        {TLMImportNumberKey, 101},
        {TLMImportDescriptionKey, QStringLiteral("Rent")},
        {TLMImportToFromKey, QStringLiteral("Landlord")},
        {TLMImportNotesKey, QStringLiteral("March")},
        {TLMImportClearedKey, true},
        {TLMImportTaxDeductibleKey, true},
        {TLMImportCategoryKey, QStringLiteral("Home:Rent")},
        {TLMImportSplitsKey, QVariantList{QVariantMap{{TLMImportAmountKey, QStringLiteral("-10.00")},
                                                      {TLMImportCategoryKey, QStringLiteral("Home:Rent")},
                                                      {TLMImportDescriptionKey, QStringLiteral("part")}},
                                          QVariantMap{{TLMImportAmountKey, -2.35}}}},
        {TLMImportIdentificationDataVersionKey, 1001},
        {TLMImportIdentificationDataOriginalDataHashKey, QByteArray(20, 'h')}};
    // This record leaves out the kind, the hash and the version. It also comes second with the
    // earlier date, so the preview has to sort.
    const QVariantMap kindless{{TLMImportDateKey, 20240301}, {TLMImportAmountKey, 5.0}};
    auto made = preview({check, kindless});
    ASSERT_EQ(made->entries().size(), 2);
    // Sorted by date: the record without a kind first.
    const auto &first = made->entries().at(0);
    // Without the deposit key the entry is neither debit nor deposit; the kind isn't worked out
    // from the positive amount.
    EXPECT_FALSE(first->isDebit());
    EXPECT_FALSE(first->isDeposit());
    // Identification data exists even when the record brings none, with version 0 and a null hash,
    // so callers can read it without testing the pointer first.
    EXPECT_EQ(first->importIdentificationData()->version(), 0);
    EXPECT_TRUE(first->importIdentificationData()->originalDataHash().isNull());
    const auto &entry = made->entries().at(1);
    EXPECT_TRUE(entry->isDebit());
    EXPECT_TRUE(entry->isCheck());
    EXPECT_EQ(entry->checkNumber(), 101);
    EXPECT_TRUE(entry->cleared());
    EXPECT_TRUE(entry->isTaxDeductible());
    EXPECT_EQ(entry->notes(), QStringLiteral("March"));
    EXPECT_EQ(entry->categoryFullName(), QStringLiteral("Home:Rent"));
    ASSERT_EQ(entry->splitLineItems().size(), 2);
    EXPECT_DOUBLE_EQ(entry->splitLineItems().at(0)->amount(), -10.0);
    EXPECT_EQ(entry->splitLineItems().at(0)->categoryFullName(), QStringLiteral("Home:Rent"));
    // A split line without a category has a null identifier and takes nothing from its entry's
    // category or from the line before it.
    EXPECT_TRUE(QVUIIDIsNull(entry->splitLineItems().at(1)->category()));
    // The entry holds -12.35, and the original amount kept for later matching is the same value,
    // not the record's -12.345.
    EXPECT_DOUBLE_EQ(entry->amount(), -12.35);
    const TLMImportIdentificationData *data = entry->importIdentificationData();
    EXPECT_EQ(data->version(), 1001);
    // No record carries this date: it is the day of the import. The original date below is the
    // record's own.
    EXPECT_EQ(data->importedDate(), 20240601);
    EXPECT_EQ(data->originalDate(), 20240302);
    EXPECT_DOUBLE_EQ(data->originalAmount(), -12.35);
    EXPECT_EQ(data->originalDataHash(), QByteArray(20, 'h'));
    // The preview answers for its entries; the document has no such category yet.
    EXPECT_EQ(entry->account(), &made->standInAccount());
    // The name is found through the preview's working categories. Building a preview must not add
    // the category to the document; that waits for the commit.
    EXPECT_EQ(document.categoryWithFullName(QStringLiteral("Home:Rent")), nullptr);
    EXPECT_EQ(made->entriesToImport().size(), 2);
    EXPECT_FALSE(QVUIIDIsNull(entry->idee()));
}

// An account number of -1 takes the top-level entries, and 0 or more is an index into the result's
// accounts. The three choices hold 3, 1 and 2 entries, so a wrong choice shows in the count.
TEST_F(ImportPreview, TheChosenAccountOrEveryTopLevelEntryIsPreviewed)
{
    const struct
    {
        const char *name;
        int32_t importAccount;
        qsizetype entries;
    } rows[] = {{"top level", -1, 3}, {"first account", 0, 1}, {"second account", 1, 2}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        reader.account = row.importAccount;
        reader.result = {
            {TLMImportEntriesKey,
             QVariantList{importRecord(20240101, 1), importRecord(20240102, 2), importRecord(20240103, 3)}},
            {TLMImportAccountsKey,
             QVariantList{QVariantMap{{TLMImportEntriesKey, QVariantList{importRecord(20240101, 1)}}},
                          QVariantMap{{TLMImportEntriesKey, QVariantList{importRecord(20240102, 2),
                                                                         importRecord(20240103, 3)}}}}}};
        // The preview is built directly, because the parse result here has its own accounts beside
        // the top-level entries.
        TLMImportPreview made(document, checking(), reader);
        made.Import_Init(reader.result);
        EXPECT_EQ(made.entries().size(), row.entries);
    }
}

TEST_F(ImportPreview, TypesAreMadeOncePerNameAndKind)
{
    // No kind is set on this type, and it serves as the debit "ATM". A deposit with the same name
    // must not use it.
    auto existing = std::make_shared<TLMAccountEntryType>();
    existing->setName(QStringLiteral("ATM"));
    existing->setIdee(document.nextID());
    checking().setTypes({existing});
    // All records get the same date, so the indexes used below follow the order in which they are
    // written here.
    const auto typed = [](double amount, const char *type) {
        QVariantMap record = importRecord(20240101, amount);
        record.insert(TLMImportTypeKey, QString::fromUtf8(type));
        return record;
    };
    auto made =
        preview({typed(-1, "ATM"), typed(2, "ATM"), typed(3, "Wire"), typed(4, "wire"), typed(-5, "Wire")});
    // A debit ATM is the account's; a deposit ATM and the two kinds of Wire are new, "wire" being
    // the deposit Wire in another case.
    QStringList names;
    for (const auto &type : made->types())
        names << (type->name() + (type->isDeposit() ? QStringLiteral("+") : QStringLiteral("-")));
    EXPECT_EQ(names.join(u','), QStringLiteral("ATM+,Wire+,Wire-"));
    // The debit entry must hold the account's own type object, not a new one with an equal name.
    EXPECT_EQ(made->entries().at(0)->actualType(), existing);
    EXPECT_EQ(made->entries().at(0)->typeName(), QStringLiteral("ATM"));
    // The fourth entry shares the third's type, and its name reads "Wire" as first spelled, not
    // "wire".
    EXPECT_EQ(made->entries().at(3)->actualType(), made->entries().at(2)->actualType());
    EXPECT_EQ(made->entries().at(3)->typeName(), QStringLiteral("Wire"));
    // The parse result's type records make types before any entry names them.
    reader.result = parseResultOf({});
    // "ATM" as a debit is already in the account, so of the two type records only "Fee" makes a
    // new type.
    reader.result.insert(
        TLMImportTypesKey,
        QVariantList{
            QVariantMap{{QStringLiteral("name"), QStringLiteral("ATM")}, {TLMImportIsDepositKey, false}},
            QVariantMap{{QStringLiteral("name"), QStringLiteral("Fee")}, {TLMImportIsDepositKey, false}}});
    TLMImportPreview typesOnly(document, checking(), reader);
    typesOnly.Import_Init(reader.result);
    ASSERT_EQ(typesOnly.types().size(), 1);
    EXPECT_EQ(typesOnly.types().at(0)->name(), QStringLiteral("Fee"));
}

// The preview works on a copy of the document's categories and adds the file's names to it. Names
// are compared without regard to case, and missing parents are made on the way.
TEST_F(ImportPreview, WorkingCategoriesAddOnlyWhatIsMissing)
{
    ASSERT_NE(document.addCategoryWithFullName(QStringLiteral("Auto:Fuel")), nullptr);
    const qsizetype documentCategories = document.allCategories().size();
    // The four names add three categories: "Diesel" under the existing "Auto:Fuel", then "Gifts"
    // and "Birthday". "auto:fuel" differs only in case, and the empty name adds nothing.
    auto made = preview({}, {QStringLiteral("Auto:Fuel:Diesel"), QStringLiteral("auto:fuel"),
                             QStringLiteral("Gifts:Birthday"), QString()});
    EXPECT_EQ(made->allCategoriesFullNames().join(u','),
              QStringLiteral("Auto,Auto:Fuel,Auto:Fuel:Diesel,Gifts,Gifts:Birthday"));
    // The working copy keeps the document's identifiers, and the document is untouched.
    EXPECT_TRUE(QVUIIDEqual(made->categoryWithFullName(QStringLiteral("AUTO:FUEL"))->idee(),
                            document.categoryWithFullName(QStringLiteral("Auto:Fuel"))->idee()));
    EXPECT_EQ(document.allCategories().size(), documentCategories);
    // Adding a name that is already there returns the existing category, so callers may add
    // without looking first.
    EXPECT_EQ(made->addCategoryWithFullName(QStringLiteral("Auto:Fuel:Diesel")),
              made->categoryWithFullName(QStringLiteral("Auto:Fuel:Diesel")));
    EXPECT_EQ(made->categoryWithName(QStringLiteral("gifts")),
              made->categoryWithFullName(QStringLiteral("Gifts")));
    // Lookup by plain name finds the top-level "Gifts" but not "Birthday", which is a child and
    // needs its full name.
    EXPECT_EQ(made->categoryWithName(QStringLiteral("Birthday")), nullptr);
    // The list of imported names keeps its four items, although one repeats an existing category
    // and one is empty.
    EXPECT_EQ(made->savedImportedCategoryNames().size(), 4);
}

// Use counts for the category itself and not for its parent: "Food" is not in use, but its
// children are. Unticking the single entry clears both answers at once, so they must follow the
// ticks and not a state fixed when the preview was built.
TEST_F(ImportPreview, CategoriesAreInUseOnlyThroughTickedEntries)
{
    QVariantMap record = importRecord(20240101, -3);
    record.insert(TLMImportCategoryKey, QStringLiteral("Food:Lunch"));
    auto made = preview({record});
    const auto food = made->categoryWithFullName(QStringLiteral("Food"));
    const auto lunch = made->categoryWithFullName(QStringLiteral("Food:Lunch"));
    EXPECT_TRUE(made->categoryIsInUse(*lunch));
    EXPECT_FALSE(made->categoryIsInUse(*food));
    EXPECT_TRUE(made->categoryChildrenAreInUse(*food));
    made->setEntryImport(made->entries().at(0), false);
    EXPECT_FALSE(made->categoryIsInUse(*lunch));
    EXPECT_FALSE(made->categoryChildrenAreInUse(*food));
}

// One entry before 1 January 1970 is enough for a warning, even beside a plausible one. A missing
// date, stored as 0, falls under the same limit, and a preview without entries has nothing to warn
// about.
TEST_F(ImportPreview, DateFormatWarningForEntriesBefore1970)
{
    const struct
    {
        const char *name;
        QVariantList records;
        bool warned;
    } rows[] = {
        {"31 December 1969", {importRecord(19691231, 1), importRecord(20000101, 2)}, true},
        {"all from 1970", {importRecord(19700101, 1), importRecord(20000101, 2)}, false},
        {"no date", {importRecord(0, 1), importRecord(20000101, 2)}, true},
        {"no entries", {}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(preview(row.records)->dateFormatLooksWrong(), row.warned);
    }
    TestPrompter prompter;
    // Answer 1 picks the second title, "Go Back", and the call then returns true. The escape
    // button has the same index, so leaving the question by the keyboard goes back too.
    prompter.answers = {1};
    // The question is asked even on an empty preview. Whether it is needed is a separate decision,
    // made with dateFormatLooksWrong.
    EXPECT_TRUE(preview({})->askDateFormatWarning());
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.at(0).statement,
              QStringLiteral("Are you sure you've selected the right date format?"));
    EXPECT_EQ(prompter.asked.at(0).buttonTitles, QStringList({"Continue", "Go Back"}));
    EXPECT_EQ(prompter.asked.at(0).countdownSeconds, 5);
    EXPECT_EQ(prompter.asked.at(0).escapeButton, 1);
}

// Unticked entries in one run at the start or the end are what overlapping files normally give, so
// they need no warning. Duplicates on both sides of a new entry do.
TEST_F(ImportPreview, ReviewWarningOnlyWhenUntickedEntriesAreMixedIn)
{
    // Days 1 to 5 imported before; the rows name which of them the new file holds again.
    importAll({importRecord(20240101, 1), importRecord(20240102, 2), importRecord(20240103, 3),
               importRecord(20240104, 4), importRecord(20240105, 5)});
    // In "oldest and newest" the entry of 3 January has amount 9 where the account has 3, so it is
    // new. It stands ticked between two duplicates, which gives "-x-" and the warning.
    const struct
    {
        const char *name;
        QVariantList records;
        const char *ticks;
        bool warned;
    } rows[] = {
        {"run at the start",
         {importRecord(20240101, 1), importRecord(20240102, 2), importRecord(20240110, 9)},
         "--x",
         false},
        {"run at the end", {importRecord(20231231, 9), importRecord(20240105, 5)}, "x-", false},
        {"oldest and newest",
         {importRecord(20240101, 1), importRecord(20240103, 9), importRecord(20240105, 5)},
         "-x-",
         true},
        {"none again", {importRecord(20240201, 7)}, "x", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto made = preview(row.records);
        EXPECT_EQ(ticks(made->entries()), row.ticks);
        EXPECT_EQ(made->reviewWarningNeeded(), row.warned);
    }
}

TEST_F(ImportPreview, TotalCountsTickedEntriesThatAreNotVoid)
{
    QVariantMap voided = importRecord(20240103, 100);
    voided.insert(TLMImportVoidKey, true);
    auto made = preview({importRecord(20240101, 1.10), importRecord(20240102, -0.20), voided});
    // 1.10 - 0.20 = 0.90. The void entry of 100 is ticked but adds nothing.
    EXPECT_DOUBLE_EQ(made->importTotal(), 0.9);
    made->setEntryImport(made->entries().at(0), false);
    EXPECT_DOUBLE_EQ(made->importTotal(), -0.2);
    // What remains is the unticked 1.10 and the void 100, so the total is 0.
    made->removeEntries({made->entries().at(1)});
    EXPECT_DOUBLE_EQ(made->importTotal(), 0);
    EXPECT_EQ(made->entries().size(), 2);
    // The void entry still counts as one to import: being void keeps it out of the total, not out
    // of the commit.
    EXPECT_EQ(made->entriesToImport().size(), 1);
}

} // namespace

namespace {

// Two ways of making a plain copy must agree: a direct one, and one that goes through the entry's
// dictionary. A field added to the dictionary but missed in plainEntry shows up here, provided
// that the records give it a value.
TEST_F(ImportPreview, APlainEntryHoldsWhatACopyThroughTheDictionaryHolds)
{
    QVariantMap split = importRecord(20240102, -7);
    split.insert(TLMImportSplitsKey,
                 QVariantList{QVariantMap{{TLMImportAmountKey, -3.0},
                                          {TLMImportCategoryKey, QStringLiteral("A:B")},
                                          {TLMImportDescriptionKey, QStringLiteral("one")}},
                              QVariantMap{{TLMImportAmountKey, -4.0}}});
    split.insert(TLMImportNumberKey, 12);
    split.insert(TLMImportNotesKey, QStringLiteral("note"));
    split.insert(TLMImportTypeKey, QStringLiteral("ATM"));
    QVariantMap plain = importRecord(20240101, 5);
    plain.insert(TLMImportClearedKey, true);
    auto made = preview({plain, split});
    for (const auto &entry : made->entries()) {
        // The two times are set to different values, so a copy that swapped them or kept its
        // defaults would not compare as equal.
        entry->setModifiedDates(123.5);
        entry->setCreatedDate(100.25);
        entry->setLinkedExchangedAmount(entry->amount());
        const auto viaDictionary = TLMAccountEntry::entryWithEntry(*entry);
        const auto direct = entry->plainEntry();
        EXPECT_EQ(direct->asDictionary(), viaDictionary->asDictionary());
        EXPECT_EQ(direct->account(), viaDictionary->account());
        ASSERT_EQ(direct->splitLineItems().size(), entry->splitLineItems().size());
        // Each copied line must point back to the copy. A line still pointing at the preview's
        // entry would be tied to an object that may go away first.
        for (const auto &line : direct->splitLineItems())
            EXPECT_EQ(line->entry(), direct.get());
    }
}

} // namespace

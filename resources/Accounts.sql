-- The layout of an empty Accounts database at data version 28. The build runs this script
-- through the sqlite3 tool to make the template "Accounts.db" that every new document copies,
-- and the upgrade of an older document makes each of these tables that the document lacks from
-- its text here. A column missing here is missing from every new document: add it here before
-- any code reads or writes it. Each table holds its columns in the order that the upgrade leaves
-- in an older document, so that new and upgraded documents have one layout; docs/schema.md says
-- where each column order comes from.

BEGIN;

-- Document-wide settings: exactly one row.
CREATE TABLE general (
    creator BINARY DEFAULT NULL,
    currency VARCHAR(16) DEFAULT NULL,
    password BLOB DEFAULT NULL,
    allAccountsFilterType INTEGER,
    allAccountsFilterData VARCHAR(64),
    allAccountsResolvedFilterType INTEGER,
    allAccountsTaxDeductibleFilterType INTEGER,
    allAccountsReconciledFilterType INTEGER,
    allAccountsDateFilterType INTEGER,
    allAccountsDateFilterStartDate INTEGER,
    allAccountsDateFilterEndDate INTEGER,
    appVersion VARCHAR(16) DEFAULT NULL,
    dataVersion INTEGER DEFAULT NULL,
    accountsOrder VARCHAR(256),
    smartFoldersOrder VARCHAR(256),
    creatorCreatedInode INTEGER DEFAULT NULL,
    creatorCreatedTimeSeconds INTEGER DEFAULT NULL,
    creatorCreatedTimeNanoseconds INTEGER,
    creatorCreatedVolumeID BINARY DEFAULT NULL,
    printInfo BINARY,
    documentID TEXT,
    modifiedDate DOUBLE,
    databaseChecksum TEXT,
    selectedSummaryCreator INTEGER,
    selectedSummaryNumber INTEGER,
    selectedAccountCreator INTEGER,
    selectedAccountNumber INTEGER,
    selectedSubAccountCreator INTEGER,
    selectedSubAccountNumber INTEGER
);

-- The creator UUIDs; a record identifier's creator is a row's number.
CREATE TABLE creators (creator BLOB, number INTEGER);

-- Accounts, in the order of the upgrade's second rebuild of the table and the columns added after it.
CREATE TABLE accounts (
    name VARCHAR(64) NOT NULL DEFAULT NULL,
    creator INTEGER,
    number INTEGER NOT NULL DEFAULT 0,
    version SMALLINT NOT NULL DEFAULT 1,
    icon BLOB,
    highResolutionIcon BLOB,
    balance DOUBLE,
    startingBalance DOUBLE,
    currency VARCHAR(16),
    startingCheckNumber INTEGER,
    password BLOB DEFAULT NULL,
    descriptionsStyle INTEGER DEFAULT NULL,
    descriptionsSomeSelectionCount INTEGER DEFAULT NULL,
    toFromStyle INTEGER DEFAULT NULL,
    toFromSomeSelectionCount INTEGER DEFAULT NULL,
    entryFilterType INTEGER,
    entryFilterData VARCHAR(64) DEFAULT NULL,
    entryResolvedFilterType INTEGER,
    entryTaxDeductibleFilterType INTEGER DEFAULT NULL,
    entryReconciledFilterType INTEGER,
    entryDateFilterType INTEGER,
    entryDateFilterStartDate INTEGER,
    entryDateFilterEndDate INTEGER,
    reconcileFilterType INTEGER,
    reconcileFilterData VARCHAR(64),
    reconcileResolvedFilterType INTEGER,
    reconcileTaxDeductibleFilterType INTEGER,
    reconcileReconciledFilterType INTEGER,
    reconcileDateFilterType INTEGER,
    reconcileDateFilterStartDate INTEGER,
    reconcileDateFilterEndDate INTEGER,
    OFXImportZeroAmountsAsDeposits INTEGER,
    OFXImport_SwapOptions_Name INTEGER,
    OFXImport_SwapOptions_Payee INTEGER,
    OFXImport_SwapOptions_Memo INTEGER,
    OFXImport_SwapOptions_TransactionType INTEGER,
    OFXImport_SwapOptions_ReferenceNumber INTEGER,
    QIFImportEncoding INTEGER,
    QIFImportDateFormat INTEGER,
    QIFImportDecimalSeparator VARCHAR(4),
    QIFImportThousandsSeparator VARCHAR(4) DEFAULT NULL,
    QIFImportZeroAmountsAsDeposits INTEGER,
    QIFImportAllCategories INTEGER,
    QIFImportSplitLineItems INTEGER,
    QIFImport_SwapOptions_ToFrom INTEGER,
    QIFImport_SwapOptions_Category INTEGER,
    QIFImport_SwapOptions_Description INTEGER,
    textImportEncoding INTEGER,
    textImportDataLayout TEXT DEFAULT NULL,
    textImportSkipFirstRows INTEGER,
    textImportDataFormat INTEGER,
    textImportDateFormat INTEGER,
    textImportDecimalSeparator VARCHAR(4),
    textImportThousandsSeparator VARCHAR(4),
    textImportZeroAmountsAsDeposits INTEGER,
    textImportEntryKindRuleEnabled INTEGER,
    textImportEntryKindRuleFieldName TEXT,
    textImportEntryKindRuleFieldIndex INTEGER,
    textImportEntryKindRuleValue TEXT,
    textExportExportType INTEGER DEFAULT NULL,
    textExportEncoding INTEGER,
    lastFromAccountCreator INTEGER DEFAULT NULL,
    lastFromAccountNumber INTEGER,
    lastToAccountCreator INTEGER DEFAULT NULL,
    lastToAccountNumber INTEGER,
    statementBalance DOUBLE,
    defaultDepositTypeCreator INTEGER DEFAULT NULL,
    defaultDepositTypeNumber INTEGER,
    defaultDebitTypeCreator INTEGER DEFAULT NULL,
    defaultDebitTypeNumber INTEGER,
    foldersOrder VARCHAR(256) DEFAULT NULL,
    smartFoldersOrder VARCHAR(256) DEFAULT NULL,
    modifiedDate DOUBLE,
    reconciledDate INTEGER,
    reconciledBalance DOUBLE,
    checkPrintingTemplateID TEXT,
    OFXImport_FindDuplicates INTEGER DEFAULT 1,
    OFXImport_FindDuplicatesStyle INTEGER DEFAULT 0,
    QIFImport_FindDuplicates INTEGER DEFAULT 1,
    QIFImport_FindDuplicatesStyle INTEGER DEFAULT 0,
    textImportFindDuplicates INTEGER DEFAULT 1,
    textImportFindDuplicatesStyle INTEGER DEFAULT 0,
    OFXImport_FindDuplicatesCompareTo INTEGER DEFAULT 0,
    QIFImport_FindDuplicatesCompareTo INTEGER DEFAULT 0,
    textImportFindDuplicatesCompareTo INTEGER DEFAULT 0,
    selectedSummaryCreator INTEGER,
    selectedSummaryNumber INTEGER,
    hidden integer,
    excludedFromAllAccounts integer,
    schedulesDisabled integer
);

CREATE TABLE preferreddebitdescriptions (name TEXT, accountCreator integer, accountNumber integer);
CREATE TABLE preferreddepositdescriptions (name TEXT, accountCreator integer, accountNumber integer);
CREATE TABLE preferredtos (name TEXT, accountCreator integer, accountNumber integer);
CREATE TABLE preferredfroms (name TEXT, accountCreator integer, accountNumber integer);

-- Entries, with the columns that the upgrade adds in the order it adds them.
CREATE TABLE entries (
    accountCreator integer,
    accountNumber integer,
    creator integer,
    number integer,
    date integer,
    amount double,
    checkNumber integer,
    entryFlags integer,
    categoryCreator integer,
    categoryNumber integer,
    typeCreator integer,
    typeNumber integer,
    description TEXT,
    toFrom TEXT,
    notes TEXT,
    scheduleCreator integer,
    scheduleNumber integer,
    linkedEntryCreator integer,
    linkedEntryNumber integer,
    linkedAccountCreator integer,
    linkedAccountNumber integer,
    linkedExchangedAmount double,
    folderCreator integer,
    folderNumber integer,
    modifiedDate double,
    checkAddressCreator integer,
    checkAddressNumber integer,
    createdDate double,
    importIdentificationDataVersion INTEGER DEFAULT 0,
    importIdentificationDataImportedDate INTEGER,
    importIdentificationDataOriginalDate INTEGER,
    importIdentificationDataOriginalAmount DOUBLE,
    importIdentificationDataOriginalDataHash BLOB DEFAULT NULL,
    userModifiedDate double
);

CREATE TABLE splitlineitems (
    entryCreator integer,
    entryNumber integer,
    categoryCreator integer,
    categoryNumber integer,
    toFrom TEXT,
    description TEXT,
    amount double,
    exchangedAmount double
);

CREATE TABLE types (
    accountCreator integer,
    accountNumber integer,
    name TEXT,
    creator integer,
    number integer,
    isCheck integer,
    isDeposit integer,
    modifiedDate double
);

CREATE TABLE folders (
    name TEXT,
    creator integer,
    number integer,
    accountCreator integer,
    accountNumber integer,
    modifiedDate double
);

CREATE TABLE categories (
    name TEXT,
    creator integer,
    number integer,
    modifiedDate double,
    parentCreator integer,
    parentNumber integer
);

-- Read with "SELECT *" and taken by position: the first eight columns keep this order.
CREATE TABLE currencies (
    code TEXT,
    description TEXT,
    symbol TEXT,
    symbolPrecedesAmounts integer,
    thousandsSeparator TEXT,
    decimalSeparator TEXT,
    rate double,
    lastUpdate integer,
    modifiedDate double
);

CREATE TABLE checkaddresses (creator integer,number integer,address TEXT,checkTo TEXT,modifiedDate double);
CREATE TABLE checktos (checkTo TEXT,lastCheckAddressCreator integer,lastCheckAddressNumber integer,modifiedDate double);

CREATE TABLE schedules (
    accountCreator integer,
    accountNumber integer,
    creator integer,
    number integer,
    date integer,
    amount double,
    checkNumber integer,
    entryFlags integer,
    categoryCreator integer,
    categoryNumber integer,
    typeCreator integer,
    typeNumber integer,
    description TEXT,
    toFrom TEXT,
    notes TEXT,
    linkedAccountCreator integer,
    linkedAccountNumber integer,
    linkedExchangedAmount double,
    modifiedDate double,
    repeatIntervalType integer,
    repeatInterval integer,
    customIntervalType integer,
    customIntervalQualifier integer,
    customIntervalData integer,
    repeatUntilType integer,
    repeatUntil integer,
    alternateDayStyle integer,
    userModifiedDate double
);

CREATE TABLE schedulesplitlineitems (
    entryCreator integer,
    entryNumber integer,
    categoryCreator integer,
    categoryNumber integer,
    toFrom TEXT,
    description TEXT,
    amount double,
    exchangedAmount double
);

CREATE TABLE schedulecommittedentries (
    scheduleCreator integer,
    scheduleNumber integer,
    entryCreator integer,
    entryNumber integer,
    linkedEntryCreator integer,
    linkedEntryNumber integer,
    committedDate integer
);

-- Smart folders: a filter, its condition groups and their conditions.
CREATE TABLE filters (
    name TEXT,
    creator integer,
    number integer,
    accountCreator integer,
    accountNumber integer,
    modifiedDate double
);

CREATE TABLE filterconditiongroups (
    filterCreator integer,
    filterNumber integer,
    creator integer,
    number integer,
    logic integer,
    qualifier integer
);

CREATE TABLE filterconditions (
    conditiongroupCreator integer,
    conditiongroupNumber integer,
    category integer,
    logic integer,
    qualifier integer,
    data TEXT
);

CREATE TABLE summaries (
    accountCreator integer,
    accountNumber integer,
    name TEXT,
    creator integer,
    number integer,
    dateRangeStructure integer,
    startDate integer,
    endDate integer,
    showStyle integer,
    groupEntriesStyle integer,
    showDebits integer,
    showDeposits integer,
    showResolved integer,
    showTaxDeductible integer,
    showChecks integer,
    subtotalDescriptions integer,
    subtotalTypes integer,
    subtotalToFroms integer,
    subtotalCategories integer,
    subtotalPeriodStyle integer,
    parentCategorySubtotalsIncludeSubcategorySubtotals integer,
    filter integer,
    filterType integer,
    filterData TEXT,
    modifiedDate double,
    subtotalChartStyle integer
);

-- Per-machine view settings of each account; "Shared OS X Mac" rows are the shared copy.
CREATE TABLE accountPreferences (
    accountCreator integer,
    accountNumber integer,
    uniqueID TEXT,
    preferences BLOB,
    modifiedDate double
);

-- When each machine last changed the document, and the documents this one was synced with.
CREATE TABLE modifications (clientID TEXT, modifiedDate double);
CREATE TABLE synceddocuments (documentID BLOB, syncedDate integer, pairSecret BLOB);

-- Tombstones: which records were removed and when, for the merge of two copies.
CREATE TABLE removedaccounts (creator integer,number integer,removedDate double);
CREATE TABLE removedcategories (creator integer,number integer,removedDate double);
CREATE TABLE removedentries (creator integer,number integer,removedDate double);
CREATE TABLE removedfilters (creator integer,number integer,removedDate double);
CREATE TABLE removedfolders (creator integer,number integer,removedDate double);
CREATE TABLE removedschedules (creator integer,number integer,removedDate double);
CREATE TABLE removedsummaries (creator integer,number integer,removedDate double);
CREATE TABLE removedtypes (creator integer,number integer,removedDate double);
CREATE TABLE removedcheckaddresses (creator integer,number integer,removedDate double);
CREATE TABLE removedcurrencies (code TEXT, removedDate double);

-- The indexes every opening makes when they are missing (store/TLMOpeningIndexes.h); a new
-- document starts with them. The last four serve look-ups by identifier, a split entry's lines,
-- a category's children and an account's register.
CREATE INDEX IF NOT EXISTS removedEntriesIdee on removedentries(creator,number);
CREATE INDEX IF NOT EXISTS schedulecommittedentriesScheduleIdee on schedulecommittedentries(scheduleCreator,scheduleNumber,committedDate);
CREATE INDEX IF NOT EXISTS entriesIdee on entries(creator,number);
CREATE INDEX IF NOT EXISTS splitLineItemsEntryIdee on splitlineitems(entryCreator,entryNumber);
CREATE INDEX IF NOT EXISTS categoriesParentIdee on categories(parentCreator,parentNumber);
CREATE INDEX IF NOT EXISTS entriesAccountIdee on entries(accountCreator,accountNumber);

-- The one general row. The document identifier stays empty so that every new document makes
-- its own on first opening; no account or summary is selected yet (the null creator).
INSERT INTO general (dataVersion, selectedSummaryCreator, selectedSummaryNumber,
                     selectedAccountCreator, selectedAccountNumber,
                     selectedSubAccountCreator, selectedSubAccountNumber)
VALUES (28, 2147483647, 0, 2147483647, 0, 2147483647, 0);

COMMIT;

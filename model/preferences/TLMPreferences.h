// The application-wide preferences: colours and fonts of the lists, confirmations, entry-sheet
// behaviour, import and export options, print options, the reminder look-ahead, window and drawer
// sizes and the location of the Accounts document. One shared object holds them for the whole run;
// it starts with every default, takes the preferences file's dictionary at launch
// (initWithDictionary, after bringing an older file up to the current format) and gives its
// dictionary back to be written at quit (asDictionary). Per-account view settings live in the
// document, not here.
//
// Setters store what they are given, except where a rule below says otherwise; values read from a
// file pass through the same setters. Used on the main thread; the bookmark, the two list fonts
// and the two column-width dictionaries may also be read from other threads.
#pragma once

#include "foundation/numbers/QVRGBAColor.h"
#include "model/preferences/TLMModelPreferences.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <mutex>
#include <optional>

class TLMPreferences : public TLMModelPreferences
{
public:
    // The format of the preferences file that this version writes.
    static constexpr int currentVersion = 7;
    // The lowest and highest font size a list or a printed register takes.
    static constexpr int minimumFontSize = 6;
    static constexpr int maximumFontSize = 72;

    // Every default; a new uniqueID.
    TLMPreferences();
    TLMPreferences(const TLMPreferences &) = delete;
    TLMPreferences &operator=(const TLMPreferences &) = delete;

    // The one shared object, made with the defaults on the first call and installed as the
    // model's preferences (TLMModelPreferences::setSharedPreferences).
    static TLMPreferences *sharedPreferences();

    // Returns every field to its default (a new uniqueID), then, with a dictionary, reads the
    // preferences file's dictionary after bringing it to the current format. Keys that are absent
    // or hold the wrong kind of value keep their defaults; the checked keys log why.
    void initWithDictionary(const std::optional<QVariantMap> &dictionary);
    // Every key in the file's encoding, in the file's order; the two minimum section sizes and
    // listHighlightColor are not part of it.
    QVariantMap asDictionary() const;

    // A copy of `dictionary` in the current format (version 7). Migrating a file older than
    // version 5 also fills the update data's "2.5" entry.
    static QVariantMap updatePreferencesDictionary(const QVariantMap &dictionary);
    // What an old preferences file carried for the first document to load: under "2.5" the old
    // per-account preferences ("accountPreferences", "selectedAccountNumber",
    // "selectedSubAccountIndex"). Empty unless such a file was read this run. Main thread only.
    static QVariantMap &updateData();

    static QVRGBAColor defaultDepositsColor();
    static QVRGBAColor defaultDebitsColor();
    static QVRGBAColor defaultEntryListsGridColor();
    static QVRGBAColor defaultNonEntryListsGridColor();
    // The two row colours of the light palette: white and a light grey.
    static QList<QVRGBAColor> defaultAlternatingRowColors();

    int version() const { return m.version; }
    void setVersion(int value) { m.version = value; }
    QString uniqueID() const override { return m.uniqueID; }
    // A null text stores a new UUID text.
    void setUniqueID(const QString &value);
    int backupInterval() const { return m.backupInterval; }
    // Ignores values of 0 or less.
    void setBackupInterval(int value);
    int dateFormat() const override { return m.dateFormat; }
    void setDateFormat(int value) { m.dateFormat = value; }
    int amountFormat() const { return m.amountFormat; }
    void setAmountFormat(int value) { m.amountFormat = value; }
    QVRGBAColor debitsColor() const { return m.debitsColor; }
    // Nothing stores the default colour.
    void setDebitsColor(const std::optional<QVRGBAColor> &value);
    QVRGBAColor depositsColor() const { return m.depositsColor; }
    void setDepositsColor(const std::optional<QVRGBAColor> &value);
    bool useColorsForAccountBalancesAndTotals() const { return m.useColorsForAccountBalancesAndTotals; }
    // A change is announced at once (TLMPreferencesValueDidChangeNotification), so that the
    // balance fields repaint without waiting for the preferences window to close.
    void setUseColorsForAccountBalancesAndTotals(bool value);
    bool useColorsForAccountSummaryBalancesAndTotals() const
    {
        return m.useColorsForAccountSummaryBalancesAndTotals;
    }
    void setUseColorsForAccountSummaryBalancesAndTotals(bool value)
    {
        m.useColorsForAccountSummaryBalancesAndTotals = value;
    }
    float futureEntriesAlpha() const { return m.futureEntriesAlpha; }
    void setFutureEntriesAlpha(float value) { m.futureEntriesAlpha = value; }
    // "quorvex-default" stands for the system font.
    QString entryFont() const { return m.entryFont; }
    // Ignores a null text.
    void setEntryFont(const QString &value);
    int entryFontSize() const { return m.entryFontSize; }
    // The four font-size setters ignore sizes outside minimumFontSize ... maximumFontSize.
    void setEntryFontSize(int value);
    QString accountsFont() const;
    void setAccountsFont(const QString &value);
    int accountsFontSize() const { return m.accountsFontSize; }
    void setAccountsFontSize(int value);
    QString otherListsFont() const;
    void setOtherListsFont(const QString &value);
    int otherListsFontSize() const { return m.otherListsFontSize; }
    void setOtherListsFontSize(int value);
    bool showAccountsDrawer() const { return m.showAccountsDrawer; }
    void setShowAccountsDrawer(bool value) { m.showAccountsDrawer = value; }
    int accountsDrawerEdge() const { return m.accountsDrawerEdge; }
    void setAccountsDrawerEdge(int value) { m.accountsDrawerEdge = value; }
    int accountsListBalanceMode() const { return m.accountsListBalanceMode; }
    void setAccountsListBalanceMode(int value) { m.accountsListBalanceMode = value; }
    bool saveFilterSettings() const override { return m.saveFilterSettings; }
    void setSaveFilterSettings(bool value) { m.saveFilterSettings = value; }
    // 1 clears the search text, 2 the whole quick filter; any other value filters again.
    int filterBehaviorAfterChangingEntries() const { return m.filterBehaviorAfterChangingEntries; }
    void setFilterBehaviorAfterChangingEntries(int value) { m.filterBehaviorAfterChangingEntries = value; }
    bool checkForUpdates() const { return m.checkForUpdates; }
    void setCheckForUpdates(bool value) { m.checkForUpdates = value; }
    bool entryRemoveConfirm() const { return m.entryRemoveConfirm; }
    void setEntryRemoveConfirm(bool value) { m.entryRemoveConfirm = value; }
    bool italicizeFutureEntries() const { return m.italicizeFutureEntries; }
    void setItalicizeFutureEntries(bool value) { m.italicizeFutureEntries = value; }
    bool scheduleRemoveConfirm() const { return m.scheduleRemoveConfirm; }
    void setScheduleRemoveConfirm(bool value) { m.scheduleRemoveConfirm = value; }
    bool numberChecksAutomatically() const override { return m.numberChecksAutomatically; }
    void setNumberChecksAutomatically(bool value) { m.numberChecksAutomatically = value; }
    bool askToChangeCaseInEntryDetails() const { return m.askToChangeCaseInEntryDetails; }
    void setAskToChangeCaseInEntryDetails(bool value) { m.askToChangeCaseInEntryDetails = value; }
    bool automaticallyEnterDecimalSeparator() const override { return m.automaticallyEnterDecimalSeparator; }
    void setAutomaticallyEnterDecimalSeparator(bool value) { m.automaticallyEnterDecimalSeparator = value; }
    bool showMatchingItemsInEntryDetailMenus() const { return m.showMatchingItemsInEntryDetailMenus; }
    void setShowMatchingItemsInEntryDetailMenus(bool value) { m.showMatchingItemsInEntryDetailMenus = value; }
    bool automaticallyPopUpEntryDetailMenus() const { return m.automaticallyPopUpEntryDetailMenus; }
    void setAutomaticallyPopUpEntryDetailMenus(bool value) { m.automaticallyPopUpEntryDetailMenus = value; }
    bool expandEntriesAfterSplitting() const { return m.expandEntriesAfterSplitting; }
    void setExpandEntriesAfterSplitting(bool value) { m.expandEntriesAfterSplitting = value; }
    bool accountListSortDescending() const { return m.accountListSortDescending; }
    void setAccountListSortDescending(bool value) { m.accountListSortDescending = value; }
    QString accountListSortKey() const { return m.accountListSortKey; }
    // Ignores a null text.
    void setAccountListSortKey(const QString &value);
    bool showCurrencySymbol() const { return m.showCurrencySymbol; }
    void setShowCurrencySymbol(bool value) { m.showCurrencySymbol = value; }
    int balanceMode() const { return m.balanceMode; }
    void setBalanceMode(int value) { m.balanceMode = value; }
    int selectWhichFieldFirstWhenAddingEntries() const { return m.selectWhichFieldFirstWhenAddingEntries; }
    void setSelectWhichFieldFirstWhenAddingEntries(int value)
    {
        m.selectWhichFieldFirstWhenAddingEntries = value;
    }
    int selectWhichFieldFirstWhenChangingEntries() const
    {
        return m.selectWhichFieldFirstWhenChangingEntries;
    }
    void setSelectWhichFieldFirstWhenChangingEntries(int value)
    {
        m.selectWhichFieldFirstWhenChangingEntries = value;
    }
    int defaultDateWhenAddingEntries() const override { return m.defaultDateWhenAddingEntries; }
    void setDefaultDateWhenAddingEntries(int value) { m.defaultDateWhenAddingEntries = value; }
    // Seconds between tries of the schedule reminder.
    int scheduleReminderInterval() const override { return m.scheduleReminderInterval; }
    // Ignores values below 1: a reminder that never waits would try again at once, forever.
    void setScheduleReminderInterval(int value);
    int speakEntriesStyle() const { return m.speakEntriesStyle; }
    void setSpeakEntriesStyle(int value) { m.speakEntriesStyle = value; }
    bool speakEntryAmounts() const { return m.speakEntryAmounts; }
    void setSpeakEntryAmounts(bool value) { m.speakEntryAmounts = value; }
    float pauseBetweenSpokenEntries() const { return m.pauseBetweenSpokenEntries; }
    void setPauseBetweenSpokenEntries(float value) { m.pauseBetweenSpokenEntries = value; }
    // -1 until the drawer has been sized.
    float accountsDrawerWidth() const { return m.accountsDrawerWidth; }
    void setAccountsDrawerWidth(float value) { m.accountsDrawerWidth = value; }
    // Null when not set; the key is then left out of the file.
    QString QIFExportDateFormat() const { return m.QIFExportDateFormat; }
    void setQIFExportDateFormat(const QString &value) { m.QIFExportDateFormat = value; }
    qint64 QIFExportAccount() const { return m.QIFExportAccount; }
    void setQIFExportAccount(qint64 value) { m.QIFExportAccount = value; }
    int QIFExportEncoding() const { return m.QIFExportEncoding; }
    void setQIFExportEncoding(int value) { m.QIFExportEncoding = value; }
    int textExportDataFormat() const { return m.textExportDataFormat; }
    void setTextExportDataFormat(int value) { m.textExportDataFormat = value; }
    QString textExportDateFormat() const { return m.textExportDateFormat; }
    void setTextExportDateFormat(const QString &value) { m.textExportDateFormat = value; }
    qint64 textExportAccount() const { return m.textExportAccount; }
    void setTextExportAccount(qint64 value) { m.textExportAccount = value; }
    int textExportEncoding() const { return m.textExportEncoding; }
    void setTextExportEncoding(int value) { m.textExportEncoding = value; }
    bool textExportIncludeSplitLineItems() const { return m.textExportIncludeSplitLineItems; }
    void setTextExportIncludeSplitLineItems(bool value) { m.textExportIncludeSplitLineItems = value; }
    bool textExportIncludeParentEntryAmounts() const { return m.textExportIncludeParentEntryAmounts; }
    void setTextExportIncludeParentEntryAmounts(bool value) { m.textExportIncludeParentEntryAmounts = value; }
    // A text-encoding number; by default the system's (UTF-8, 4).
    quint64 QIFImportEncoding() const { return m.QIFImportEncoding; }
    void setQIFImportEncoding(quint64 value) { m.QIFImportEncoding = value; }
    int QIFImportDateFormat() const { return m.QIFImportDateFormat; }
    void setQIFImportDateFormat(int value) { m.QIFImportDateFormat = value; }
    QString QIFImportDecimalSeparator() const { return m.QIFImportDecimalSeparator; }
    // A null text stores "".
    void setQIFImportDecimalSeparator(const QString &value);
    QString QIFImportThousandsSeparator() const { return m.QIFImportThousandsSeparator; }
    void setQIFImportThousandsSeparator(const QString &value);
    bool QIFImportZeroAmountsAsDeposits() const { return m.QIFImportZeroAmountsAsDeposits; }
    void setQIFImportZeroAmountsAsDeposits(bool value) { m.QIFImportZeroAmountsAsDeposits = value; }
    bool QIFImportAllCategories() const { return m.QIFImportAllCategories; }
    void setQIFImportAllCategories(bool value) { m.QIFImportAllCategories = value; }
    bool QIFImportSplitLineItems() const { return m.QIFImportSplitLineItems; }
    void setQIFImportSplitLineItems(bool value) { m.QIFImportSplitLineItems = value; }
    int QIFImport_SwapOptions_ToFrom() const { return m.QIFImport_SwapOptions_ToFrom; }
    void setQIFImport_SwapOptions_ToFrom(int value) { m.QIFImport_SwapOptions_ToFrom = value; }
    int QIFImport_SwapOptions_Category() const { return m.QIFImport_SwapOptions_Category; }
    void setQIFImport_SwapOptions_Category(int value) { m.QIFImport_SwapOptions_Category = value; }
    int QIFImport_SwapOptions_Description() const { return m.QIFImport_SwapOptions_Description; }
    void setQIFImport_SwapOptions_Description(int value) { m.QIFImport_SwapOptions_Description = value; }
    // In units of scheduleLookAheadType: 0 days, 1 weeks, 2 months, 4 years; 3 and any other type
    // mean today only.
    int scheduleLookAhead() const { return m.scheduleLookAhead; }
    // Clamps to 0 ... scheduleLookAheadMax().
    void setScheduleLookAhead(int value);
    int scheduleLookAheadType() const { return m.scheduleLookAheadType; }
    // Stores the type, then lowers scheduleLookAhead to the type's maximum when it is above it.
    void setScheduleLookAheadType(int value);
    // 90, 52, 24, 0 and 10 for the types 0 to 4; 0 for any other type.
    int scheduleLookAheadMax() const;
    int scheduleReminderBalanceMode() const { return m.scheduleReminderBalanceMode; }
    void setScheduleReminderBalanceMode(int value) { m.scheduleReminderBalanceMode = value; }
    QSizeF entrySplitSectionSize() const { return m.entrySplitSectionSize; }
    // Keeps at least {492, 250}, component by component.
    void setEntrySplitSectionSize(const QSizeF &value);
    QSizeF entryNotesSectionSize() const { return m.entryNotesSectionSize; }
    // Keeps at least {492, 220}.
    void setEntryNotesSectionSize(const QSizeF &value);
    int entrySplitExchangedColumnWidth() const { return m.entrySplitExchangedColumnWidth; }
    void setEntrySplitExchangedColumnWidth(int value) { m.entrySplitExchangedColumnWidth = value; }
    QSizeF allAccountsCategoriesSectionSize() const { return m.allAccountsCategoriesSectionSize; }
    // Keeps at least {452, 252}.
    void setAllAccountsCategoriesSectionSize(const QSizeF &value);
    QSizeF preferencesCategoriesSectionSize() const { return m.preferencesCategoriesSectionSize; }
    // Keeps at least minPreferencesCategoriesSectionSize.
    void setPreferencesCategoriesSectionSize(const QSizeF &value);
    QSizeF preferencesCurrenciesSectionSize() const { return m.preferencesCurrenciesSectionSize; }
    // Keeps at least minPreferencesCurrenciesSectionSize.
    void setPreferencesCurrenciesSectionSize(const QSizeF &value);
    QSizeF minPreferencesCategoriesSectionSize() const { return m.minPreferencesCategoriesSectionSize; }
    // Stores the minimum and raises the section's size to it.
    void setMinPreferencesCategoriesSectionSize(const QSizeF &value);
    QSizeF minPreferencesCurrenciesSectionSize() const { return m.minPreferencesCurrenciesSectionSize; }
    void setMinPreferencesCurrenciesSectionSize(const QSizeF &value);
    // Column identifier to width.
    QVariantMap preferencesCategoriesColumnWidths() const;
    void setPreferencesCategoriesColumnWidths(const QVariantMap &value);
    QVariantMap preferencesCurrenciesColumnWidths() const;
    void setPreferencesCurrenciesColumnWidths(const QVariantMap &value);
    bool accountsDrawerAmountsInBaseCurrency() const { return m.accountsDrawerAmountsInBaseCurrency; }
    void setAccountsDrawerAmountsInBaseCurrency(bool value) { m.accountsDrawerAmountsInBaseCurrency = value; }
    int summaryListWidth() const { return m.summaryListWidth; }
    void setSummaryListWidth(int value) { m.summaryListWidth = value; }
    int allAccountsBalanceMode() const { return m.allAccountsBalanceMode; }
    void setAllAccountsBalanceMode(int value) { m.allAccountsBalanceMode = value; }
    int entryPrintLayoutMode() const { return m.entryPrintLayoutMode; }
    void setEntryPrintLayoutMode(int value) { m.entryPrintLayoutMode = value; }
    int entryPrintFontSize() const { return m.entryPrintFontSize; }
    void setEntryPrintFontSize(int value);
    bool entryPrintUseShortestDateFormat() const { return m.entryPrintUseShortestDateFormat; }
    void setEntryPrintUseShortestDateFormat(bool value) { m.entryPrintUseShortestDateFormat = value; }
    bool entryPrintPrintSplitLineItems() const { return m.entryPrintPrintSplitLineItems; }
    void setEntryPrintPrintSplitLineItems(bool value) { m.entryPrintPrintSplitLineItems = value; }
    bool entryPrintPrintHorizontalGridLines() const { return m.entryPrintPrintHorizontalGridLines; }
    void setEntryPrintPrintHorizontalGridLines(bool value) { m.entryPrintPrintHorizontalGridLines = value; }
    bool entryPrintPrintVerticalGridLines() const { return m.entryPrintPrintVerticalGridLines; }
    void setEntryPrintPrintVerticalGridLines(bool value) { m.entryPrintPrintVerticalGridLines = value; }
    bool autofillCategories() const { return m.autofillCategories; }
    void setAutofillCategories(bool value) { m.autofillCategories = value; }
    // The folder where the Accounts document is looked for at launch.
    QString accountsFileLocation() const { return m.accountsFileLocation; }
    // A null text stores the product's folder (TLMApplicationSupportFolder).
    void setAccountsFileLocation(const QString &value);
    // The bookmark of the last opened Accounts document; null when there is none.
    QByteArray lastAccountsFileBookmark() const;
    void setLastAccountsFileBookmark(const QByteArray &value);
    // The highest build number that has saved this file; 0 before the first save.
    int highestBundleVersion() const { return m.highestBundleVersion; }
    void setHighestBundleVersion(int value) { m.highestBundleVersion = value; }
    unsigned listHighlightStyle() const { return m.listHighlightStyle; }
    void setListHighlightStyle(unsigned value) { m.listHighlightStyle = value; }
    QVRGBAColor entryListsGridColor() const { return m.entryListsGridColor; }
    // Nothing stores the default colour.
    void setEntryListsGridColor(const std::optional<QVRGBAColor> &value);
    QVRGBAColor nonEntryListsGridColor() const { return m.nonEntryListsGridColor; }
    void setNonEntryListsGridColor(const std::optional<QVRGBAColor> &value);
    QList<QVRGBAColor> alternatingRowColors() const { return m.alternatingRowColors; }
    // An empty list stores the default colours.
    void setAlternatingRowColors(const QList<QVRGBAColor> &value);
    // The print settings dictionary (platform/QVPrintInfo.h).
    QVariantMap printInfo() const { return m.printInfo; }
    // An empty dictionary stores the shared print settings.
    void setPrintInfo(const QVariantMap &value);
    bool dontShowScheduleMayNotRepeatAsExpected() const { return m.dontShowScheduleMayNotRepeatAsExpected; }
    void setDontShowScheduleMayNotRepeatAsExpected(bool value)
    {
        m.dontShowScheduleMayNotRepeatAsExpected = value;
    }
    bool quitWhenDocumentIsClosed() const { return m.quitWhenDocumentIsClosed; }
    void setQuitWhenDocumentIsClosed(bool value) { m.quitWhenDocumentIsClosed = value; }
    // Never set: the lists use their own highlight colour.
    std::optional<QVRGBAColor> listHighlightColor() const { return m.listHighlightColor; }

private:
    // The fields with the defaults that need no work to make; the others are set by setDefaults.
    struct Values
    {
        int version = currentVersion;
        QString uniqueID;
        int backupInterval = 7;
        int dateFormat = 0;
        int amountFormat = 0;
        QVRGBAColor debitsColor = defaultDebitsColor();
        QVRGBAColor depositsColor = defaultDepositsColor();
        bool useColorsForAccountBalancesAndTotals = true;
        bool useColorsForAccountSummaryBalancesAndTotals = true;
        float futureEntriesAlpha = 0.5f;
        QString entryFont = QStringLiteral("quorvex-default");
        int entryFontSize = 12;
        QString accountsFont = QStringLiteral("quorvex-default");
        int accountsFontSize = 12;
        QString otherListsFont = QStringLiteral("quorvex-default");
        int otherListsFontSize = 12;
        bool showAccountsDrawer = true;
        int accountsDrawerEdge = 2;
        int accountsListBalanceMode = 0;
        bool saveFilterSettings = false;
        int filterBehaviorAfterChangingEntries = 0;
        bool checkForUpdates = true;
        bool entryRemoveConfirm = true;
        bool italicizeFutureEntries = true;
        bool scheduleRemoveConfirm = true;
        bool numberChecksAutomatically = true;
        bool askToChangeCaseInEntryDetails = false;
        bool automaticallyEnterDecimalSeparator = true;
        bool showMatchingItemsInEntryDetailMenus = true;
        bool automaticallyPopUpEntryDetailMenus = true;
        bool expandEntriesAfterSplitting = false;
        bool accountListSortDescending = false;
        QString accountListSortKey = QStringLiteral("accounts");
        bool showCurrencySymbol = true;
        int balanceMode = 0;
        int selectWhichFieldFirstWhenAddingEntries = 0;
        int selectWhichFieldFirstWhenChangingEntries = 1;
        int defaultDateWhenAddingEntries = 0;
        int scheduleReminderInterval = 900;
        int speakEntriesStyle = 0;
        bool speakEntryAmounts = false;
        float pauseBetweenSpokenEntries = 1.8f;
        float accountsDrawerWidth = -1.0f;
        QString QIFExportDateFormat = QStringLiteral("M/d/yy");
        qint64 QIFExportAccount = -5;
        int QIFExportEncoding = 4;
        int textExportDataFormat = 0;
        QString textExportDateFormat = QStringLiteral("M/d/yy");
        qint64 textExportAccount = -5;
        int textExportEncoding = 4;
        bool textExportIncludeSplitLineItems = true;
        bool textExportIncludeParentEntryAmounts = true;
        quint64 QIFImportEncoding = 4;
        int QIFImportDateFormat = 0;
        QString QIFImportDecimalSeparator;
        QString QIFImportThousandsSeparator;
        bool QIFImportZeroAmountsAsDeposits = false;
        bool QIFImportAllCategories = false;
        bool QIFImportSplitLineItems = true;
        int QIFImport_SwapOptions_ToFrom = 1;
        int QIFImport_SwapOptions_Category = 0;
        int QIFImport_SwapOptions_Description = 2;
        int scheduleLookAhead = 1;
        int scheduleLookAheadType = 0;
        int scheduleReminderBalanceMode = 2;
        // Below the minimum the setter keeps, until something sets it.
        QSizeF entrySplitSectionSize{492, 242};
        QSizeF entryNotesSectionSize{492, 216};
        int entrySplitExchangedColumnWidth = 103;
        QSizeF allAccountsCategoriesSectionSize{452, 252};
        QSizeF preferencesCategoriesSectionSize{467, 252};
        QSizeF preferencesCurrenciesSectionSize{467, 315};
        QSizeF minPreferencesCategoriesSectionSize{467, 252};
        QSizeF minPreferencesCurrenciesSectionSize{467, 315};
        QVariantMap preferencesCategoriesColumnWidths{{QStringLiteral("category"), 367},
                                                      {QStringLiteral("inUse"), 40}};
        QVariantMap preferencesCurrenciesColumnWidths{{QStringLiteral("currency"), 64},
                                                      {QStringLiteral("description"), 216},
                                                      {QStringLiteral("inUse"), 40},
                                                      {QStringLiteral("basePerCurrency"), 86}};
        bool accountsDrawerAmountsInBaseCurrency = true;
        int summaryListWidth = 200;
        int allAccountsBalanceMode = 0;
        int entryPrintLayoutMode = 0;
        int entryPrintFontSize = 10;
        bool entryPrintUseShortestDateFormat = false;
        bool entryPrintPrintSplitLineItems = true;
        bool entryPrintPrintHorizontalGridLines = false;
        bool entryPrintPrintVerticalGridLines = false;
        bool autofillCategories = true;
        QString accountsFileLocation;
        QByteArray lastAccountsFileBookmark;
        int highestBundleVersion = 0;
        unsigned listHighlightStyle = 0x51;
        QVRGBAColor entryListsGridColor;
        QVRGBAColor nonEntryListsGridColor;
        QList<QVRGBAColor> alternatingRowColors;
        QVariantMap printInfo;
        bool dontShowScheduleMayNotRepeatAsExpected = false;
        bool quitWhenDocumentIsClosed = true;
        std::optional<QVRGBAColor> listHighlightColor;
    };

    void setDefaults();
    void readDictionary(const QVariantMap &dictionary);
    // Font sizes outside minimumFontSize ... maximumFontSize leave the field as it is.
    static void setFontSize(int &field, int value);
    // The fields that other threads may read go through these, under m_lock.
    template <typename T> T lockedValue(const T &field) const
    {
        std::lock_guard guard(m_lock);
        return field;
    }
    template <typename T> void setLockedValue(T &field, const T &value)
    {
        std::lock_guard guard(m_lock);
        field = value;
    }

    Values m;
    // Guards the fields that other threads may read: the bookmark, the two list fonts and the two
    // column-width dictionaries.
    mutable std::mutex m_lock;
};

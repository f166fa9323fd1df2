/*
 * Runs the preferences window as an application-modal sheet over one TLMPreferences object.
 * Opening it blocks saving and syncing in the open documents, copies the preferences into the
 * controls, keeps a snapshot of them and waits in a nested event loop. OK writes the controls
 * back, saves them and applies the password pane to the first document; Cancel restores the
 * snapshot. Both then go through the same close step, which ends the loop, and unblock the
 * documents last. In between, the mode control switches panes, and the window is sized to the pane
 * in front.
 */
#include "app/ZARNPreferencesSheet.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/text/QVNSLocaleAdditions.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "model/preferences/TLMPreferences.h"
#include "model/preferences/TLMPreferencesNotifications.h"
#include "platform/QVNotificationCenter.h"
#include "store/document/TLMAccountsDocument.h"
#include "ui_Preferences.h"
#include "widgets/buttons/QVColorWell.h"
#include "widgets/drawing/QVNSFontAdditions.h"
#include "widgets/text/QVSecureTextField.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/speech/ZARNSpeechSynthesizer.h"
#include "widgets/windows/ZARNTabView.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDate>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QResizeEvent>
#include <QScreen>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// The pane tags index this array directly, as they do the label and view arrays in the
// constructor, so all three must stay in tag order. selectedTab() searches it the other way, from
// identifier to tag.
const char *const tabIdentifiers[] = {"general", "date", "entry", "security"};

// The window's layout around the pane: the mode control above it, OK and Cancel below.
constexpr int paneMargin = 12, paneTop = 44, buttonsHeight = 28, buttonsBottom = 16, buttonWidth = 90;

// Components are fractions: red 1.0 with alpha 0.5 gives a half-transparent full red. Populate
// brings stored colours into the wells this way, and rgbaColor() takes them back on save.
QColor qColor(const QVRGBAColor &color)
{
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.alpha));
}

// A colour held as hue and saturation is converted first, so the four components are read from one
// RGB representation.
QVRGBAColor rgbaColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return QVRGBAColor{rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

// The agent named in the documents' log when the log says everything.
QString agentName(const char *step)
{
    // With "PreferencesSheet_OK" and a logging level of 2 or more this gives "-[ZARNController
    // PreferencesSheet_OK]"; at lower levels the agent is an empty string.
    return TLMLoggingLevel >= 2 ? QStringLiteral("-[ZARNController %1]").arg(QLatin1String(step)) : QString();
}

// A tag that no button carries leaves the group as it was, so an unexpected stored value does not
// clear or change the selection. The ids must already be set from the tags, which the constructor
// does.
void selectTag(QButtonGroup *group, int tag)
{
    if (QAbstractButton *button = group->button(tag))
        button->setChecked(true);
}

// The sample font: the family without traits at 11 points, with digits of one width.
QFont sampleFont(const QString &family)
{
    QFont font(family, 11);
    font.setStyleHint(QFont::AnyStyle);
    font.setWeight(QFont::Normal);
    return QVNSFontAdditions::fontWithMonospacedDigits(font);
}

// The family of the user's default text font, as it is installed.
QString userFontFamily()
{
    // The system font may be named by an alias. QFontInfo answers the family it resolves to, which
    // is the kind of name fillFontPopUp() can find among the installed families.
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
}

} // namespace

// Built once on first use and shared by reference; the constructor offers the same sizes in both
// size boxes.
const QList<int> &ZARNPreferencesSheet::fontSizes()
{
    static const QList<int> sizes{10, 11, 12, 13, 14, 15, 16, 18, 20};
    return sizes;
}

// Stands in the preferences in place of a family when the pop-up is on Default. It has to stay the
// same between runs: a stored name that no longer equals it would be looked up as a family, not
// found, and shown as the user's font.
const QString &ZARNPreferencesSheet::defaultFontName()
{
    static const QString name = QStringLiteral("quorvex-default");
    return name;
}

// Wires the form once; no preference is read here, since Populate does that at each opening. The
// preferences object is held by reference and must outlive the sheet.
ZARNPreferencesSheet::ZARNPreferencesSheet(TLMPreferences &preferences, Services services, QWidget *parent)
    : ZARNWindow(parent, Qt::Dialog), prefs(preferences), services(std::move(services)),
      form(std::make_unique<Ui::Preferences>())
{
    form->setupUi(this);
    setObjectName(QStringLiteral("preferencesSheet"));

    QVSegmentedControl *mode = form->preferencesSheet_ModeControl;
    const QString labels[] = {tr("General"), tr("Date"), tr("Entry"), tr("Security")};
    for (int tag = generalTag; tag <= securityTag; ++tag)
        mode->addSegment(labels[tag], tag);
    connect(mode, &QVSegmentedControl::segmentSelected, this,
            [this](int tag) { preferencesSheet_ModeControl(tag); });

    ZARNTabView *tabs = form->preferencesSheet_TabView;
    tabs->setShowsTabBar(false);
    QWidget *views[] = {form->preferencesSheet_General_View, form->preferencesSheet_Date_View,
                        form->preferencesSheet_Entry_View, form->preferencesSheet_Security_View};
    for (int tag = generalTag; tag <= securityTag; ++tag) {
        auto item = std::make_unique<ZARNTabViewItem>(QString::fromLatin1(tabIdentifiers[tag]));
        item->setLabel(labels[tag]);
        // Pins the pane at the size it has in the form before the tab view takes it over.
        // enterTab() derives the window's size from the pane, so a pane stretched by its container
        // would feed back into the window.
        views[tag]->setFixedSize(views[tag]->size());
        item->setCustomView(views[tag]);
        tabs->addTabViewItem(std::move(item));
    }
    tabs->tabViewItemWithIdentifier(QStringLiteral("security"))
        ->setInitialFirstResponder(form->preferencesSheet_Password_Password_Field);

    // The radio matrices answer their cells' tags.
    for (QButtonGroup *group :
         {form->preferencesSheet_DateFormat_Group, form->preferencesSheet_DefaultDateWhenAddingEntries_Matrix,
          form->preferencesSheet_FilterBehaviorAfterChangingEntries_Matrix,
          form->preferencesSheet_WhenAddingEntries_Matrix, form->preferencesSheet_WhenChangingEntries_Matrix,
          form->preferencesSheet_SpeakEntriesStyle_Matrix})
        for (QAbstractButton *button : group->buttons())
            group->setId(button, button->property("tag").toInt());

    // Both boxes get the same list in the same order; Populate later chooses the stored size by
    // its text, not by its position.
    for (QComboBox *box :
         {form->preferencesSheet_EntryFontSize_Box, form->preferencesSheet_AccountsFontSize_Box})
        for (const int size : fontSizes())
            box->addItem(QString::number(size));

    // Nothing on this platform opens regional settings.
    form->preferencesSheet_International_Button->hide();
    form->preferencesSheet_International_Label->hide();
    form->preferencesSheet_Password_Alert_Field->setStyleSheet(
        QStringLiteral("color: #b00000; font-weight: bold;"));
    form->preferencesSheet_GridColorColor_Well->setShowAlpha(true);

    connect(form->preferencesSheet_OK_Button, &QPushButton::clicked, this,
            &ZARNPreferencesSheet::PreferencesSheet_OK);
    connect(form->preferencesSheet_Cancel_Button, &QPushButton::clicked, this,
            &ZARNPreferencesSheet::PreferencesSheet_Cancel);
    setCancelButton(form->preferencesSheet_Cancel_Button);
    // Only debits and deposits have a sample label, so only these two wells refresh the samples
    // when their colour changes.
    connect(form->preferencesSheet_DebitsColor_Well, &QVColorWell::colorChanged, this,
            [this] { fillSamples(); });
    connect(form->preferencesSheet_DepositsColor_Well, &QVColorWell::colorChanged, this,
            [this] { fillSamples(); });
    // activated and clicked fire only when the user acts, not when code sets the control. Populate
    // can therefore fill the pop-up and check boxes without running these handlers, and calls them
    // itself where it wants their effect.
    connect(form->preferencesSheet_EntryFont_Button, &QComboBox::activated, this,
            &ZARNPreferencesSheet::preferencesSheet_EntryFont_Button);
    connect(form->preferencesSheet_ShowMatchingItemsInEntryDetailMenus_Button, &QCheckBox::clicked, this,
            &ZARNPreferencesSheet::preferencesSheet_ShowMatchingItemsInEntryDetailMenus_Button);
    connect(form->preferencesSheet_SpeakEntriesStyle_Button, &QCheckBox::clicked, this,
            &ZARNPreferencesSheet::preferencesSheet_SpeakEntriesStyle_Button);
    // Either field can make the pair match or differ, so both lead to the same check.
    for (QLineEdit *field : {form->preferencesSheet_Password_Password_Field,
                             form->preferencesSheet_Password_ConfirmPassword_Field})
        connect(field, &QLineEdit::textChanged, this,
                &ZARNPreferencesSheet::preferencesSheet_PasswordValidate);

    setBackgroundMode(2);
    tabs->selectTabViewItem(tabs->tabViewItemAtIndex(0));
}

// Defined here because destroying the unique_ptr to Ui::Preferences needs the complete type, which
// ui_Preferences.h provides in this file.
ZARNPreferencesSheet::~ZARNPreferencesSheet() = default;

QVSegmentedControl *ZARNPreferencesSheet::preferencesSheet_ModeControl() const
{
    return form->preferencesSheet_ModeControl;
}

ZARNTabView *ZARNPreferencesSheet::preferencesSheet_TabView() const
{
    return form->preferencesSheet_TabView;
}

QPushButton *ZARNPreferencesSheet::preferencesSheet_OK_Button() const
{
    return form->preferencesSheet_OK_Button;
}

QVSecureTextField *ZARNPreferencesSheet::preferencesSheet_Password_Password_Field() const
{
    return form->preferencesSheet_Password_Password_Field;
}

QVSecureTextField *ZARNPreferencesSheet::preferencesSheet_Password_ConfirmPassword_Field() const
{
    return form->preferencesSheet_Password_ConfirmPassword_Field;
}

QLabel *ZARNPreferencesSheet::preferencesSheet_Password_Alert_Field() const
{
    return form->preferencesSheet_Password_Alert_Field;
}

// Asks the service afresh at each call and gives an empty list when none was supplied. The first
// document in the order is the one whose currency formats the samples and whose password the
// security pane edits.
QList<TLMAccountsDocument *> ZARNPreferencesSheet::documents() const
{
    return services.orderedDocuments ? services.orderedDocuments() : QList<TLMAccountsDocument *>();
}

// Close deactivates the wells listed here. A colour well added to the form has to be added to this
// list as well, or it stays active after the window is gone.
QList<QVColorWell *> ZARNPreferencesSheet::colorWells() const
{
    return {form->preferencesSheet_DebitsColor_Well, form->preferencesSheet_DepositsColor_Well,
            form->preferencesSheet_GridColorColor_Well, form->preferencesSheet_RowColorsColor1_Well,
            form->preferencesSheet_RowColorsColor2_Well};
}

// Does not return until the sheet is closed. A second call while it is open returns at once,
// before it could block documents again, overwrite the snapshot or start another loop.
void ZARNPreferencesSheet::PreferencesSheet_Open()
{
    if (running)
        return;
    const QString agent = agentName("PreferencesSheet_Open");
    // Every document stays blocked for as long as the sheet is up. OK and Cancel each end in
    // unblockDocuments(), so any new way out of the sheet must do the same.
    for (TLMAccountsDocument *document : documents())
        document->setCanSaveOrSync(false, agent);
    QVNotificationCenter::defaultCenter().postNotification(TLMPreferencesWindowWillOpenNotification);
    ZARNSpeechSynthesizer::shared().stopSpeaking();
    PreferencesSheet_Populate();
    // The snapshot is what Cancel restores. It is taken before the user can touch a control, and
    // OK empties it once the new values are to be kept.
    savedPreferences = prefs.asDictionary();
    enterTab(generalTag);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Qt applies a change of modality only when a window is next shown, so this has to come before
    // show(). Close resets it after hide() for the same reason.
    setWindowModality(Qt::ApplicationModal);
    running = true;
    show();
    raise();
    activateWindow();
    // The keyboard starts on the mode control, whose arrow keys choose the panes.
    if (QToolButton *first = form->preferencesSheet_ModeControl->segmentButton(0))
        first->setFocus(Qt::OtherFocusReason);
    QEventLoop loop;
    // The loop lives on this stack frame, and Close ends it through this pointer. It is set back
    // to null as soon as exec() returns, so that a later Close does not reach a destroyed loop.
    modalLoop = &loop;
    loop.exec();
    modalLoop = nullptr;
    running = false;
}

// Uses the first document's currency so that the samples look like its amounts. Without a
// document, or when it has no currency, a temporary one is built from the preferred locale's
// symbol and separators. It runs from Populate and again whenever one of the two wells changes.
void ZARNPreferencesSheet::fillSamples()
{
    const QList<TLMAccountsDocument *> open = documents();
    std::shared_ptr<TLMCurrency> currency = open.isEmpty() ? nullptr : open.first()->currency();
    if (!currency) {
        const QVariantMap settings = QVNSLocaleAdditions::preferredLocaleCurrencySettings();
        currency = std::make_shared<TLMCurrency>();
        currency->setSymbol(settings.value(QStringLiteral("currencySymbol")).toString());
        currency->setSymbolPrecedesAmounts(
            settings.value(QStringLiteral("currencySymbolPrecedesAmounts")).toBool());
        currency->setThousandsSeparator(
            settings.value(QStringLiteral("currencyGroupingSeparator")).toString());
        currency->setDecimalSeparator(settings.value(QStringLiteral("currencyDecimalSeparator")).toString());
        currency->ensureSeparatorsAreUnique();
    }
    const std::shared_ptr<TLMAmountFormatter> formatter = currency->formatter();
    // One amount of each sign, large enough to have both a thousands group and decimals, so the
    // separators and the style for negative amounts show in the samples.
    const struct
    {
        QLabel *field;
        QVColorWell *well;
        double amount;
    } samples[] = {
        {form->preferencesSheet_DebitsColor_Field, form->preferencesSheet_DebitsColor_Well, -1234.56},
        {form->preferencesSheet_DepositsColor_Field, form->preferencesSheet_DepositsColor_Well, 1234.56}};
    for (const auto &sample : samples) {
        sample.field->setText(tr("Sample") + QLatin1Char(' ') +
                              formatter->stringForObjectValue(sample.amount));
        // The palette is copied, changed in one role and set back, which leaves the label's other
        // colours alone.
        QPalette colours = sample.field->palette();
        colours.setColor(QPalette::WindowText, sample.well->color());
        sample.field->setPalette(colours);
    }
}

// Row 0 is Default, row 1 the separator, and the installed families start at row 2, sorted without
// regard to case. storedFontName() relies on row 0 meaning Default.
void ZARNPreferencesSheet::fillFontPopUp(QComboBox *popUp, const QString &family)
{
    popUp->clear();
    popUp->addItem(tr("Default"));
    popUp->insertSeparator(1);
    QStringList families = QFontDatabase::families();
    std::sort(families.begin(), families.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    popUp->addItems(families);
    if (family == defaultFontName()) {
        popUp->setCurrentIndex(0);
        return;
    }
    int index = popUp->findText(family, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // Below 2 covers both a family that was not found (-1) and a name that matched one of the two
    // fixed rows. The user's own font is tried next; if that is missing too, -1 is raised to 0 and
    // the pop-up rests on Default.
    if (index < 2)
        index = popUp->findText(userFontFamily(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    popUp->setCurrentIndex(std::max(index, 0));
}

QString ZARNPreferencesSheet::storedFontName(const QComboBox *popUp) const
{
    // Row 0 is Default and -1 is an empty pop-up; both store the default name. As Close empties
    // the pop-ups, the values must be saved before the window is closed, or a chosen family would
    // be lost.
    return popUp->currentIndex() <= 0 ? defaultFontName() : popUp->currentText();
}

// Copies every preference into its control and derives the enabled states from them. It writes
// nothing to the preferences itself. The internationalize hook runs first, so whatever it sets up
// is in place before dates and numbers are formatted.
void ZARNPreferencesSheet::PreferencesSheet_Populate()
{
    if (services.internationalize)
        services.internationalize();
    const QDate today = QDate::currentDate();
    form->preferencesSheet_DateFormat_Short_Field->setText(QLocale().toString(today, QLocale::ShortFormat));
    form->preferencesSheet_DateFormat_Long_Field->setText(QLocale().toString(today, QLocale::LongFormat));
    form->preferencesSheet_OK_Button->setEnabled(true);

    // Both date cells off, then the one the style names; another style leaves both off.
    QButtonGroup *dateFormats = form->preferencesSheet_DateFormat_Group;
    // An exclusive group refuses to uncheck its checked button. Exclusivity is lifted while both
    // are cleared; otherwise the cell from the previous opening would stay on when the stored
    // style matches neither.
    dateFormats->setExclusive(false);
    for (QAbstractButton *button : dateFormats->buttons())
        button->setChecked(false);
    dateFormats->setExclusive(true);
    selectTag(dateFormats, prefs.dateFormat());

    form->preferencesSheet_SaveFilterSettings_Button->setChecked(prefs.saveFilterSettings());
    form->preferencesSheet_QuitWhenDocumentIsClosed_Button->setChecked(prefs.quitWhenDocumentIsClosed());
    form->preferencesSheet_CheckForUpdates_Button->setChecked(prefs.checkForUpdates());

    form->preferencesSheet_DebitsColor_Well->setColor(qColor(prefs.debitsColor()));
    form->preferencesSheet_DepositsColor_Well->setColor(qColor(prefs.depositsColor()));
    fillSamples();
    form->preferencesSheet_UseColorsForAccountBalancesAndTotals_Button->setChecked(
        prefs.useColorsForAccountBalancesAndTotals());
    form->preferencesSheet_UseColorsForAccountSummaryBalancesAndTotals_Button->setChecked(
        prefs.useColorsForAccountSummaryBalancesAndTotals());
    form->preferencesSheet_GridColorColor_Well->setColor(qColor(prefs.entryListsGridColor()));
    // value() gives a default colour for a missing index, so a list with fewer than two rows does
    // not read past its end.
    const QList<QVRGBAColor> rows = prefs.alternatingRowColors();
    form->preferencesSheet_RowColorsColor1_Well->setColor(qColor(rows.value(0)));
    form->preferencesSheet_RowColorsColor2_Well->setColor(qColor(rows.value(1)));
    form->preferencesSheet_FutureEntriesAlpha_Slider->setValue(
        int(std::lround(prefs.futureEntriesAlpha() * 100)));

    fillFontPopUp(form->preferencesSheet_EntryFont_Button, prefs.entryFont());
    // Filling the pop-up does not emit activated, so the sample labels are brought to the stored
    // font by hand. The pop-up has to be filled first, because the handler reads its current row.
    preferencesSheet_EntryFont_Button();
    form->preferencesSheet_EntryFontSize_Box->setCurrentText(QString::number(prefs.entryFontSize()));
    fillFontPopUp(form->preferencesSheet_AccountsFont_Button, prefs.accountsFont());
    form->preferencesSheet_AccountsFontSize_Box->setCurrentText(QString::number(prefs.accountsFontSize()));

    form->preferencesSheet_AutomaticallyEnterDecimalSeparator_Button->setChecked(
        prefs.automaticallyEnterDecimalSeparator());
    form->preferencesSheet_ShowMatchingItemsInEntryDetailMenus_Button->setChecked(
        prefs.showMatchingItemsInEntryDetailMenus());
    form->preferencesSheet_AutomaticallyPopUpEntryDetailMenus_Button->setChecked(
        prefs.automaticallyPopUpEntryDetailMenus());
    preferencesSheet_ShowMatchingItemsInEntryDetailMenus_Button();
    form->preferencesSheet_ExpandEntriesAfterSplitting_Button->setChecked(
        prefs.expandEntriesAfterSplitting());
    form->preferencesSheet_EntryRemoveConfirm_Button->setChecked(prefs.entryRemoveConfirm());
    form->preferencesSheet_NumberChecksAutomatically_Button->setChecked(prefs.numberChecksAutomatically());
    form->preferencesSheet_AutofillCategories_Button->setChecked(prefs.autofillCategories());
    form->preferencesSheet_AskToChangeCaseInEntryDetails_Button->setChecked(
        prefs.askToChangeCaseInEntryDetails());

    selectTag(form->preferencesSheet_WhenAddingEntries_Matrix,
              prefs.selectWhichFieldFirstWhenAddingEntries());
    selectTag(form->preferencesSheet_WhenChangingEntries_Matrix,
              prefs.selectWhichFieldFirstWhenChangingEntries());
    selectTag(form->preferencesSheet_FilterBehaviorAfterChangingEntries_Matrix,
              prefs.filterBehaviorAfterChangingEntries());
    selectTag(form->preferencesSheet_DefaultDateWhenAddingEntries_Matrix,
              prefs.defaultDateWhenAddingEntries());

    // Style 0 means speech is off; other values are cell tags. The enabled states are set here and
    // not through the button's handler, because that handler selects cell 1 whenever speech is on
    // and would replace a stored style such as 2.
    const int style = prefs.speakEntriesStyle();
    form->preferencesSheet_SpeakEntriesStyle_Button->setChecked(style != 0);
    for (QAbstractButton *cell : form->preferencesSheet_SpeakEntriesStyle_Matrix->buttons())
        cell->setEnabled(style != 0);
    form->preferencesSheet_PauseBetweenSpokenEntries_Field->setEnabled(style != 0);
    if (style != 0)
        selectTag(form->preferencesSheet_SpeakEntriesStyle_Matrix, style);
    form->preferencesSheet_PauseBetweenSpokenEntries_Field->setText(
        QLocale().toString(prefs.pauseBetweenSpokenEntries()));
    form->preferencesSheet_SpeakEntryAmounts_Button->setChecked(prefs.speakEntryAmounts());

    // The password pane only for a document that is open and unlocked.
    const QList<TLMAccountsDocument *> open = documents();
    TLMAccountsDocument *front = open.isEmpty() ? nullptr : open.first();
    QVSegmentedControl *mode = form->preferencesSheet_ModeControl;
    mode->setEnabledForSegment(front && front->authenticated(), mode->segmentWithTag(securityTag));
    // Both an empty digest and the digest of an empty string count as no password. Only the digest
    // is known here, so an existing password is represented by a placeholder, which
    // applyPassword() recognises as unchanged.
    const bool hasPassword =
        front && front->password() != TLMAccount::passwordDigest(QString()) && !front->password().isEmpty();
    {
        // The fields are filled one after the other and would differ in between, so their signals
        // are held back for both. PasswordValidate therefore does not run here, which is why
        // Populate enables OK and clears the alert itself.
        const QSignalBlocker quietPassword(form->preferencesSheet_Password_Password_Field);
        const QSignalBlocker quietConfirmation(form->preferencesSheet_Password_ConfirmPassword_Field);
        form->preferencesSheet_Password_Password_Field->setText(
            hasPassword ? TLMAccount::passwordPlaceholder() : QString());
        form->preferencesSheet_Password_ConfirmPassword_Field->setText(
            hasPassword ? TLMAccount::passwordPlaceholder() : QString());
    }
    form->preferencesSheet_Password_Alert_Field->clear();

    ZARNTabView *tabs = form->preferencesSheet_TabView;
    tabs->selectTabViewItem(tabs->tabViewItemAtIndex(0));
}

// Shows the entry font in the two amount samples, with Default standing for the user's own font.
// Each label takes the font's height plus 5 pixels and grows or shrinks around its middle: a label
// at y 30, 16 high, that needs 20 moves to y 28, and its centre stays at 38. Calling it again with
// the same font moves nothing, as the height difference is then zero.
void ZARNPreferencesSheet::preferencesSheet_EntryFont_Button()
{
    const QComboBox *popUp = form->preferencesSheet_EntryFont_Button;
    const QString family = popUp->currentIndex() <= 0 ? userFontFamily() : popUp->currentText();
    const QFont font = sampleFont(family);
    const int height = QFontMetrics(font).height() + 5;
    for (QLabel *field :
         {form->preferencesSheet_DepositsColor_Field, form->preferencesSheet_DebitsColor_Field}) {
        field->setFont(font);
        const QRect frame = field->geometry();
        // The field keeps its vertical centre.
        const int y = int(frame.y() - (height - frame.height()) * 0.5);
        field->setGeometry(frame.x(), y, frame.width(), height);
    }
    form->preferencesSheet_General_View->update();
}

// The automatic pop-up applies only to matching menus, so its box follows this one. It is
// disabled, not unchecked: its value is kept and still saved.
void ZARNPreferencesSheet::preferencesSheet_ShowMatchingItemsInEntryDetailMenus_Button()
{
    form->preferencesSheet_AutomaticallyPopUpEntryDetailMenus_Button->setEnabled(
        form->preferencesSheet_ShowMatchingItemsInEntryDetailMenus_Button->isChecked());
}

// Switching speech on always starts at cell 1, even if another style was selected before.
// Switching it off only disables the cells; SaveValues then stores 0 whatever cell is still
// checked.
void ZARNPreferencesSheet::preferencesSheet_SpeakEntriesStyle_Button()
{
    const bool on = form->preferencesSheet_SpeakEntriesStyle_Button->isChecked();
    for (QAbstractButton *cell : form->preferencesSheet_SpeakEntriesStyle_Matrix->buttons())
        cell->setEnabled(on);
    if (on)
        selectTag(form->preferencesSheet_SpeakEntriesStyle_Matrix, 1);
    form->preferencesSheet_PauseBetweenSpokenEntries_Field->setEnabled(on);
}

// Runs at each keystroke in either field. Two empty fields count as equal, which is how a password
// is removed.
void ZARNPreferencesSheet::preferencesSheet_PasswordValidate()
{
    const bool same = form->preferencesSheet_Password_Password_Field->text() ==
                      form->preferencesSheet_Password_ConfirmPassword_Field->text();
    form->preferencesSheet_OK_Button->setEnabled(same);
    form->preferencesSheet_Password_Alert_Field->setText(
        same ? QString() : tr("Password and Retyped Password Do Not Match!"));
}

// Answers -1 when no pane is selected or its identifier is not in the table. canExitTab() lets -1
// pass, so the mode control can still move on from that state.
int ZARNPreferencesSheet::selectedTab() const
{
    const ZARNTabViewItem *item = form->preferencesSheet_TabView->selectedTabViewItem();
    for (int tag = generalTag; tag <= securityTag; ++tag)
        if (item && item->identifier() == QLatin1String(tabIdentifiers[tag]))
            return tag;
    return -1;
}

// Only the security pane can hold the user back, while its two fields differ. As it cannot be left
// in that state, the fields are known to match whenever another pane is in front.
bool ZARNPreferencesSheet::canExitTab(int tag) const
{
    if (tag != securityTag)
        return true;
    return form->preferencesSheet_Password_Password_Field->text() ==
           form->preferencesSheet_Password_ConfirmPassword_Field->text();
}

// Brings the mode control, the pane and the window's size into line. It does not ask whether the
// current pane may be left; callers check that first.
void ZARNPreferencesSheet::enterTab(int tag)
{
    form->preferencesSheet_ModeControl->selectSegmentWithTag(tag);
    // The window takes the pane's size and keeps it: it cannot be resized by hand.
    setMinimumSize(0, 0);
    // Lifts the fixed size set for the previous pane, so that the old limits do not hold while the
    // new pane is selected. setFixedSize() below sets them again.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    ZARNTabView *tabs = form->preferencesSheet_TabView;
    tabs->selectTabViewItemWithIdentifier(QString::fromLatin1(tabIdentifiers[tag]));
    // The size follows from the pane alone, never from the size the window had before: a hidden
    // window's frame is not the one it had on screen, and each difference taken from it drifted.
    const ZARNTabViewItem *item = tabs->selectedTabViewItem();
    if (!item || !item->customView()) {
        setFixedSize(size());
        return;
    }
    const QSize pane = item->customView()->size();
    const QSize border(tabs->width() - tabs->contentsRect().width(),
                       tabs->height() - tabs->contentsRect().height());
    // The reverse of the arithmetic in resizeEvent(), so the tab view ends up exactly around the
    // pane. A pane of 500 by 400 without borders gives 500 + 2 * 12 = 524 wide and 44 + 400 + 12 +
    // 28 + 16 = 500 high. A change to one of the two places needs the same change in the other.
    setFixedSize(pane.width() + border.width() + 2 * paneMargin,
                 paneTop + pane.height() + border.height() + paneMargin + buttonsHeight + buttonsBottom);
}

// By the time this runs the control may already show the new segment while the tab view still
// shows the old pane, so the current pane is taken from the tab view. On refusal the segment is
// put back to match it.
void ZARNPreferencesSheet::preferencesSheet_ModeControl(int tag)
{
    const int current = selectedTab();
    if (tag == current)
        return;
    if (!canExitTab(current)) {
        form->preferencesSheet_ModeControl->selectSegmentWithTag(current);
        if (current == securityTag)
            QMetaObject::invokeMethod(
                form->preferencesSheet_Password_Password_Field,
                [this] { form->preferencesSheet_Password_Password_Field->setFocus(Qt::OtherFocusReason); },
                Qt::QueuedConnection);
        return;
    }
    enterTab(tag);
}

// Moves the controls' values into the preferences, asks the service to write them, and then
// applies the password. It must run while the font pop-ups are still filled, thus before Close.
void ZARNPreferencesSheet::PreferencesSheet_SaveValues()
{
    const int dateCell = form->preferencesSheet_DateFormat_Group->checkedId();
    // With neither cell on, checkedId() is -1 and the stored style is left alone, so a style these
    // two cells cannot show survives an OK.
    if (dateCell == 0 || dateCell == 5)
        prefs.setDateFormat(dateCell);
    prefs.setSaveFilterSettings(form->preferencesSheet_SaveFilterSettings_Button->isChecked());
    prefs.setQuitWhenDocumentIsClosed(form->preferencesSheet_QuitWhenDocumentIsClosed_Button->isChecked());
    prefs.setCheckForUpdates(form->preferencesSheet_CheckForUpdates_Button->isChecked());

    prefs.setDebitsColor(rgbaColor(form->preferencesSheet_DebitsColor_Well->color()));
    prefs.setDepositsColor(rgbaColor(form->preferencesSheet_DepositsColor_Well->color()));
    prefs.setUseColorsForAccountBalancesAndTotals(
        form->preferencesSheet_UseColorsForAccountBalancesAndTotals_Button->isChecked());
    prefs.setUseColorsForAccountSummaryBalancesAndTotals(
        form->preferencesSheet_UseColorsForAccountSummaryBalancesAndTotals_Button->isChecked());
    prefs.setEntryListsGridColor(rgbaColor(form->preferencesSheet_GridColorColor_Well->color()));
    prefs.setAlternatingRowColors({rgbaColor(form->preferencesSheet_RowColorsColor1_Well->color()),
                                   rgbaColor(form->preferencesSheet_RowColorsColor2_Well->color())});
    // The slider keeps hundredths: an unmoved slider keeps the stored value whole.
    const int alpha = form->preferencesSheet_FutureEntriesAlpha_Slider->value();
    // A stored 0.333 is shown as 33. If the slider still reads 33, 0.333 stays; moved to 40, it
    // stores 0.4.
    if (alpha != int(std::lround(prefs.futureEntriesAlpha() * 100)))
        prefs.setFutureEntriesAlpha(float(alpha) / 100.0f);

    prefs.setEntryFont(storedFontName(form->preferencesSheet_EntryFont_Button));
    prefs.setEntryFontSize(form->preferencesSheet_EntryFontSize_Box->currentText().toInt());
    prefs.setAccountsFont(storedFontName(form->preferencesSheet_AccountsFont_Button));
    prefs.setAccountsFontSize(form->preferencesSheet_AccountsFontSize_Box->currentText().toInt());

    prefs.setAutomaticallyEnterDecimalSeparator(
        form->preferencesSheet_AutomaticallyEnterDecimalSeparator_Button->isChecked());
    prefs.setShowMatchingItemsInEntryDetailMenus(
        form->preferencesSheet_ShowMatchingItemsInEntryDetailMenus_Button->isChecked());
    prefs.setAutomaticallyPopUpEntryDetailMenus(
        form->preferencesSheet_AutomaticallyPopUpEntryDetailMenus_Button->isChecked());
    prefs.setExpandEntriesAfterSplitting(
        form->preferencesSheet_ExpandEntriesAfterSplitting_Button->isChecked());
    prefs.setEntryRemoveConfirm(form->preferencesSheet_EntryRemoveConfirm_Button->isChecked());
    prefs.setNumberChecksAutomatically(form->preferencesSheet_NumberChecksAutomatically_Button->isChecked());
    prefs.setAutofillCategories(form->preferencesSheet_AutofillCategories_Button->isChecked());
    prefs.setAskToChangeCaseInEntryDetails(
        form->preferencesSheet_AskToChangeCaseInEntryDetails_Button->isChecked());

    // checkedId() is -1 both when nothing is checked and when the checked button's own id is -1;
    // checkedButton() tells the two apart. With nothing checked, the stored preference is kept.
    const auto storeTag = [](QButtonGroup *group, auto store) {
        if (group->checkedId() != -1 || group->checkedButton())
            store(group->checkedId());
    };
    storeTag(form->preferencesSheet_WhenAddingEntries_Matrix,
             [this](int tag) { prefs.setSelectWhichFieldFirstWhenAddingEntries(tag); });
    storeTag(form->preferencesSheet_WhenChangingEntries_Matrix,
             [this](int tag) { prefs.setSelectWhichFieldFirstWhenChangingEntries(tag); });
    storeTag(form->preferencesSheet_FilterBehaviorAfterChangingEntries_Matrix,
             [this](int tag) { prefs.setFilterBehaviorAfterChangingEntries(tag); });
    storeTag(form->preferencesSheet_DefaultDateWhenAddingEntries_Matrix,
             [this](int tag) { prefs.setDefaultDateWhenAddingEntries(tag); });

    QButtonGroup *styles = form->preferencesSheet_SpeakEntriesStyle_Matrix;
    prefs.setSpeakEntriesStyle(form->preferencesSheet_SpeakEntriesStyle_Button->isChecked() &&
                                       styles->checkedButton()
                                   ? styles->checkedId()
                                   : 0);
    bool read = false;
    // Parsed with the default locale, the same way Populate wrote it, so a decimal comma is
    // accepted where the locale uses one. Text that is not a number leaves the stored pause
    // unchanged.
    const float pause =
        QLocale().toFloat(form->preferencesSheet_PauseBetweenSpokenEntries_Field->text(), &read);
    if (read)
        prefs.setPauseBetweenSpokenEntries(pause);
    prefs.setSpeakEntryAmounts(form->preferencesSheet_SpeakEntryAmounts_Button->isChecked());

    // The values stay in memory when the file cannot be written; the user is told.
    QString reason;
    if (services.savePreferences && !services.savePreferences(&reason))
        QVShowOKAlert(tr("Your preferences could not be saved."),
                      QVFormat(tr("%@\n\nThe new settings stay in effect until Tallomir quits, when it tries "
                                  "to save them again."),
                               reason));

    // The password belongs to the document and not to the preferences, so this step runs even when
    // the preferences could not be written.
    const QList<TLMAccountsDocument *> open = documents();
    if (!open.isEmpty())
        applyPassword(open.first());
}

// Changes the password of an unlocked document from the two matching fields and saves the
// document. Empty fields remove the password, the untouched placeholder keeps it, and other text
// is stored as its digest.
void ZARNPreferencesSheet::applyPassword(TLMAccountsDocument *document)
{
    const QString password = form->preferencesSheet_Password_Password_Field->text();
    // A locked document's password is not the business of whoever sits at it.
    if (!document->authenticated() ||
        password != form->preferencesSheet_Password_ConfirmPassword_Field->text())
        return;
    // Kept so that a failed save can put the old digest back; otherwise the document in memory
    // would hold a password its database does not have.
    const QByteArray previous = document->password();
    if (password.isEmpty())
        document->setPassword(QByteArray());
    else if (password != TLMAccount::passwordPlaceholder())
        document->setPassword(TLMAccount::passwordDigest(password));
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    if (!document->general_Save()) {
        // Nothing reports a password that did not reach the database.
        document->setPassword(previous);
        errors.displayErrorsForParentWindow(nullptr);
    }
}

void ZARNPreferencesSheet::unblockDocuments(const QString &agent)
{
    for (TLMAccountsDocument *document : documents())
        document->setCanSaveOrSync(true, agent);
}

// OK runs in a fixed order: save the values, close the window, announce the change, unblock the
// documents. Observers of the change are thus called with the window already hidden and the
// documents still blocked.
void ZARNPreferencesSheet::PreferencesSheet_OK()
{
    if (!canExitTab(form->preferencesSheet_ModeControl->selectedSegmentTag()))
        return;
    // Once emptied, the snapshot can no longer be restored, so a later Cancel would leave the
    // accepted values in place.
    savedPreferences.clear();
    PreferencesSheet_SaveValues();
    if (services.internationalize)
        services.internationalize();
    PreferencesSheet_Close();
    QVNotificationCenter::defaultCenter().postNotification(TLMPreferencesDidChangeNotification);
    unblockDocuments(agentName("PreferencesSheet_OK"));
}

// Puts the whole snapshot back and runs the internationalize hook on the restored values. No
// change notification is posted, unlike after OK.
void ZARNPreferencesSheet::PreferencesSheet_Cancel()
{
    if (!savedPreferences.isEmpty())
        prefs.initWithDictionary(savedPreferences);
    savedPreferences.clear();
    if (services.internationalize)
        services.internationalize();
    PreferencesSheet_Close();
    unblockDocuments(agentName("PreferencesSheet_Cancel"));
}

// Shared by OK and Cancel. quit() only marks the loop as finished; exec() in Open returns after
// the current handler has ended. The rest of this method, and what OK or Cancel do after it,
// therefore still runs before Open continues.
void ZARNPreferencesSheet::PreferencesSheet_Close()
{
    if (QVColorWell::sharedColorPanelExists()) {
        for (QVColorWell *well : colorWells())
            well->deactivate();
        QVColorWell::sharedColorPanel()->hide();
    }
    makeFirstResponder(this);
    if (modalLoop)
        modalLoop->quit();
    hide();
    setWindowModality(Qt::NonModal);
    // Populate fills both pop-ups again at the next opening, so fonts installed in the meantime
    // appear. While they are empty, storedFontName() would answer the default name.
    form->preferencesSheet_EntryFont_Button->clear();
    form->preferencesSheet_AccountsFont_Button->clear();
    QVNotificationCenter::defaultCenter().postNotification(TLMPreferencesWindowDidCloseNotification);
}

// Lays out the mode control centred on top, the tab view in the middle and the buttons at the
// lower right. For a window of 524 by 500 the buttons start at y 456 and the tab view is 400 high;
// OK is at x 422 and Cancel at x 322, which leaves 10 pixels between them.
void ZARNPreferencesSheet::resizeEvent(QResizeEvent *event)
{
    ZARNWindow::resizeEvent(event);
    constexpr int margin = paneMargin, top = paneTop, bottom = buttonsBottom;
    QVSegmentedControl *mode = form->preferencesSheet_ModeControl;
    const QSize modeSize = mode->sizeHint();
    mode->setGeometry((width() - modeSize.width()) / 2, margin, modeSize.width(), modeSize.height());
    const int buttonsY = height() - bottom - buttonsHeight;
    form->preferencesSheet_TabView->setGeometry(margin, top, width() - 2 * margin, buttonsY - margin - top);
    form->preferencesSheet_OK_Button->setGeometry(width() - margin - buttonWidth, buttonsY, buttonWidth,
                                                  buttonsHeight);
    form->preferencesSheet_Cancel_Button->setGeometry(width() - margin - 2 * buttonWidth - 10, buttonsY,
                                                      buttonWidth, buttonsHeight);
}

void ZARNPreferencesSheet::closeEvent(QCloseEvent *event)
{
    // The close button cancels; the window goes through Close, never by itself.
    if (running)
        PreferencesSheet_Cancel();
    // Ignoring the event keeps Qt from closing the window itself; when the sheet is running,
    // Cancel has already hidden it.
    event->ignore();
}

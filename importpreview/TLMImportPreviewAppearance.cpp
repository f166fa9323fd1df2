// The preview's look and voice: the total in the account's currency on its tinted scoop, the entry
// buttons drawn with the account's icon and their badges, the plain or coloured total field, and
// the speech of entries, whose delayed requests are timers that fire inside the window's modal run.
#include "importpreview/TLMImportPreviewController.h"

#include "foundation/numbers/QVNumeric.h"
#include "importpreview/TLMImportEntriesOutlineViewController.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/preferences/TLMPreferences.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "widgets/drawing/QVNSFontAdditions.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/images/TLMImageComposition.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/speech/ZARNSpeechSynthesizer.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {

TLMPreferences &preferences()
{
    return *TLMPreferences::sharedPreferences();
}

// An empty result gives a null QImage through value(0), so callers test for null instead of
// handling a missing name.
QImage namedImage(const QString &name)
{
    return ZARNNSImageAdditions::imageNamed(name).value(0);
}

QImage accountIconImage(const TLMAccount &account)
{
    // Both an account without icon data and one whose data cannot be decoded fall through to the
    // general icon.
    if (!account.icon().isEmpty()) {
        const QImage icon = QImage::fromData(account.icon());
        if (!icon.isNull())
            return icon;
    }
    return namedImage(QStringLiteral("multipleaccountsicon"));
}

// The pressed image travels with the button; the platform's buttons have no second image.
void setButtonImages(QAbstractButton *button, const QImage &image, const QImage &pressed)
{
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    // A null image has an empty size, which would shrink the button's icon area to nothing, so the
    // old size stays.
    if (!image.isNull())
        button->setIconSize(image.deviceIndependentSize().toSize());
    button->setProperty("alternateImage", pressed);
}

} // namespace

// The total is rounded once, and the text, the "total" property and the choice of colour all use
// that rounded figure. A sum of -0.004 becomes zero, fails the test for less than zero and takes
// the deposits colour. Without a currency formatter the text has two plain decimals, as in
// 1234.50.
void TLMImportPreviewController::ImportTotal_Field_Update()
{
    const double total = QVRoundToCents(state->importTotal());
    const auto currency = state->account().currency();
    const auto formatter = currency ? currency->formatter() : nullptr;
    importTotal_Field()->setText(formatter ? formatter->stringForObjectValue(total)
                                           : QString::number(total, 'f', 2));
    importTotal_Field()->setProperty("total", total);
    // Screen readers read the figure with the field's name.
    importTotal_Field()->setAccessibleDescription(importTotal_Field()->text());
    if (!preferences().useColorsForAccountBalancesAndTotals())
        return;
    QColor color = ZARNNSColorAdditions::colorWithRGBAColor(total < 0 ? preferences().debitsColor()
                                                                      : preferences().depositsColor());
    color.setAlphaF(0.95f);
    // Static, so the two pictures are loaded on the first coloured update and reused by later
    // ones, also those of another preview.
    static const QImage overlay = namedImage(QStringLiteral("scoop_overlay"));
    static const QImage tintMask = namedImage(QStringLiteral("scoop_tintmask"));
    // When no image could be drawn, the scoop keeps its earlier picture and the "tint" property
    // still names that picture's colour.
    if (const QImage tinted = TLMImageDrawnIntoNewImage(overlay, tintMask, color); !tinted.isNull()) {
        importTotal_Scoop()->setPixmap(QPixmap::fromImage(tinted));
        importTotal_Scoop()->setProperty("tint", color);
    }
}

void TLMImportPreviewController::updateImageTints()
{
    // The debit and deposit sheets' mode controls carry the tinted images; they come with the sheets.
}

// Each button's normal image is the base shaded with the account's icon and its own badge. The
// pressed image is that finished image with the active layer added, so the two states differ by
// that layer alone.
void TLMImportPreviewController::updateAccountButtonImages()
{
    const QImage icon = accountIconImage(state->account());
    const QImage active = namedImage(QStringLiteral("mainbuttonbaseactive"));
    const std::pair<QPushButton *, const char *> buttons[] = {{editEntry_Button(), "editbadge"},
                                                              {deleteEntry_Button(), "removebadge"},
                                                              {importEntry_Button(), "checkboxbadge"},
                                                              {importAll_Button(), "3checkboxbadge"}};
    for (const auto &[button, badge] : buttons) {
        const QImage image = TLMShadedImage(namedImage(QStringLiteral("mainbuttonbase")), icon,
                                            namedImage(QLatin1String(badge)), QColor(), QImage());
        setButtonImages(button, image, TLMLayeredImage(image, active, QColor(), QImage()));
    }
}

// With colours on, this sets only the font and the white text; the tinted scoop is drawn by
// ImportTotal_Field_Update, so a switch to colours needs both calls. With colours off, it also
// puts back the plain scoop, which ImportTotal_Field_Update leaves alone in that mode.
void TLMImportPreviewController::resetColoredBalanceAndTotalFieldsAndBackgrounds()
{
    QLabel *field = importTotal_Field();
    QFont font = QApplication::font();
    font.setPointSizeF(11);
    if (preferences().useColorsForAccountBalancesAndTotals()) {
        field->setFont(QVNSFontAdditions::boldFace(font));
        QPalette light = QPalette();
        // A palette keeps a colour per group. Setting one group alone would let the text change
        // colour when the window loses focus or the field is disabled.
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            light.setColor(group, QPalette::WindowText, Qt::white);
        field->setPalette(light);
    } else {
        field->setFont(font);
        QPalette black = field->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            black.setColor(group, QPalette::WindowText, Qt::black);
        field->setPalette(black);
        importTotal_Scoop()->setPixmap(QPixmap::fromImage(namedImage(QStringLiteral("Scoop"))));
        // Setting an invalid QVariant removes the dynamic property, so a plain scoop reports no
        // tint.
        importTotal_Scoop()->setProperty("tint", QVariant());
    }
    field->update();
}

// Speech.

void TLMImportPreviewController::cancelSpeechRequests()
{
    // Stops only what is still waiting. Speech already under way goes on unless the caller also
    // calls stopSpeaking, as SpeakEntry does.
    speechRequest.stop();
    speechWalk.stop();
    pendingSpeech.clear();
}

// Only one request waits at a time: a new one replaces the texts and restarts the timer. The timer
// counts milliseconds, so 0.3 becomes 300, and a negative delay becomes 0.
void TLMImportPreviewController::speakAfter(double seconds, const QStringList &texts)
{
    pendingSpeech = texts;
    speechRequest.start(int(std::max(0.0, seconds) * 1000));
}

void TLMImportPreviewController::SpeakEntry()
{
    QStringList texts;
    for (const auto &entry : selectedImportEntries())
        texts.append(entry->asSpeakableString());
    // Returning before the cancel leaves waiting or running speech alone when there is nothing new
    // to say.
    if (texts.isEmpty())
        return;
    cancelSpeechRequests();
    ZARNSpeechSynthesizer::shared().stopSpeaking();
    speakAfter(0.3, texts);
}

void TLMImportPreviewController::SpeakEntries()
{
    if (!isKeyWindow() || list->entries().isEmpty())
        return;
    // The walk starts from the selected entry, so selecting the first one makes it cover the whole
    // list.
    list->selectEntryIndex(0);
    StartSpeakingEntries();
}

void TLMImportPreviewController::StartSpeakingEntries()
{
    if (!isKeyWindow() || list->entries().isEmpty())
        return;
    TLMAccountEntry *entry = list->selectedEntry();
    if (!entry)
        return;
    // This comes after any selection change, so no request left from before competes with the
    // walk.
    cancelSpeechRequests();
    speakAfter(2.0, {entry->asSpeakableString()});
    // The walk timer is set 1.5 seconds past the 2 second request above, the same margin
    // speakNextEntry keeps after its pause.
    speechWalk.start(3500);
}

void TLMImportPreviewController::speakNextEntry()
{
    // The entry before is still being read: the timer is set to look again in 250 ms and the
    // selection does not move yet.
    if (ZARNSpeechSynthesizer::shared().isSpeaking()) {
        speechWalk.start(250);
        return;
    }
    if (!isKeyWindow())
        return;
    const std::vector<qint64> rows = list->selectedEntriesRowIndexes();
    // Open split rows shift the view's rows but not an entry's model row. If the first entry shows
    // two split lines, the second entry is at view row 3 and has place 1.
    const int place = rows.empty() ? -1 : importEntries_OutlineView()->itemAtRow(rows.front()).row();
    // The walk ends here by not restarting its timer, either with nothing selected or at the last
    // entry: place 4 of 5 entries.
    if (place < 0 || place + 1 >= list->entries().size())
        return;
    list->selectEntryIndex(place + 1);
    const double pause = preferences().pauseBetweenSpokenEntries();
    speakAfter(pause, {list->entries().at(place + 1)->asSpeakableString()});
    // A pause of 1 second gives 2500 ms, so the next step is not due before the speech request has
    // fired.
    speechWalk.start(int((pause + 1.5) * 1000));
}

void TLMImportPreviewController::outlineViewSelectionIsChanging()
{
    if (preferences().speakEntriesStyle() != 1)
        return;
    // Each change drops the request of the one before, so moving quickly through the list speaks
    // only the entry where the selection comes to rest.
    cancelSpeechRequests();
    ZARNSpeechSynthesizer::shared().stopSpeaking();
    if (TLMAccountEntry *entry = list->selectedEntry();
        entry && list->selectedEntriesRowIndexes().size() == 1)
        speakAfter(preferences().pauseBetweenSpokenEntries(), {entry->asSpeakableString()});
}

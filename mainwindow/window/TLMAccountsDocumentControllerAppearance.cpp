// Fonts, colours, row heights, button images and the title of the document window. The fonts and
// colours are drawn with on every row of every register, so they are made once per process and
// kept until the user changes the preferences.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "register/TLMRegisterAppearance.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/filters/TLMFilter.h"
#include "model/preferences/TLMPreferences.h"
#include "model/preferences/TLMPreferencesNotifications.h"
#include "platform/QVNotificationCenter.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/drawing/QVNSFontAdditions.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/images/TLMImageComposition.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/images/ZARNImageUtilities.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QTreeView>

#include <cmath>
#include <optional>

namespace {

// One set of values serves the whole process. An empty optional means "not made yet", and the
// accessor that needs the value fills it in. The fonts and colours are emptied when the
// preferences change; the two folder images stay once made.
struct ClassCaches
{
    std::optional<QFont> regularTableFont, allAccountsListFont, accountsListTotalFont, accountsListFont;
    // Each height is written by cachedFont() in the same step that makes its font, and reads 0
    // while that font is not made. The total font has no height here because nobody keeps one for
    // it.
    float regularTableFontHeight = 0, allAccountsListFontHeight = 0, accountsListFontHeight = 0;
    std::optional<QColor> futureDebitsColor, futureDepositsColor;
    std::optional<QImage> smartFolderImage, folderImage;
};

// The class drops its fonts and colours whenever the preferences change, for every window.
ClassCaches &caches()
{
    static ClassCaches shared;
    // The initialiser of a local static runs once, on the first call of caches(), so exactly one
    // observer is registered however many windows are open. The handler calls back into caches(),
    // which is fine because it runs when a notification comes, after this initialisation is over.
    static const bool observing = [] {
        QVNotificationCenter::defaultCenter().addObserver(
            TLMPreferencesDidChangeNotification, nullptr, [](const QVNotification &) {
                // Both calls only empty the caches. The new fonts and colours are made from the
                // new preferences when an accessor next asks for them.
                TLMAccountsDocumentController::updateClassTableFonts();
                TLMAccountsDocumentController::updateTableColors();
            });
        return true;
    }();
    // The variable exists only for the side effect of its initialiser; without this line it would
    // be reported as unused.
    Q_UNUSED(observing);
    return shared;
}

TLMPreferences &preferences()
{
    return *TLMPreferences::sharedPreferences();
}

// Returns the cached font, or makes it through tableFont() and keeps it. Once the cache is filled,
// the family, weight and sizes passed in are ignored, so a changed preference shows only after
// updateClassTableFonts() has emptied the cache. The height may be null when the caller does not
// want it kept.
QFont cachedFont(std::optional<QFont> &cache, float *height, const QString &family, int kitWeight, qreal size,
                 qreal fallbackSize)
{
    if (!cache) {
        cache = TLMAccountsDocumentController::tableFont(family, kitWeight, size, fallbackSize);
        if (height) {
            // The height is ascent plus descent without the line spacing; the absolute value makes
            // the sum right whichever sign the descent has.
            const QFontMetricsF metrics(*cache);
            *height = float(metrics.ascent() + std::abs(metrics.descent()));
        }
    }
    return *cache;
}

// Gives the first representation of the named image, or a null QImage when the list is empty.
// Callers that draw or size by the result have to allow for the null image.
QImage namedImage(const QString &name)
{
    return ZARNNSImageAdditions::imageNamed(name).value(0);
}

// Puts an icon on a transparent canvas of 40 by 20, so that the rows line up whatever the icon's
// own size. When the icon cannot be found the canvas comes back blank but still has its size.
QImage accountListImage(const QString &name)
{
    const QImage icon = namedImage(name);
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!icon.isNull()) {
        QPainter painter(&image);
        // The size is in device independent units, so an icon with twice the pixels takes the same
        // room. A 16 by 16 icon is drawn at x = 24 and y = 4; the truncation keeps the left edge
        // on a whole unit.
        const QSizeF size = icon.deviceIndependentSize();
        // At the right edge, standing on the bottom.
        painter.drawImage(
            QRectF(std::trunc(40 - size.width()), 20 - size.height(), size.width(), size.height()), icon);
    }
    return image;
}

// The colour kept where the mask is opaque and the image drawn over it, at each of the image's
// representations; no image when either is missing.
QList<QImage> tintedNamed(const QString &name, const QString &maskName, const QColor &color)
{
    return ZARNImageTintedThroughMask(ZARNNSImageAdditions::imageNamed(name),
                                      ZARNNSImageAdditions::imageNamed(maskName), color);
}

// A button of the window by name; one the window does not have yet is skipped.
template <typename Widget> Widget *control(QWidget *window, const char *name)
{
    // findChild() searches the whole tree below the window and matches both the object name and
    // the widget type. A null window, an unknown name or another type gives null, which callers
    // have to check.
    return window ? window->findChild<Widget *>(QLatin1String(name)) : nullptr;
}

// The pressed image travels with the button; the platform's buttons have no second image.
void setButtonImages(QAbstractButton *button, const QImage &image, const QImage &pressed)
{
    if (!button)
        return;
    // A null image leaves the button with an empty icon, and the icon size then stays as it was.
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    // Without this the button would scale the icon to the style's default size. buttonImage() also
    // reads the picture back at this size, so the two have to agree.
    if (!image.isNull())
        button->setIconSize(image.deviceIndependentSize().toSize());
    button->setProperty("alternateImage", pressed);
}

// Reads back the picture a button shows now, at its icon size. It gives a null image when there is
// no button or no icon, so that callers can pass on a failed lookup.
QImage buttonImage(const QAbstractButton *button)
{
    if (!button || button->icon().isNull())
        return QImage();
    return button->icon().pixmap(button->iconSize()).toImage();
}

// Reads the property that setButtonImages() writes, which lets one button's pressed image be
// shared with others without composing it again.
QImage pressedImage(const QAbstractButton *button)
{
    return button ? button->property("alternateImage").value<QImage>() : QImage();
}

// Composes a pressed image: the normal picture is the first layer and the named active base the
// second. The invalid colour and the null image fill the places of tint and mask, which are not
// used here.
QImage withActiveBase(const QImage &image, const char *activeBase)
{
    return TLMLayeredImage(image, namedImage(QLatin1String(activeBase)), QColor(), QImage());
}

// Every representation goes into the icon, so that each screen scale shows its own pixels.
void setSegmentImage(QVSegmentedControl *control, int tag, const QList<QImage> &image)
{
    if (!control)
        return;
    // A tag is a fixed number given to a segment, not its position, so it has to be turned into an
    // index first. A negative index means that the control has no segment with this tag.
    const int segment = control->segmentWithTag(tag);
    if (segment < 0)
        return;
    if (QToolButton *button = control->segmentButton(segment)) {
        QIcon icon;
        for (const QImage &representation : image)
            icon.addPixmap(QPixmap::fromImage(representation));
        button->setIcon(icon);
        // The icon alone would not give the representations back as a list, so they are kept
        // beside it: the first one by itself, and the full list, which segmentImage() reads to
        // copy the picture to another control.
        button->setProperty("segmentImage", image.value(0));
        button->setProperty("segmentImages", QVariant::fromValue(image));
    }
}

// The counterpart of setSegmentImage(): returns all representations stored for the tag, or an
// empty list when the control or the tag does not exist.
QList<QImage> segmentImage(QVSegmentedControl *control, int tag)
{
    if (!control || control->segmentWithTag(tag) < 0)
        return {};
    return control->segmentButton(control->segmentWithTag(tag))
        ->property("segmentImages")
        .value<QList<QImage>>();
}

// Makes a brush that runs from one blue at the top to a lighter one at the bottom. The pattern is
// a pixmap that repeats in both directions, so its width of 8 does not show, while its height has
// to match the label for the gradient to run through once.
QBrush labelGradient(int height)
{
    // A pixmap of height 0 would be null and could not be painted on, hence at least one row.
    QPixmap pattern(8, std::max(height, 1));
    QPainter painter(&pattern);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, QColor::fromRgbF(50 / 255.0, 87 / 255.0, 1.0, 1.0));
    gradient.setColorAt(1, QColor::fromRgbF(77 / 255.0, 109 / 255.0, 1.0, 1.0));
    painter.fillRect(pattern.rect(), gradient);
    // The painter has to let go of the pixmap before the brush takes its copy.
    painter.end();
    return QBrush(pattern);
}

} // namespace

// Turns a preference's family, weight and size into a font with digits of equal width, so that
// amounts line up in columns. A family that is not installed gives the application's font at the
// fallback size, and the requested weight is then not applied. Both sizes have to be above zero,
// as Qt refuses other point sizes.
QFont TLMAccountsDocumentController::tableFont(const QString &family, int kitWeight, qreal size,
                                               qreal fallbackSize)
{
    // This name is a marker kept in the preferences and not a real family, so it is replaced by
    // the system's family and skips the test for an installed font.
    const bool systemFamily = family == QLatin1String("quorvex-default");
    const QString name = systemFamily ? QVNSFontAdditions::systemFontFamily() : family;
    if (!systemFamily && !QFontDatabase::hasFamily(name)) {
        QFont fallback = QApplication::font();
        fallback.setPointSizeF(fallbackSize);
        return QVNSFontAdditions::fontWithMonospacedDigits(fallback);
    }
    QFont font(name);
    // The weight passed in is on a different scale from Qt's, so it cannot be given to setWeight()
    // directly.
    font.setWeight(QVNSFontAdditions::qtWeightForKitWeight(kitWeight));
    font.setPointSizeF(size);
    return QVNSFontAdditions::fontWithMonospacedDigits(font);
}

// Entry rows use the same size whether or not the preferred family is installed.
QFont TLMAccountsDocumentController::regularTableFont()
{
    const qreal size = preferences().entryFontSize();
    return cachedFont(caches().regularTableFont, &caches().regularTableFontHeight, preferences().entryFont(),
                      5, size, size);
}

// Drawn heavier and one point larger than the other account rows. With a preferred size of 12 it
// is 13 points, but 12 when the family is not installed and the application's font takes its
// place.
QFont TLMAccountsDocumentController::allAccountsListFont()
{
    const qreal size = preferences().accountsFontSize();
    return cachedFont(caches().allAccountsListFont, &caches().allAccountsListFontHeight,
                      preferences().accountsFont(), 9, size + 1, size);
}

// The weight lies between those of the other two account fonts. No height is kept, hence the null
// pointer.
QFont TLMAccountsDocumentController::accountsListTotalFont()
{
    const qreal size = preferences().accountsFontSize();
    return cachedFont(caches().accountsListTotalFont, nullptr, preferences().accountsFont(), 7, size, size);
}

QFont TLMAccountsDocumentController::accountsListFont()
{
    const qreal size = preferences().accountsFontSize();
    return cachedFont(caches().accountsListFont, &caches().accountsListFontHeight,
                      preferences().accountsFont(), 5, size, size);
}

// Only reads the stored number and does not make the font. It is 0 until regularTableFont() has
// been called after start or after a change of preferences, so ask for the font first. The two
// height accessors below work the same way.
float TLMAccountsDocumentController::regularTableFontHeight()
{
    return caches().regularTableFontHeight;
}

float TLMAccountsDocumentController::allAccountsListFontHeight()
{
    return caches().allAccountsListFontHeight;
}

float TLMAccountsDocumentController::accountsListFontHeight()
{
    return caches().accountsListFontHeight;
}

// Empties the fonts for all windows but touches no view. Each window still has to run
// updateTableFonts(), updateTableRowHeights() and then updateRegisterAppearance() to show the new
// ones.
void TLMAccountsDocumentController::updateClassTableFonts()
{
    ClassCaches &c = caches();
    c.regularTableFont.reset();
    c.allAccountsListFont.reset();
    c.accountsListTotalFont.reset();
    c.accountsListFont.reset();
    // A height belongs to its font: none until the font is made again.
    c.regularTableFontHeight = c.allAccountsListFontHeight = c.accountsListFontHeight = 0;
}

// Keeps hue, saturation and value and scales only the opacity: an alpha of 0.8 with a factor of
// 0.5 gives 0.4. The product has to stay between 0 and 1, or Qt returns an invalid colour. Greys
// have no hue and report -1, which fromHsvF() accepts.
QColor TLMAccountsDocumentController::colorWithAlphaMultiplied(const QColor &color, double factor)
{
    const QColor hsv = color.toHsv();
    return QColor::fromHsvF(hsv.hsvHueF(), hsv.hsvSaturationF(), hsv.valueF(), hsv.alphaF() * factor);
}

// The preferred debit colour, made fainter by the preferred alpha for future entries. Both
// preferences go into the one cached value, so a change to either needs updateTableColors() before
// it shows.
QColor TLMAccountsDocumentController::futureDebitsColor()
{
    if (!caches().futureDebitsColor)
        caches().futureDebitsColor =
            colorWithAlphaMultiplied(ZARNNSColorAdditions::colorWithRGBAColor(preferences().debitsColor()),
                                     preferences().futureEntriesAlpha());
    return *caches().futureDebitsColor;
}

// The same for deposits, with the same alpha, so future entries of both kinds fade equally.
QColor TLMAccountsDocumentController::futureDepositsColor()
{
    if (!caches().futureDepositsColor)
        caches().futureDepositsColor =
            colorWithAlphaMultiplied(ZARNNSColorAdditions::colorWithRGBAColor(preferences().depositsColor()),
                                     preferences().futureEntriesAlpha());
    return *caches().futureDepositsColor;
}

// Only empties the two colours; views that already drew with the old ones have to be repainted by
// their owners.
void TLMAccountsDocumentController::updateTableColors()
{
    caches().futureDebitsColor.reset();
    caches().futureDepositsColor.reset();
}

// Made on first use and then kept for the life of the process, since it depends on no preference.
// If the picture could not be found, the blank canvas is what is kept.
QImage TLMAccountsDocumentController::smartFolderImage()
{
    if (!caches().smartFolderImage)
        caches().smartFolderImage = accountListImage(QStringLiteral("smartfolder"));
    return *caches().smartFolderImage;
}

QImage TLMAccountsDocumentController::folderImage()
{
    if (!caches().folderImage)
        caches().folderImage = accountListImage(QStringLiteral("folder"));
    return *caches().folderImage;
}

// Rounded up to a whole number so that the row height calculations below start from whole units
// and no glyph is cut off.
double TLMAccountsDocumentController::measuredTextHeight(const QFont &font)
{
    return std::ceil(QFontMetricsF(font).height());
}

// The row is the text plus about a third of it as padding. A text height of 13 gives 4.29, rounded
// up to 5 and then made even as 6: the row is 19 high and the baseline moves by -3. The padding is
// even so that half of it, above and below, is a whole number when the text height is whole.
TLMAccountsDocumentController::RowHeights
TLMAccountsDocumentController::registerRowHeightsForTextHeight(double h)
{
    int padding = int(std::ceil(h * 0.33));
    padding += padding % 2; // to the nearest even number, halves up
    // The minimum takes effect only for very small text: a height of 6 gives a padding of 2, which
    // becomes 4, while 7 already reaches 4 by itself.
    padding = std::max(padding, 4);
    RowHeights heights;
    heights.rowHeight = int(h) + padding;
    heights.baselineAdjustment = qint64((heights.rowHeight - h) * -0.5);
    return heights;
}

// Account rows get a fixed padding of 8 and are at least 24 high, a minimum that counts for text
// lower than 16. A text height of 18 gives a row of 26 and a baseline shift of -4. A height of 15
// gives 24 and -4.5, which the conversion cuts towards zero to -4.
TLMAccountsDocumentController::RowHeights
TLMAccountsDocumentController::accountsListRowHeightsForTextHeight(double h2)
{
    RowHeights heights;
    heights.rowHeight = int(std::max(h2 + 8, 24.0));
    heights.baselineAdjustment = qint64((heights.rowHeight - h2) * -0.5);
    return heights;
}

void TLMAccountsDocumentController::updateTableFonts()
{
    if (entryList_Outline)
        entryList_Outline->setFont(regularTableFont());
}

// Starts from the preferences and then replaces the font and row height with the window's own, so
// that the register matches the other tables. Run updateTableRowHeights() first, because the
// height is taken from what it stored.
void TLMAccountsDocumentController::updateRegisterAppearance()
{
    if (!entryRegister)
        return;
    TLMRegisterAppearance appearance = TLMRegisterAppearance::fromPreferences();
    appearance.font = regularTableFont();
    // Zero means that the rows have not been measured yet; the height from the preferences then
    // stays.
    if (regularTableRowHeight_ > 0)
        appearance.rowHeight = regularTableRowHeight_;
    entryRegister->setAppearance(appearance);
}

// Measures the current fonts and stores the row heights and baseline shifts of this window, then
// applies the heights to its views. Call it after the font caches are emptied, or it measures the
// old fonts again.
void TLMAccountsDocumentController::updateTableRowHeights()
{
    const double h = measuredTextHeight(regularTableFont());
    const RowHeights registers = registerRowHeightsForTextHeight(h);
    regularTableRowHeight_ = registers.rowHeight;
    regularTableFontBaselineAdjustment_ = registers.baselineAdjustment;
    const double h2 = measuredTextHeight(allAccountsListFont());
    const RowHeights accounts = accountsListRowHeightsForTextHeight(h2);
    accountsListRowHeight_ = accounts.rowHeight;
    allAccountsListFontBaselineAdjustment_ = accounts.baselineAdjustment;
    // All account rows share the height worked out from the larger All Accounts font, so the
    // smaller font needs its own shift within that row. In a row of 26, a text height of 18 gives
    // -4 and one of 16 gives -5.
    accountsListFontBaselineAdjustment_ =
        qint64((accounts.rowHeight - measuredTextHeight(accountsListFont())) * -0.5);
    // QTreeView has no setter for a row height, so it goes through a style sheet. This replaces
    // any style sheet set on the view itself before.
    const auto rowsOf = [](QTreeView *view, int height) {
        if (view)
            view->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(height));
    };
    rowsOf(entryList_Outline, regularTableRowHeight_);
    rowsOf(accountsDrawer_Accounts_Outline, accountsListRowHeight_);
}

// Draws again the pictures that carry the deposit or debit colour. Nothing is cached here, so it
// has to run again whenever one of these colours changes. The order matters in one place: the
// schedule controls at the end copy their pictures from the entry controls filled at the start.
void TLMAccountsDocumentController::updateImageTints()
{
    const QColor deposits = ZARNNSColorAdditions::colorWithRGBAColor(preferences().depositsColor());
    const QColor debits = ZARNNSColorAdditions::colorWithRGBAColor(preferences().debitsColor());
    QWidget *window = mainWindow;

    // Only the picture for tag 0 differs between the two sheets; split and notes share theirs and
    // differ by tint. Each mask is found by adding "_tintmask" to the image name, so new pictures
    // have to keep to that pattern.
    const auto modeImages = [&](const char *controlName, const char *firstImage, const QColor &color) {
        auto *modes = control<QVSegmentedControl>(window, controlName);
        const QString names[] = {QLatin1String(firstImage), QStringLiteral("entrysplitmode"),
                                 QStringLiteral("entrynotesmode")};
        for (int tag = 0; tag < 3; ++tag)
            setSegmentImage(modes, tag,
                            tintedNamed(names[tag], names[tag] + QStringLiteral("_tintmask"), color));
        // The images widen the segments: the control takes the width they need, centred where it
        // was, so that no title is cut short.
        if (modes && modes->sizeHint().width() > modes->width()) {
            // The control only grows and never shrinks here. At x = 100 and 200 wide its centre is
            // 199; if it needs 240, it moves to x = 79 and keeps its height.
            const QRect was = modes->geometry();
            const int width = modes->sizeHint().width();
            modes->setGeometry(was.center().x() - width / 2, was.y(), width, was.height());
        }
    };
    modeImages("depositSheet_Mode_Control", "entrydepositmode", deposits);
    modeImages("debitSheet_Mode_Control", "entrydebitmode", debits);

    const auto rapid = [&](const char *top, const QColor &color) {
        return TLMLayeredImage(namedImage(QStringLiteral("smallbuttonbase")), namedImage(QLatin1String(top)),
                               color, namedImage(QStringLiteral("rapid_tintmask")));
    };
    const QImage rapidDebit = rapid("rapiddebit", debits);
    const QImage rapidDeposit = rapid("rapiddeposit", deposits);
    // The rapid buttons' images draw their sign: the text sign beside it would say it twice. The
    // tool tip names them to a screen reader.
    const auto rapidButton = [&](const QByteArray &name, const QImage &image) {
        auto *button = control<QAbstractButton>(window, name.constData());
        setButtonImages(button, image, withActiveBase(image, "smallbuttonbaseactive"));
        // The text is removed only when there is a picture to replace it, so the button is never
        // left blank. The accessible name is set before that, and one that is already there is
        // kept, which makes a repeated run harmless.
        if (button && !image.isNull()) {
            if (button->accessibleName().isEmpty())
                button->setAccessibleName(button->toolTip());
            button->setText(QString());
        }
    };
    // Both sheets have both buttons, so the two pictures are composed once and used twice.
    for (const char *prefix : {"depositSheet_", "debitSheet_"}) {
        rapidButton(QByteArray(prefix) + "RapidDebit_Button", rapidDebit);
        rapidButton(QByteArray(prefix) + "RapidDeposit_Button", rapidDeposit);
    }

    // Mind the order of the arguments: the mask name comes before the badge name here, while
    // TLMLayeredImage() takes the badge second and the mask last.
    const auto scheduleButton = [&](const char *name, const char *mask, const char *badge,
                                    const QColor &color) {
        const QImage image =
            TLMLayeredImage(namedImage(QStringLiteral("schedulebuttonbase")),
                            namedImage(QLatin1String(badge)), color, namedImage(QLatin1String(mask)));
        setButtonImages(control<QAbstractButton>(window, name), image,
                        withActiveBase(image, "mainbuttonbaseactive"));
    };
    scheduleButton("schedule_Debit_Button", "debitbadgetintmask", "debitbadge", debits);
    scheduleButton("schedule_Deposit_Button", "depositbadgetintmask", "depositbadge", deposits);
    // The transfer badge has two colours, one half for debits and one for deposits. A layered
    // image takes a single tint, so the halves are tinted separately and then laid over the base.
    const QImage transfer = ZARNNSImageAdditions::imageByCompositingImages(
        {ZARNNSImageAdditions::imageNamed(QStringLiteral("schedulebuttonbase")),
         tintedNamed(QStringLiteral("transferbadge1"), QStringLiteral("transferbadgetintmask1"), debits),
         tintedNamed(QStringLiteral("transferbadge2"), QStringLiteral("transferbadgetintmask2"), deposits)});
    setButtonImages(control<QAbstractButton>(window, "schedule_Transfer_Button"), transfer,
                    TLMImageFromImageArray({transfer, namedImage(QStringLiteral("mainbuttonbaseactive"))}));

    const auto scheduleModes = [&](const char *controlName, const char *entryControlName,
                                   const QColor &color) {
        auto *modes = control<QVSegmentedControl>(window, controlName);
        auto *entryModes = control<QVSegmentedControl>(window, entryControlName);
        // Tags 0 to 2 show the same pictures as the entry sheet's control, taken from the lists
        // stored there. If this ran before modeImages(), the lists would be empty or in the old
        // colours.
        for (int tag = 0; tag < 3; ++tag)
            setSegmentImage(modes, tag, segmentImage(entryModes, tag));
        // The schedule segment exists only in this control, so its picture is made here. Its tag
        // is 5 and does not follow on from the others, which is why segments are looked up by tag.
        setSegmentImage(modes, 5,
                        tintedNamed(QStringLiteral("entryschedulemode"),
                                    QStringLiteral("entryschedulemode_tintmask"), color));
    };
    scheduleModes("schedule_DepositSheet_Mode_Control", "depositSheet_Mode_Control", deposits);
    scheduleModes("schedule_DebitSheet_Mode_Control", "debitSheet_Mode_Control", debits);
}

// Gives the window's buttons their pressed images, and some of them their normal ones. Where a
// button already has an icon, the pressed image is built from it, so the icons have to be in place
// before this runs.
void TLMAccountsDocumentController::initButtonImages()
{
    updateAccountButtonImages();
    QWidget *window = mainWindow;
    // Builds the pressed image from the icon the button shows now and returns the button, or null
    // when it is not found, so that the caller can hand the result on to related buttons.
    const auto ownPressed = [&](const char *name, const char *activeBase) {
        QAbstractButton *button = control<QAbstractButton>(window, name);
        if (button)
            setButtonImages(button, buttonImage(button), withActiveBase(buttonImage(button), activeBase));
        return button;
    };
    // These three buttons take over the pressed image of the accounts button and keep their own
    // normal icon. If the accounts button is not there, they are left as they are.
    if (QAbstractButton *accounts = ownPressed("accounts_Button", "mainbuttonbaseactive"))
        for (const char *name :
             {"reconcile_Accounts_Button", "schedule_Accounts_Button", "accountSummary_Accounts_Button"})
            if (QAbstractButton *other = control<QAbstractButton>(window, name))
                other->setProperty("alternateImage", pressedImage(accounts));
    // These get both images from a shared base and a badge, without a tint, so they do not have to
    // be made again when the colours change.
    const struct
    {
        const char *button, *badge;
    } scheduleButtons[] = {{"schedule_Edit_Button", "editbadge"},
                           {"schedule_Delete_Button", "removebadge"},
                           {"schedule_ScheduledEntries_Button", "scheduledbadge"}};
    for (const auto &row : scheduleButtons)
        if (QAbstractButton *button = control<QAbstractButton>(window, row.button)) {
            const QImage image = TLMLayeredImage(namedImage(QStringLiteral("schedulebuttonbase")),
                                                 namedImage(QLatin1String(row.badge)), QColor(), QImage());
            setButtonImages(button, image, withActiveBase(image, "mainbuttonbaseactive"));
        }
    for (const char *name :
         {"accountSummary_New_Button", "accountSummary_Duplicate_Button", "accountSummary_Change_Button",
          "accountSummary_Remove_Button", "accountSummary_Print_Button", "allAccounts_Accounts_Button"})
        ownPressed(name, "mainbuttonbaseactive");
    const QAbstractButton *rapidDebit = ownPressed("debitSheet_RapidDebit_Button", "smallbuttonbaseactive");
    const QAbstractButton *rapidDeposit =
        ownPressed("debitSheet_RapidDeposit_Button", "smallbuttonbaseactive");
    // The deposit sheet's rapid buttons reuse the pressed images just made for the debit sheet;
    // their own icons are not read.
    if (auto *button = control<QAbstractButton>(window, "depositSheet_RapidDebit_Button");
        button && rapidDebit)
        button->setProperty("alternateImage", pressedImage(rapidDebit));
    if (auto *button = control<QAbstractButton>(window, "depositSheet_RapidDeposit_Button");
        button && rapidDeposit)
        button->setProperty("alternateImage", pressedImage(rapidDeposit));

    // Grouped by picture, because the same small icon appears on several sheets. Only the pressed
    // image is set from this table; the normal icon of these buttons is left alone.
    const struct
    {
        const char *icon;
        QList<const char *> buttons;
    } smallButtons[] = {
        {"add_small",
         {"debitSheet_Split_AddLineItem_Button", "depositSheet_Split_AddLineItem_Button",
          "accountEditSheet_Descriptions_Add_Button", "accountEditSheet_ToFrom_Add_Button",
          "accountEditSheet_Types_Add_Button"}},
        {"remove_small",
         {"debitSheet_Split_RemoveLineItem_Button", "depositSheet_Split_RemoveLineItem_Button",
          "VRE_accountsDrawer_Remove_Button", "accountEditSheet_Descriptions_Remove_Button",
          "accountEditSheet_ToFrom_Remove_Button", "accountEditSheet_Types_Delete_Button"}},
        {"edit_small",
         {"VRE_accountsDrawer_Edit_Button", "accountEditSheet_Descriptions_Change_Button",
          "accountEditSheet_ToFrom_Change_Button", "accountEditSheet_Types_Edit_Button"}},
        {"import_small",
         {"accountEditSheet_Descriptions_Import_Button", "accountEditSheet_ToFrom_Import_Button",
          "accountEditSheet_Types_Import_Button"}},
        {"currencyexchange_small",
         {"debitSheet_ToAccount_ExchangeHelper_Button", "debitSheet_Split_ExchangeHelper_Button",
          "depositSheet_FromAccount_ExchangeHelper_Button", "depositSheet_Split_ExchangeHelper_Button"}},
    };
    for (const auto &group : smallButtons)
        for (const char *name : group.buttons)
            if (QAbstractButton *button = control<QAbstractButton>(window, name))
                button->setProperty("alternateImage", withActiveBase(namedImage(QLatin1String(group.icon)),
                                                                     "smallbuttonbaseactive"));
    // Kept out of the table above because this button is wider and needs the wide active base.
    if (QAbstractButton *add = control<QAbstractButton>(window, "VRE_accountsDrawer_Add_Button"))
        add->setProperty("alternateImage", withActiveBase(namedImage(QStringLiteral("accountadd_small")),
                                                          "smallwidebuttonbaseactive"));
    updateAllAccountsButtonImages();
}

namespace {

// Falls back to the several-accounts icon in three cases: no account is selected, the account has
// no icon, or its icon data cannot be decoded.
QImage accountIconImage(const TLMAccount *account)
{
    if (account && !account->icon().isEmpty()) {
        const QImage icon = QImage::fromData(account->icon());
        if (!icon.isNull())
            return icon;
    }
    return namedImage(QStringLiteral("multipleaccountsicon"));
}

// The picture of a main button: base, account icon and badge. Without a tint and mask the defaults
// leave both out.
QImage buttonWithIcon(const QImage &icon, const QImage &badge, const QColor &tint = QColor(),
                      const QImage &mask = QImage())
{
    return TLMShadedImage(namedImage(QStringLiteral("mainbuttonbase")), icon, badge, tint, mask);
}

} // namespace

// Composes the buttons that show the current account's icon. It has to run again when the account
// changes, and also when the deposit or debit colour does, since three of the badges carry them.
void TLMAccountsDocumentController::updateAccountButtonImages()
{
    const QColor deposits = ZARNNSColorAdditions::colorWithRGBAColor(preferences().depositsColor());
    const QColor debits = ZARNNSColorAdditions::colorWithRGBAColor(preferences().debitsColor());
    const QImage icon = accountIconImage(currentAccount_);
    // The badge arrives already tinted in both colours, so its row in the table below passes no
    // tint or mask of its own.
    const QImage transferBadge = ZARNNSImageAdditions::imageByCompositingImages(
        {tintedNamed(QStringLiteral("transferbadge1"), QStringLiteral("transferbadgetintmask1"), debits),
         tintedNamed(QStringLiteral("transferbadge2"), QStringLiteral("transferbadgetintmask2"), deposits)});
    const struct
    {
        const char *button;
        QImage badge;
        QColor tint;
        QImage mask;
    } buttons[] = {
        {"depositEntry_Button", namedImage(QStringLiteral("depositbadge")), deposits,
         namedImage(QStringLiteral("depositbadgetintmask"))},
        {"debitEntry_Button", namedImage(QStringLiteral("debitbadge")), debits,
         namedImage(QStringLiteral("debitbadgetintmask"))},
        {"transferEntry_Button", transferBadge, QColor(), QImage()},
        {"editEntry_Button", namedImage(QStringLiteral("editbadge")), QColor(), QImage()},
        {"deleteEntry_Button", namedImage(QStringLiteral("removebadge")), QColor(), QImage()},
        {"reconcile_Reconcile_Button", namedImage(QStringLiteral("checkboxbadge")), QColor(), QImage()},
        {"reconcile_Change_Button", namedImage(QStringLiteral("editbadge")), QColor(), QImage()},
        {"reconcile_Remove_Button", namedImage(QStringLiteral("removebadge")), QColor(), QImage()},
        {"scheduleReminderSheet_Entry_Commit_Button", namedImage(QStringLiteral("checkboxbadge")), QColor(),
         QImage()},
        {"scheduleReminderSheet_CommitAll_Button", namedImage(QStringLiteral("3checkboxbadge")), QColor(),
         QImage()},
        {"scheduleReminderSheet_Entry_Remove_Button", namedImage(QStringLiteral("removebadge")), QColor(),
         QImage()},
    };
    for (const auto &row : buttons)
        if (QAbstractButton *button = windowControl<QAbstractButton>(row.button)) {
            // The icon is decoded once above and shared by all rows. The pressed image is built
            // from this finished picture, so it always shows the same icon and badge.
            const QImage image = buttonWithIcon(icon, row.badge, row.tint, row.mask);
            setButtonImages(button, image, withActiveBase(image, "mainbuttonbaseactive"));
        }
}

// Builds the buttons in the same way as updateAccountButtonImages(), but with a fixed icon, so a
// change of account does not affect them.
void TLMAccountsDocumentController::updateAllAccountsButtonImages()
{
    // The All Accounts register comes with its own view; until then nothing is selected there and
    // the buttons show the several-accounts icon.
    const QImage icon = namedImage(QStringLiteral("multipleaccountsicon"));
    for (const auto &[name, badge] : {std::pair{"allAccounts_EditEntry_Button", "editbadge"},
                                      std::pair{"allAccounts_DeleteEntry_Button", "removebadge"}})
        if (QAbstractButton *button = windowControl<QAbstractButton>(name)) {
            const QImage image = buttonWithIcon(icon, namedImage(QLatin1String(badge)));
            setButtonImages(button, image, withActiveBase(image, "mainbuttonbaseactive"));
        }
}

// Sets the balance and total labels back to the base look for the current preference: bold with
// the default palette when colours are in use, plain and black on a background picture when not.
// Labels that do not exist yet are skipped, so it has to run again after a view with such labels
// is added.
void TLMAccountsDocumentController::resetColoredBalanceAndTotalFieldsAndBackgrounds()
{
    static const char *const fields[] = {"allAccounts_AccountBalance_Field",
                                         "accountBalance_Field",
                                         "reconcile_Account_AccountBalance_Field",
                                         "reconcile_Account_ResolvedBalance_Field",
                                         "reconcile_Account_UnresolvedBalance_Field",
                                         "reconcile_Statement_AccountBalance_Field",
                                         "reconcile_Statement_UnreconciledBalance_Field",
                                         "scheduleReminderSheet_Balance_Field",
                                         "debitSheet_Split_Total_Field",
                                         "depositSheet_Split_Total_Field",
                                         "schedule_DebitSheet_Split_Total_Field",
                                         "schedule_DepositSheet_Split_Total_Field"};
    const bool colored = preferences().useColorsForAccountBalancesAndTotals();
    for (const char *name : fields) {
        QLabel *field = control<QLabel>(mainWindow, name);
        if (!field)
            continue;
        QFont font = QApplication::font();
        font.setPointSizeF(11);
        if (colored) {
            field->setFont(QVNSFontAdditions::boldFace(font));
            field->setPalette(QPalette()); // the field's own colours again
        } else {
            field->setFont(font);
            QPalette black = field->palette();
            // All three groups are set so that the text stays black when the window is inactive or
            // the label disabled.
            for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                black.setColor(group, QPalette::WindowText, Qt::black);
            field->setPalette(black);
            // The background label is found by its name: "accountBalance_Field" belongs to
            // "accountBalance_Scoop". Renaming one of the two breaks the pair without an error, as
            // a label that is not found is skipped.
            const QByteArray scoop = QByteArray(name).replace("_Field", "_Scoop");
            if (QLabel *background = control<QLabel>(mainWindow, scoop.constData()))
                background->setPixmap(QPixmap::fromImage(namedImage(QStringLiteral("Scoop"))));
        }
        field->update();
    }
    // These two are black whatever the colour preference says. They are set through the Text role,
    // which input fields draw with, while the labels above use WindowText.
    for (const char *name :
         {"accountEditSheet_StartingBalance_Field", "reconcile_Statement_StatementBalance_Field"})
        if (QWidget *field = control<QWidget>(mainWindow, name)) {
            QPalette black = field->palette();
            black.setColor(QPalette::Text, Qt::black);
            field->setPalette(black);
        }
}

// Active and inactive labels get the same gradient, so the text does not change when the window
// loses focus.
QBrush TLMAccountsDocumentController::activeLabelTextColorOfHeight(int height)
{
    return labelGradient(height);
}

QBrush TLMAccountsDocumentController::inactiveLabelTextColorOfHeight(int height)
{
    return labelGradient(height);
}

// Chooses between three titles: "Untitled" without a file, the bare file name while the window is
// hidden, and otherwise the file name with the account and folder. It has to be called again
// whenever one of these changes.
void TLMAccountsDocumentController::updateMainWindowTitle()
{
    const TLMAccountsDocument *document = accountsDocument();
    if (!mainWindow || !document)
        return;
    // The package is a folder, so its URL may end in a slash, and QFileInfo would then find an
    // empty name; the slash is stripped first. Only the last suffix is dropped: "Home.Budget.ext"
    // gives "Home.Budget".
    const QUrl url = document->fileURL();
    // The package's name as the file manager shows it, not the document's own, which follows
    // this title.
    const QString fileName =
        QFileInfo(url.adjusted(QUrl::StripTrailingSlash).toLocalFile()).completeBaseName();
    // The order of the tests matters: without a file there is no name to show. A window that is
    // reopening after a sync gets the full title even while it is still hidden.
    QString title;
    if (!url.isValid() || url.path().isEmpty())
        title = tr("Untitled");
    else if (!mainWindow->isVisible() &&
             document->openingState() != TLMAccountsDocument::openingStateReopeningAfterSync)
        title = fileName;
    else {
        const QString account = currentAccount_ ? currentAccount_->name() : tr("All Accounts");
        QString subAccount;
        // The selection is a variant that holds either a folder or a filter. The pointer inside
        // may be null, which counts as no selection, so both the held type and the pointer are
        // tested.
        if (const auto *folder = std::get_if<TLMAccountFolder *>(&currentSubAccount_); folder && *folder)
            subAccount = (*folder)->name();
        else if (const auto *smartFolder = std::get_if<TLMFilter *>(&currentSubAccount_);
                 smartFolder && *smartFolder)
            subAccount = (*smartFolder)->name();
        // An empty name is treated like no selection, so that the title does not end in a stray
        // comma. Passing the names to one arg() call replaces them in a single pass, so a "%1"
        // inside a file name is not taken for a placeholder.
        title = subAccount.isEmpty() ? QStringLiteral("%1:  %2").arg(fileName, account)
                                     : QStringLiteral("%1:  %2, %3").arg(fileName, account, subAccount);
    }
    mainWindow->setWindowTitle(title);
}

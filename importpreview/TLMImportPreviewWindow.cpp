// The preview window's set-up and its answers to the list: the list's look and keys, the selection
// followed by the buttons and menus, the selection pictures of split rows, expansion that keeps
// split rows selected, and the colour preference followed while the window lives.
#include "importpreview/TLMImportPreviewController.h"

#include "foundation/dates/TLMSharedDateFormatters.h"
#include "importpreview/TLMImportEntriesOutlineViewController.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "model/preferences/TLMPreferences.h"
#include "model/preferences/TLMPreferencesNotifications.h"
#include "platform/QVNotificationCenter.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "widgets/drawing/QVNSBezierPathAdditions.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/speech/ZARNSpeechSynthesizer.h"
#include "widgets/tables/ZARNNSTableViewSelectionColorAdditions.h"
#include "widgets/windows/ZARNWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>

namespace {

// Sets up the preview's list and window and answers the signals and outline calls that follow. A
// selection change refreshes the buttons and menus, an expansion queues a second look at the
// entry's row, and a return to the foreground renews the date formats. The outline answers are
// meant for this list alone and give an empty result for other outlines. The column layout goes
// the other way, from the view into the preview's stored preferences.
TLMPreferences &preferences()
{
    return *TLMPreferences::sharedPreferences();
}

} // namespace

// The list's view and its selection model must exist by now. The selection is connected before
// buildMenus makes the menus that selectionDidChange fills, so nothing between the two may change
// the selection.
void TLMImportPreviewController::awakeFromNib()
{
    TLMAccountEntryOutlineView *view = importEntries_OutlineView();
    view->setHeaderViewHeight(17);
    QList<QColor> rows;
    for (const QVRGBAColor &color : preferences().alternatingRowColors())
        rows.append(ZARNNSColorAdditions::colorWithRGBAColor(color));
    view->setAlternatingRowColors(true);
    view->setAlternatingRowBackgroundColors(rows);
    view->setDelegate(this);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &position) {
        validateMenus(entriesMenu);
        // For a scroll area the signal's position is in viewport coordinates; mapped from the view
        // instead, the menu would open too high by the height of the header.
        entriesMenu->popup(view->viewport()->mapToGlobal(position));
    });
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &item) { importEntry_DoubleClick(item); });
    connect(view, &QTreeView::expanded, this,
            [this](const QModelIndex &item) { outlineViewItemDidExpand(item); });
    // This holds for the selection model the view has now. Setting another model on the view later
    // would bring a new selection model, and this connection would not follow it.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionDidChange(); });
    buildMenus();
    // Each start of these timers gives one timeout. The strings are read from pendingSpeech when
    // the time is up, so what is put there while the timer runs is what gets spoken.
    speechRequest.setSingleShot(true);
    speechWalk.setSingleShot(true);
    connect(&speechRequest, &QTimer::timeout, this,
            [this] { ZARNSpeechSynthesizer::shared().speakStrings(pendingSpeech); });
    connect(&speechWalk, &QTimer::timeout, this, [this] { speakNextEntry(); });
    Internationalize();
    setupCustomComboBoxBehavior();
    updateImageTints();
    updateAccountButtonImages();
    resetColoredBalanceAndTotalFieldsAndBackgrounds();
    QVNotificationCenter::defaultCenter().addObserver(
        TLMPreferencesValueDidChangeNotification, TLMPreferences::sharedPreferences(),
        [this](const QVNotification &notification) {
            preferencesChanged(notification.userInfo.value(TLMPreferencesValueDidChangeKey).toString());
        },
        this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            // The formatters are renewed before the repaint is asked for, so that the dates it
            // draws come out in the current format.
            Internationalize();
            window->update();
        }
    });
}

// Other keys do nothing here. The total is written again after the fields have been reset.
void TLMImportPreviewController::preferencesChanged(const QString &key)
{
    if (key == QLatin1String("useColorsForAccountBalancesAndTotals")) {
        resetColoredBalanceAndTotalFieldsAndBackgrounds();
        ImportTotal_Field_Update();
    }
}

void TLMImportPreviewController::Internationalize()
{
    TLMInternationalizeSharedDateFormatters(preferences().dateFormat());
}

void TLMImportPreviewController::setupCustomComboBoxBehavior()
{
    // The entry sheets' boxes come with the sheets; until then there is nothing to set up.
}

// Also false while the application is in the background, as Qt then has no active window; the menu
// items that ask this are disabled with it.
bool TLMImportPreviewController::isKeyWindow() const
{
    return QApplication::activeWindow() == window;
}

// Hangs on the selection model, so it runs for selections made by code as well as by the user.
void TLMImportPreviewController::selectionDidChange()
{
    setEntryDependentButtons();
    importEntries_Types_Menu_Populate();
    importEntries_Categories_Menu_Sync();
}

void TLMImportPreviewController::outlineViewUserDidChangeSelection(ZARNOutlineView *outline)
{
    if (outline == importEntries_OutlineView())
        outlineViewSelectionIsChanging();
}

void TLMImportPreviewController::outlineViewItemDidExpand(const QModelIndex &item)
{
    // After the outline has laid out the new split rows, which it does once the expansion is over.
    QMetaObject::invokeMethod(
        this,
        [this, entry = QPersistentModelIndex(item)] {
            // The persistent index follows the entry if rows move before this queued call runs,
            // and turns invalid if the entry is removed; the row is then -1 and nothing is
            // selected.
            TLMAccountEntryOutlineView *view = importEntries_OutlineView();
            const qint64 row = entry.isValid() ? view->rowForItem(entry) : -1;
            if (row >= 0 && view->isRowSelected(int(row)))
                view->selectRow(row, true);
        },
        Qt::QueuedConnection);
}

// No value leaves the matter open for other outlines, while false is a definite no for this list.
std::optional<bool>
TLMImportPreviewController::outlineViewShouldShowIndentationMarkerForItem(ZARNOutlineView *outline,
                                                                          const QModelIndex &)
{
    if (outline != importEntries_OutlineView())
        return std::nullopt;
    return false;
}

// A valid parent is what marks a split row. Entry rows, other outlines and items without a row get
// a null image.
QImage TLMImportPreviewController::outlineViewCustomHighlightImageForItem(ZARNOutlineView *outline,
                                                                          const QModelIndex &item)
{
    if (outline != importEntries_OutlineView() || !item.isValid() || !item.parent().isValid())
        return {};
    const qint64 row = outline->rowForItem(item);
    if (row < 0)
        return {};
    const QRectF rowRect = outline->rectOfRow(int(row));
    // One less than the row's height but at least 1, since an image of height 0 is null and cannot
    // be painted on: a row of 18 gives 17, and a row of 1 gives 1.
    const QSize size(int(rowRect.width()), std::max(1, int(rowRect.height()) - 1));
    QColor fill;
    if (ZARNNSTableViewSelectionColorAdditions::selectionShouldDrawActive(outline)) {
        const QColor base = QApplication::palette().color(QPalette::Active, QPalette::Highlight).toHsv();
        // A paler, brighter form of the highlight colour, with the clamp keeping both parts in the
        // range QColor accepts: saturation 0.10 becomes 0 rather than -0.05, and value 0.95
        // becomes 1 rather than 1.10. The alpha of 0.75 lets the row's background show through.
        fill = QColor::fromHsvF(base.hsvHueF(), std::clamp(base.hsvSaturationF() - 0.15f, 0.0f, 1.0f),
                                std::clamp(base.valueF() + 0.15f, 0.0f, 1.0f), 0.75f);
    } else {
        fill = ZARNNSTableViewSelectionColorAdditions::selectionColor(outline);
    }
    const QColor stroke = ZARNNSTableViewSelectionColorAdditions::selectionOutlineColor(outline);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(0, 0, size.width(), size.height());
    const QModelIndex next = outline->itemAtRow(row + 1);
    // The row below decides the shape. If it has a parent, another split row follows and this one
    // stays open at the bottom; if it is an entry, or there is no such row, this one closes the
    // block.
    const bool lastLine = !next.isValid() || !next.parent().isValid();
    if (!lastLine) {
        // Straight sides; the top edge is at y 0 in the image's own (downward) axis.
        painter.fillRect(whole, fill);
        painter.setPen(stroke);
        // Half-unit positions centre the one-wide pen on a column of pixels: at width 200 the
        // right side lies at 199.5 and fills the last column. No bottom line is drawn, as the next
        // split row brings its own top line.
        const double right = size.width() - 0.5, bottom = size.height();
        painter.drawLine(QPointF(0.5, 0), QPointF(0.5, bottom));
        painter.drawLine(QPointF(0, 0.5), QPointF(size.width(), 0.5));
        painter.drawLine(QPointF(right, 0), QPointF(right, bottom));
        return image;
    }
    // The bottom corners rounded: the path is made with y up and turned into the image's axis.
    const QPainterPath path =
        QVNSBezierPathAdditions::flipped(QVNSBezierPathAdditions::bezierPathWithRoundedRect(
                                             whole.adjusted(0.5, 0.5, -0.5, -0.5), float(size.height() / 2.0),
                                             QVRoundMinXSide | QVRoundMaxXSide | QVRoundMinYSide),
                                         size.height());
    // The path is inset by half a unit on each side, so the stroke is not cut off at the image's
    // edge: for a picture of 200 by 17 it runs from 0.5 to 199.5 across, with a corner radius of
    // 8.5.
    painter.fillPath(path, fill);
    painter.setPen(stroke);
    painter.drawPath(path);
    return image;
}

void TLMImportPreviewController::storeColumnLayout()
{
    // The preview's own record, apart from any account's, so that the next preview of any account
    // shows the columns as this one left them.
    const std::shared_ptr<TLMAccountPreferences> preferences = list->accountPreferences();
    // Without preferences to write to, the layout is dropped and nothing else is affected.
    if (!preferences)
        return;
    namespace Keys = TLMAccountPreferencesKeys;
    const TLMAccountEntryOutlineView *view = importEntries_OutlineView();
    QVariantList records;
    // The place starts again at 0 for each call, so it orders columns within their own group only.
    // Three shown columns and one hidden give 0, 1, 2 and 0, and the show flag tells the two zeros
    // apart.
    const auto add = [&](const QList<ZARNTableColumn *> &columns, bool shown) {
        qint64 place = 0;
        for (const ZARNTableColumn *column : columns)
            records.append(
                QVariantMap{{Keys::identifier, column->identifier},
                            {Keys::width, double(view->header()->sectionSize(column->logicalIndex))},
                            {Keys::show, shown},
                            {Keys::lastIndex, place++}});
    };
    add(view->tableColumns(), true);
    add(view->hiddenTableColumns(), false);
    // Filed under the table's identifier, which has to be the same when the columns are read back.
    preferences->setColumns(records, list->tableIdentifier());
}

// Geometry follows the kit's list window (y pointing down): the strip sits at the top of the list
// window, which grows downwards by the strip's height so that its top edge stays put; the floating
// window hangs from the edited area's lower edge, overlapping it by the gap.

#include "widgets/comboboxes/TLMEntryDetailComboBoxCell.h"

#include "foundation/numbers/QVGeometry.h"
#include "foundation/text/QVSorting.h"
#include "widgets/comboboxes/QVComboBoxListWindow.h"
#include "widgets/comboboxes/TLMEntryDetailReplaceWindow.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

namespace {

const char *const placeholderTitle = "Replace \"XX\" with \"YY\"";
// Left and right margins of the button in the strip and the floating window.
constexpr int buttonMargin = 9;
// The strip: 2 points above the button, the separator under it, 4 points under the separator.
constexpr int stripTop = 2;
constexpr int stripBelowButton = 5;
constexpr int stripInitialWidth = 200;
// The floating window: inset of the button, x offset and gap beside a table or another view,
// and the corner radius of its background.
constexpr int floatingInset = 2;
constexpr int floatingXOffsetBesideTable = -6;
constexpr int floatingXOffsetBesideField = -11;
constexpr int floatingGapBesideTable = 4;
constexpr int floatingGapBesideField = 1;
constexpr int floatingCornerRadius = 10;
constexpr int floatingFontPointSize = 12;

// `frame` moved left by as much as it passes the right edge of the visible area of the first screen
// that holds its origin.
QRect keptLeftOfScreenEdge(QRect frame)
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (!screen->geometry().contains(frame.topLeft()))
            continue;
        const QRect visible = screen->availableGeometry();
        const int overflow = (frame.x() + frame.width()) - (visible.x() + visible.width());
        if (overflow > 0)
            frame.moveLeft(frame.x() - overflow);
        break;
    }
    return frame;
}

} // namespace

TLMEntryDetailComboBoxCell::TLMEntryDetailComboBoxCell(QLineEdit *controlView) : QVComboBoxCell(controlView)
{
}

TLMEntryDetailComboBoxCell::~TLMEntryDetailComboBoxCell()
{
    delegate = nullptr;
    delete floating;
}

void TLMEntryDetailComboBoxCell::doTableViewMagic()
{
    QVComboBoxListWindow *window = listWindow();
    const QRect before = window->geometry();
    QVComboBoxCell::doTableViewMagic();
    QRect after = window->geometry();
    if (before.width() <= after.width())
        return;
    after.setWidth(before.width());
    window->setGeometry(keptLeftOfScreenEdge(after));
}

void TLMEntryDetailComboBoxCell::reloadData()
{
    removeReplaceUI();
    QVComboBoxCell::reloadData();
    savedWidth = listWindow()->width();
    if (editing && controlView() && shouldPresentReplaceOptionForString(controlView()->text()))
        addReplaceUI();
}

void TLMEntryDetailComboBoxCell::textDidChange()
{
    // With the list opening by itself the offer goes first and comes back in the list as it opens.
    if (automaticallyPopsUp())
        removeReplaceUI();
    QVComboBoxCell::textDidChange();
    replacement = stringValue();
    if (automaticallyPopsUp())
        return;
    if (shouldPresentReplaceOptionForString(*replacement))
        addReplaceUI();
    else
        removeReplaceUI();
}

void TLMEntryDetailComboBoxCell::selectWithFrame(const QRect &editingFrame, QWidget *view)
{
    if (!editing) {
        editing = view;
        frame = editingFrame;
    }
    QVComboBoxCell::selectWithFrame(editingFrame, view);
}

void TLMEntryDetailComboBoxCell::endEditing()
{
    if (delegate)
        delegate->entryDetailComboBoxCellWillEndEditing(this);
    QVComboBoxCell::endEditing();
    removeReplaceWindow();
    editing = nullptr;
    if (delegate)
        delegate->entryDetailComboBoxCellDidEndEditing(this);
}

void TLMEntryDetailComboBoxCell::setStringValue(const QString &value)
{
    if (!choosingWithKeys)
        replacement = value;
    QVComboBoxCell::setStringValue(value);
}

void TLMEntryDetailComboBoxCell::selectItemAtIndex(qint64 index)
{
    QVComboBoxCell::selectItemAtIndex(index);
    if (!choosingWithKeys)
        replacement = stringValue();
}

bool TLMEntryDetailComboBoxCell::shouldPresentReplaceOptionForString(const QString &string)
{
    return delegate && delegate->shouldPresentReplaceOptionForString(string, this).value_or(false);
}

bool TLMEntryDetailComboBoxCell::hasCaseVariantsOfString(const QString &string) const
{
    const qint64 count = numberOfItems();
    for (qint64 index = 0; index < count; ++index) {
        const std::optional<QString> item = itemStringAtIndex(index);
        if (item && QVLocalizedCaseInsensitiveCompareCallback(*item, string) == 0 && *item != string)
            return true;
    }
    return false;
}

void TLMEntryDetailComboBoxCell::addReplaceUI()
{
    if (isListShowing())
        addReplaceViewToWindowOfTableView();
    else if (!isPoppingUp())
        addReplaceWindow();
    if (button)
        takeTitleAndToolTipFromDelegate(replacement.value_or(QString()));
}

void TLMEntryDetailComboBoxCell::removeReplaceUI()
{
    if (isListShowing())
        removeReplaceView();
    else
        removeReplaceWindow();
}

void TLMEntryDetailComboBoxCell::takeTitleAndToolTipFromDelegate(const QString &string)
{
    if (!delegate)
        return;
    if (const std::optional<QString> title = delegate->replaceMessageForEntryDetailComboBoxCell(this, string))
        setReplaceMessage(*title);
    if (const std::optional<QString> toolTip =
            delegate->replaceButtonToolTipForEntryDetailComboBoxCell(this, string))
        setReplaceButtonToolTip(*toolTip);
}

QToolButton *TLMEntryDetailComboBoxCell::makeButton(QWidget *parent, int pointSize)
{
    auto *made = new QToolButton(parent);
    made->setObjectName(QStringLiteral("entryDetailReplaceButton"));
    // A border only while the mouse is over it; clicking never takes the focus from the box.
    made->setAutoRaise(true);
    made->setFocusPolicy(Qt::NoFocus);
    QFont font = made->font();
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setWeight(QFont::Medium);
    made->setFont(font);
    made->setText(QString::fromLatin1(placeholderTitle));
    made->adjustSize();
    connect(made, &QToolButton::clicked, this, &TLMEntryDetailComboBoxCell::replaceButtonClicked);
    return made;
}

void TLMEntryDetailComboBoxCell::addReplaceViewToWindowOfTableView()
{
    if (strip)
        return;
    QVComboBoxListWindow *window = listWindow();
    strip = new QWidget;
    strip->setObjectName(QStringLiteral("entryDetailReplaceView"));
    button = makeButton(strip, tableView()->font().pointSize());
    button->move(buttonMargin, stripTop);
    const int height = button->height() + stripTop + stripBelowButton;
    strip->resize(stripInitialWidth, height);
    separator = new QFrame(strip);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(buttonMargin, stripTop + button->height(), stripInitialWidth - 2 * buttonMargin,
                           1);
    // The window grows by the strip's height with its top edge in place, and is at least as wide.
    QRect grown = window->geometry();
    grown.setHeight(grown.height() + height);
    grown.setWidth(std::max(grown.width(), stripInitialWidth + 2 * window->frameWidth()));
    window->setGeometry(grown);
    window->setTopView(strip);
}

void TLMEntryDetailComboBoxCell::removeReplaceView()
{
    if (!strip)
        return;
    QVComboBoxListWindow *window = listWindow();
    QRect shrunk = window->geometry();
    shrunk.setHeight(shrunk.height() - strip->height());
    shrunk.setWidth(int(savedWidth));
    window->setTopView(nullptr);
    // Its button may be the one being clicked: it goes once the click's handling is over.
    strip->hide();
    strip->deleteLater();
    strip = nullptr;
    button = nullptr;
    separator = nullptr;
    window->setGeometry(shrunk);
}

void TLMEntryDetailComboBoxCell::addReplaceWindow()
{
    if (floating || !editing)
        return;
    const bool besideTable = qobject_cast<QAbstractItemView *>(editing) != nullptr;
    const int xOffset = besideTable ? floatingXOffsetBesideTable : floatingXOffsetBesideField;
    const int gap = besideTable ? floatingGapBesideTable : floatingGapBesideField;
    floating = new TLMEntryDetailReplaceWindow(editing->window(), floatingCornerRadius);
    button = makeButton(floating, floatingFontPointSize);
    button->move(buttonMargin, floatingInset);
    const QSize size(button->width() + 2 * buttonMargin, button->height() + 2 * floatingInset);
    // The edited area is in the coordinates of the box's parent, or of the table it edits in.
    QWidget *reference = besideTable ? editing.data() : editing->parentWidget();
    const QRect area = reference ? QRect(reference->mapToGlobal(frame.topLeft()), frame.size()) : frame;
    floating->setFrameInsideScreen(QRect(QPoint(area.x() + xOffset, area.y() + area.height() - gap), size));
    floating->show();
}

void TLMEntryDetailComboBoxCell::removeReplaceWindow()
{
    if (!floating)
        return;
    floating->close();
    floating = nullptr;
    button = nullptr;
}

void TLMEntryDetailComboBoxCell::keepListWindowOnScreen()
{
    QVComboBoxListWindow *window = listWindow();
    const QScreen *screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        window->setGeometry(
            QVConstrainRectToRect(QRectF(window->geometry()), QRectF(screen->availableGeometry()))
                .toAlignedRect());
}

void TLMEntryDetailComboBoxCell::setReplaceMessage(const QString &message)
{
    if (!button)
        return;
    button->setText(message);
    button->adjustSize();
    if (strip) {
        // The strip spans the list window inside its frame.
        QVComboBoxListWindow *window = listWindow();
        const int frameWidths = 2 * window->frameWidth();
        const int width = std::max(button->width() + 2 * buttonMargin, window->width() - frameWidths);
        button->move((width - button->width()) / 2, button->y());
        separator->setGeometry(buttonMargin, separator->y(), width - 2 * buttonMargin, 1);
        window->resize(width + frameWidths, window->height());
        window->setTopView(strip);
        keepListWindowOnScreen();
    } else if (floating) {
        floating->resize(button->width() + 2 * button->x(), floating->height());
        floating->setFrameInsideScreen(floating->geometry());
    }
}

void TLMEntryDetailComboBoxCell::setReplaceButtonToolTip(const QString &toolTip)
{
    if (button)
        button->setToolTip(toolTip);
}

void TLMEntryDetailComboBoxCell::replaceButtonClicked()
{
    if (!delegate)
        return;
    const QString string = replacement.value_or(QString());
    delegate->entryDetailComboBoxCellDidReplaceWithString(this, string);
}

void TLMEntryDetailComboBoxCell::listClosed()
{
    QVComboBoxCell::listClosed();
    if (clickedItemIndex() >= 0)
        replacement = itemStringAtIndex(clickedItemIndex()).value_or(QString());
    removeReplaceView();
    if (replacement && shouldPresentReplaceOptionForString(*replacement))
        addReplaceUI();
}

void TLMEntryDetailComboBoxCell::listRowsShown()
{
    const bool wasVisible = menuIsVisible();
    QVComboBoxCell::listRowsShown();
    if (wasVisible || !menuIsVisible())
        return;
    savedWidth = listWindow()->width();
    removeReplaceWindow();
    const QString string = stringValue();
    if (!shouldPresentReplaceOptionForString(string))
        return;
    addReplaceViewToWindowOfTableView();
    takeTitleAndToolTipFromDelegate(string);
}

void TLMEntryDetailComboBoxCell::listRowPressed(qint64 row)
{
    if (row >= 0 && row < numberOfItems() && shouldSelectItemAtIndex(row))
        replacement = itemStringAtIndex(row).value_or(QString());
    QVComboBoxCell::listRowPressed(row);
}

void TLMEntryDetailComboBoxCell::listKeyPressed(int key)
{
    const bool before = choosingWithKeys;
    choosingWithKeys = true;
    QVComboBoxCell::listKeyPressed(key);
    choosingWithKeys = before;
}

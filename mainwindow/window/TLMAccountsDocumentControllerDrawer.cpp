// The accounts panel on its edge of the window. On this desktop the panel is a pane of the window
// itself, so opening it widens the window by the panel's width on that side and closing narrows
// it again; the window is first moved (or narrowed) to keep it on its screen, and closing puts
// back the frame it had, unless the user has moved or resized it meanwhile. A client of a Wayland
// compositor cannot place its window: there the rules only resize it.

#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "mainwindow/window/TLMAccountsDrawerFrame.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/windows/QVDrawer.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QSplitter>

namespace Frame = TLMAccountsDrawerFrame;

namespace {

// Hands the window's moves and resizes to its controller.
class WindowFrameWatch : public QObject
{
public:
    WindowFrameWatch(QObject *parent, std::function<void(QEvent::Type)> handler)
        : QObject(parent), handle(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            handle(event->type());
        return false;
    }

private:
    std::function<void(QEvent::Type)> handle;
};

// The width the panel takes out of the window: its content and the splitter handle beside it.
int panelWidth(const QVDrawer &drawer)
{
    const double content = drawer.contentSize().width();
    const auto *splitter =
        qobject_cast<QSplitter *>(drawer.contentView() ? drawer.contentView()->parentWidget() : nullptr);
    return Frame::drawerWidth(content, content + (splitter ? splitter->handleWidth() : 0));
}

} // namespace

void TLMAccountsDocumentController::connectAccountsDrawer()
{
    if (!mainWindow || !accountsDrawer_View || accountsDrawerConnected)
        return;
    accountsDrawerConnected = true;
    // The window's set-up made the drawer around the panel; a window built without it gets one here.
    if (!accountsDrawer_) {
        accountsDrawer_ = new QVDrawer(this);
        accountsDrawer_->setParentWindow(mainWindow);
        // The panel keeps the width the layout gave it.
        accountsDrawer_->setContentSize(
            QSizeF(std::max({accountsDrawer_View->width(), accountsDrawer_View->minimumWidth(),
                             accountsDrawer_View->sizeHint().width()}),
                   accountsDrawer_View->height()));
        accountsDrawer_->setContentView(accountsDrawer_View);
    }
    const int width = panelWidth(*accountsDrawer_);
    // The window's kept frame holds the pane when the panel was open at the last close: the
    // window is as wide as it is without it, and opening the panel widens it again.
    frameBeforeUnopenedDrawer = mainWindow->geometry();
    if (TLMPreferences::sharedPreferences()->showAccountsDrawer())
        placeWindowForDrawer(mainWindow->geometry().adjusted(0, 0, -width, 0));
    else
        drawerPlacedFrame = mainWindow->geometry();
    mainWindow->installEventFilter(new WindowFrameWatch(this, [this](QEvent::Type type) {
        if (!mainWindow)
            return;
        const QRect frame = mainWindow->geometry();
        if (type == QEvent::Move && frame.topLeft() != drawerPlacedFrame.topLeft())
            windowDidMove();
        else if (type == QEvent::Resize && frame.size() != drawerPlacedFrame.size() && isAccountsDrawerOpen())
            windowDidEndLiveResize();
    }));
}

void TLMAccountsDocumentController::fitWindowMinimumWidthToPanel()
{
    if (!mainWindow || screenshotMinimumSize)
        return;
    // As narrow as the main area's controls allow, and the open panel whole beside it, so that
    // its names are never cut.
    const QWidget *main = mainWindow->findChild<QWidget *>(QStringLiteral("accountView"));
    const int panel = accountsDrawer_ && isAccountsDrawerOpen() ? panelWidth(*accountsDrawer_) : 0;
    mainWindow->setMinimumWidth((main ? main->minimumSizeHint().width() : 0) + panel);
}

QRect TLMAccountsDocumentController::frameWithUnopenedDrawer() const
{
    const QRect frame = mainWindow ? mainWindow->geometry() : QRect();
    // The set-up narrows the window for a panel that opens with the document's contents; a window
    // closed before that (a locked document) gets its width back.
    if (!accountsDrawer_ || isAccountsDrawerOpen() ||
        !TLMPreferences::sharedPreferences()->showAccountsDrawer())
        return frame;
    if (frame == drawerPlacedFrame && frameBeforeUnopenedDrawer.isValid())
        return frameBeforeUnopenedDrawer;
    return frame.adjusted(0, 0, panelWidth(*accountsDrawer_), 0);
}

bool TLMAccountsDocumentController::isAccountsDrawerOpen() const
{
    return accountsDrawer_ &&
           (accountsDrawer_->state() == QVDrawer::open || accountsDrawer_->state() == QVDrawer::opening);
}

QRect TLMAccountsDocumentController::visibleScreenFrame() const
{
    // The panel's rules place the window's own area: the frame the window system draws around it
    // must fit on the screen too.
    const QRect available = screenForWindow(mainWindow).available;
    if (!mainWindow)
        return available;
    const QRect inner = mainWindow->geometry();
    const QRect outer = mainWindow->frameGeometry();
    return available.adjusted(inner.left() - outer.left(), inner.top() - outer.top(),
                              inner.right() - outer.right(), inner.bottom() - outer.bottom());
}

void TLMAccountsDocumentController::placeWindowForDrawer(const QRect &frame)
{
    drawerPlacedFrame = frame;
    mainWindow->setGeometry(frame);
}

void TLMAccountsDocumentController::toggleAccountsDrawer()
{
    if (!accountsDrawer_ || !mainWindow)
        return;
    const QPointer<QWidget> keyWindow = QApplication::activeWindow();
    TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    const unsigned preferred = unsigned(preferences->accountsDrawerEdge());
    const QVDrawer::State state = accountsDrawer_->state();
    const bool shown = state == QVDrawer::open || state == QVDrawer::opening;
    const int w = panelWidth(*accountsDrawer_);
    const QRectF withoutPanel =
        shown ? Frame::frameWithoutDrawer(mainWindow->geometry(), w, accountsDrawer_->edge())
              : mainWindow->geometry();
    if (!shown || accountsDrawer_->edge() != preferred) {
        AccountsList_Redraw();
        noAccountsDrawerMainWindowFrame_ = QRectF(noSavedFrameOriginX, 0, 0, 0);
        const Frame::Opening opening = Frame::openingFrame(withoutPanel, w, preferred, visibleScreenFrame());
        QRectF frame = withoutPanel;
        if (opening.mustMove) {
            if (!screenshotMode)
                frame = opening.frame;
            noAccountsDrawerMainWindowFrame_ = withoutPanel;
        }
        placeWindowForDrawer(Frame::frameWithDrawer(frame, w, preferred).toRect());
        accountsDrawer_->openOnEdge(preferred);
        drawerHasOpened = true;
        fitWindowMinimumWidthToPanel();
        orderTabChain();
        preferences->setShowAccountsDrawer(true);
        preferences->setAccountsDrawerEdge(int(preferred));
    } else {
        accountsDrawer_->close();
        fitWindowMinimumWidthToPanel();
        preferences->setShowAccountsDrawer(false);
        const bool saved = noAccountsDrawerMainWindowFrame_.x() != noSavedFrameOriginX;
        placeWindowForDrawer(saved && !screenshotMode ? noAccountsDrawerMainWindowFrame_.toRect()
                                                      : withoutPanel.toRect());
    }
    if (keyWindow) {
        keyWindow->raise();
        keyWindow->activateWindow();
    }
}

void TLMAccountsDocumentController::windowDidMove()
{
    noAccountsDrawerMainWindowFrame_.moveLeft(noSavedFrameOriginX);
}

void TLMAccountsDocumentController::windowDidEndLiveResize()
{
    noAccountsDrawerMainWindowFrame_.moveLeft(noSavedFrameOriginX);
}

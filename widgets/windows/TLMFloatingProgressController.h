// A small borderless window with a message and a busy indicator that floats above a parent window
// while the program saves a document or rebuilds a summary. Its content comes from the layout
// "FloatingProgress"; until it is placed, the window sits at (-10000, -10000), off every screen.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

class TLMFloatingProgressController : public QObject
{
    Q_OBJECT
public:
    explicit TLMFloatingProgressController(QObject *parent = nullptr);
    ~TLMFloatingProgressController() override;

    // A controller with the message and parent set, started.
    static TLMFloatingProgressController *startWithMessage(const QString &message, QWidget *parentWindow,
                                                           QObject *owner = nullptr);

    // Shows the message; the window grows or shrinks by the change of the message's width.
    void setMessage(const QString &message);
    void setParentWindow(QWidget *parentWindow);
    void setWindowOrigin(const QPoint &origin);
    QWidget *window() const { return windowWidget; }

    // Places the window (centred on the parent, or on the main screen, when not placed yet), starts
    // the indicator, shows the window above its parent (fading in when the parent is visible), and
    // lets the event loop run for a moment so that the window is drawn before the caller's work.
    void start();
    // Takes the window from its parent, hides it and stops the indicator.
    void stop();
    // `start`, with the window modal to the whole program; `runModal` serves pending events once.
    void startModal();
    void runModal();
    void stopModal();

    static const QPoint unplacedOrigin;

private:
    QWidget *progressIndicatorView = nullptr;
    QProgressBar *progressIndicator = nullptr;
    QLabel *messageField = nullptr;
    QWidget *windowWidget = nullptr;
    QPointer<QWidget> parentWindow;
};

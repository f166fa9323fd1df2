// The window that shows a long task's progress, the peer sync's: the application's icon, a title,
// the current step, a progress bar and Cancel. Whoever runs the task sets the texts and drives the
// bar through the accessors; Cancel tells the window's delegate, when it is a
// ZARNProgressWindowDelegate.
#pragma once

#include "widgets/windows/ZARNWindow.h"

#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class ZARNProgressWindow;

class ZARNProgressWindowDelegate
{
public:
    virtual ~ZARNProgressWindowDelegate() = default;
    // The user pressed Cancel.
    virtual void progressWindowCanceled(ZARNProgressWindow *window) = 0;
};

class ZARNProgressWindow : public ZARNWindow
{
    Q_OBJECT
public:
    explicit ZARNProgressWindow(QWidget *parent = nullptr);
    ~ZARNProgressWindow() override;

    // A new window from the layout "ProgressWindow"; the caller owns it.
    static ZARNProgressWindow *progressWindow();

    QWidget *progressView() const { return progress; }
    QLabel *iconView() const { return icon; }
    QProgressBar *progressIndicator() const { return indicator; }
    QLabel *titleField() const { return title; }
    QLabel *stepField() const { return step; }
    QPushButton *cancelButton() const { return cancel; }

    bool cancelHidden() const { return cancelIsHidden; }
    void setCancelHidden(bool hidden);

    // Any object; only one that is a ZARNProgressWindowDelegate hears of Cancel.
    QObject *delegate() const { return windowDelegate; }
    void setDelegate(QObject *delegate) { windowDelegate = delegate; }

    // Cancel's action.
    void cancelButtonPressed();

private:
    QWidget *progress = nullptr;
    QLabel *icon = nullptr;
    QProgressBar *indicator = nullptr;
    QLabel *title = nullptr;
    QLabel *step = nullptr;
    QPushButton *cancel = nullptr;
    bool cancelIsHidden = false;
    QPointer<QObject> windowDelegate;
};

/*
 * Fills the window from the generated form and passes a click on Cancel through
 * cancelButtonPressed to the delegate.
 */
#include "widgets/windows/ZARNProgressWindow.h"

#include "ui_ProgressWindow.h"

#include <QApplication>

ZARNProgressWindow::ZARNProgressWindow(QWidget *parent) : ZARNWindow(parent)
{
    // The form object is only needed here: setupUi makes the widgets descendants of this window,
    // so the pointers copied from it stay valid afterwards.
    Ui::ProgressWindow form;
    form.setupUi(this);
    progress = form.progressView;
    icon = form.iconView;
    indicator = form.progressIndicator;
    title = form.titleField;
    step = form.stepField;
    cancel = form.cancelButton;
    icon->setPixmap(QApplication::windowIcon().pixmap(64));
    connect(cancel, &QPushButton::clicked, this, &ZARNProgressWindow::cancelButtonPressed);
}

ZARNProgressWindow::~ZARNProgressWindow() = default;

ZARNProgressWindow *ZARNProgressWindow::progressWindow()
{
    return new ZARNProgressWindow;
}

void ZARNProgressWindow::setCancelHidden(bool hidden)
{
    cancelIsHidden = hidden;
    cancel->setHidden(hidden);
}

void ZARNProgressWindow::cancelButtonPressed()
{
    // A destroyed delegate reads as null, and Cancel then does nothing.
    if (auto *listener = dynamic_cast<ZARNProgressWindowDelegate *>(windowDelegate.data()))
        listener->progressWindowCanceled(this);
}

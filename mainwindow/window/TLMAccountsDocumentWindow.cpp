#include "mainwindow/window/TLMAccountsDocumentWindow.h"

#include <QCloseEvent>
#include <QMenuBar>

TLMAccountsDocumentWindow::TLMAccountsDocumentWindow(QWidget *parent) : ZARNWindow(parent, Qt::Window)
{
    bar = new QMenuBar(this);
    // Plain, so that no desktop global menu takes the menus away from the window.
    bar->setNativeMenuBar(false);
}

TLMAccountsDocumentWindow::~TLMAccountsDocumentWindow() = default;

void TLMAccountsDocumentWindow::closeEvent(QCloseEvent *event)
{
    if (windowShouldClose && !windowShouldClose()) {
        event->ignore();
        return;
    }
    ZARNWindow::closeEvent(event);
}

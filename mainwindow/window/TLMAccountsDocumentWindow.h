// The document window: the kit's window with the program's menu bar above the layout
// "AccountsDocument". It asks its controller before it closes, so that a document that cannot be
// saved keeps its window.
#pragma once

#include "widgets/windows/ZARNWindow.h"

#include <functional>

class QMenuBar;

class TLMAccountsDocumentWindow : public ZARNWindow
{
    Q_OBJECT
public:
    explicit TLMAccountsDocumentWindow(QWidget *parent = nullptr);
    ~TLMAccountsDocumentWindow() override;

    QMenuBar *menuBar() const { return bar; }
    // Asked when the user closes the window; false keeps it open. Without one the window closes.
    void setWindowShouldClose(std::function<bool()> shouldClose)
    {
        windowShouldClose = std::move(shouldClose);
    }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QMenuBar *bar = nullptr;
    std::function<bool()> windowShouldClose;
};

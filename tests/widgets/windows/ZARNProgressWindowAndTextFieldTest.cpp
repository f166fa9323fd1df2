// The progress window's Cancel and what it tells its delegate, and the text field that tells its
// delegate when it takes the focus.

#include "widgets/text/TLMTextField.h"
#include "widgets/windows/ZARNProgressWindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// setDelegate is given a QObject pointer in the cases below, so the listener is both a QObject and
// an implementer of the delegate interface.
class CancelListener : public QObject, public ZARNProgressWindowDelegate
{
public:
    // Holds the window passed with each call, so the size tells how often the delegate was told
    // and the entry tells by whom.
    QList<ZARNProgressWindow *> cancelled;
    void progressWindowCanceled(ZARNProgressWindow *window) override { cancelled.append(window); }
};

class FocusListener : public QObject, public TLMTextFieldDelegate
{
public:
    QList<TLMTextField *> focused;
    void controlDidBecomeFirstResponder(TLMTextField *field) override { focused.append(field); }
};

} // namespace

TEST(ZARNProgressWindow, ControlsOfTheLayoutWithAccessibleNames)
{
    // The factory's window has no other owner here, so the unique_ptr deletes it at the end of the
    // test.
    const std::unique_ptr<ZARNProgressWindow> window(ZARNProgressWindow::progressWindow());
    const struct
    {
        const char *objectName;
        QWidget *accessor;
        const char *accessibleName;
    } controls[] = {
        {"iconView", window->iconView(), "Icon"},
        {"titleField", window->titleField(), "Title"},
        {"stepField", window->stepField(), "Step"},
        {"progressIndicator", window->progressIndicator(), "Progress"},
        {"cancelButton", window->cancelButton(), "Cancel"},
    };
    for (const auto &c : controls) {
        SCOPED_TRACE(c.objectName);
        // The lookup by object name and the accessor must lead to the same widget, which ties the
        // names in the layout to the class's accessors.
        QWidget *found = window->findChild<QWidget *>(QString::fromLatin1(c.objectName));
        // A fatal check, because the accessible name is read through this pointer next.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found, c.accessor);
        EXPECT_EQ(found->accessibleName(), QString::fromLatin1(c.accessibleName));
    }
    EXPECT_TRUE(window->progressView()->isAncestorOf(window->progressIndicator()));
    EXPECT_EQ(window->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(window->cancelHidden());
    window->setCancelHidden(true);
    // The window is not shown in this test, so isHidden() is asked: it reports the explicit
    // hiding, while isVisible() would be false either way.
    EXPECT_TRUE(window->cancelButton()->isHidden());
}

TEST(ZARNProgressWindow, CancelTellsOnlyADelegateThatListens)
{
    CancelListener listener;
    QObject bystander;
    const struct
    {
        const char *name;
        // A plain QObject pointer lets one table hold an object with the delegate interface, one
        // without it, and none.
        QObject *delegate;
        qsizetype told;
    } cases[] = {{"listening delegate", &listener, 1},
                 {"delegate that does not listen", &bystander, 0},
                 {"none", nullptr, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The listener outlives the cases, so what an earlier case recorded has to go before the
        // count is compared.
        listener.cancelled.clear();
        ZARNProgressWindow window;
        window.setDelegate(c.delegate);
        window.show();
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        EXPECT_EQ(listener.cancelled.size(), c.told);
        if (c.told)
            EXPECT_EQ(listener.cancelled.first(), &window);
        EXPECT_TRUE(window.isVisible()) << "the window stays until its owner ends the task";
    }
}

TEST(TLMTextField, TellsItsDelegateWhenItTakesTheFocus)
{
    QWidget window;
    auto *first = new TLMTextField(&window);
    auto *second = new TLMTextField(&window);
    second->move(0, 30);
    window.show();
    QApplication::setActiveWindow(&window);
    // The second field takes the focus before any delegate is set, so this first change is not
    // recorded and the later move to the first field is a real change of focus.
    second->setFocus();
    FocusListener listener;
    first->setDelegate(&listener);
    QObject bystander;
    second->setDelegate(&bystander);

    // The first field's listener is told once. The move back to the second field reaches a
    // delegate without the interface, which must be passed over quietly.
    first->setFocus();
    second->setFocus();
    EXPECT_EQ(listener.focused, QList<TLMTextField *>{first});
    // The focus is on the second field now, so the first field does gain it again, but without a
    // delegate the count stays at 1.
    first->setDelegate(nullptr);
    first->setFocus();
    EXPECT_EQ(listener.focused.size(), 1);
}

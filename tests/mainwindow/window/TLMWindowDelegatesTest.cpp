// The window controller as delegate of its window and accounts panel: the user's resize marks the
// view state changed once the document is open, and the panel's own opening and closing are kept
// in the preferences.

#include "mainwindow/TLMWindowSetUpFixture.h"

#include "widgets/windows/QVDrawer.h"

#include <QPointer>

namespace {

class TLMWindowDelegatesTest : public TLMWindowSetUpFixture
{
};

TEST_F(TLMWindowDelegatesTest, AResizeMarksTheViewStateAndThePanelKeepsItsShownPreference)
{
    CountingWindowController *window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(document->openingState(), TLMAccountsDocument::openingStateOpen);
    window->setAccountPreferencesChanged(false);
    TLMAccountsDocumentWindow *frame = window->window();
    frame->resize(frame->width() + 50, frame->height());
    EXPECT_TRUE(window->accountPreferencesChangedFlag());

    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    const bool shown = preferences.showAccountsDrawer();
    ASSERT_NE(window->accountsDrawer(), nullptr);
    for (const bool open : {false, true, false}) {
        open ? Q_EMIT window->accountsDrawer()->didOpen(0) : Q_EMIT window->accountsDrawer()->didClose();
        EXPECT_EQ(preferences.showAccountsDrawer(), open);
    }
    preferences.setShowAccountsDrawer(shown);
}

TEST_F(TLMWindowDelegatesTest, AClosingWindowsPanelLeavesThePreferenceAsTheUserLeftIt)
{
    CountingWindowController *window = open();
    ASSERT_NE(window, nullptr);
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    const bool shown = preferences.showAccountsDrawer();
    preferences.setShowAccountsDrawer(true);
    QPointer<QVDrawer> drawer = window->accountsDrawer();
    ASSERT_NE(drawer, nullptr);
    window->close();
    if (drawer)
        Q_EMIT drawer->didClose();
    EXPECT_TRUE(preferences.showAccountsDrawer())
        << "the panel goes with the window, not by the user's choice";
    preferences.setShowAccountsDrawer(shown);
}

} // namespace

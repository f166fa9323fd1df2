// The Preferences window: four panes (General, Date, Entry, Security) chosen with a segmented
// control over a self-sizing tab view, run modally. It shows the shared preferences and the open
// document's password; OK stores the values, writes the preferences file at once and changes the
// password when the two password fields ask for it; Cancel, Escape and the close button put back
// the values the preferences had when the window opened. While it is up every open document is
// kept from saving and syncing.
//
// The regional-settings button and its label are hidden: this platform has no settings pane the
// program could open. The password pane is enabled only while a document is open and unlocked, so
// that nobody at a locked document can clear its password from here.
#pragma once

#include "widgets/windows/ZARNWindow.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVColorWell;
class QVSecureTextField;
class QVSegmentedControl;
class TLMAccountsDocument;
class TLMPreferences;
class ZARNTabView;
namespace Ui {
class Preferences;
}

class ZARNPreferencesSheet : public ZARNWindow
{
    Q_OBJECT
public:
    // What the window needs of the program around it; an empty hook does nothing.
    struct Services
    {
        // The open documents, the front one first.
        std::function<QList<TLMAccountsDocument *>()> orderedDocuments;
        // Writes the preferences file; false, with the reason, when it could not be written.
        std::function<bool(QString *reason)> savePreferences;
        // Brings the date formats in line with the stored date style.
        std::function<void()> internationalize;
    };

    enum Tag { generalTag = 0, dateTag = 1, entryTag = 2, securityTag = 3 };
    // The font-size boxes offer these.
    static const QList<int> &fontSizes();
    // The pop-ups' first item, which stands for the default font.
    static const QString &defaultFontName();

    ZARNPreferencesSheet(TLMPreferences &preferences, Services services, QWidget *parent = nullptr);
    ~ZARNPreferencesSheet() override;

    // Blocks the documents, fills the window and runs it modally; returns once it has closed.
    void PreferencesSheet_Open();
    bool isRunning() const { return running; }
    void PreferencesSheet_Populate();
    void PreferencesSheet_SaveValues();
    void PreferencesSheet_OK();
    void PreferencesSheet_Cancel();
    void PreferencesSheet_Close();

    // The segmented control's action: leaves the shown pane when its exit allows, else snaps back.
    void preferencesSheet_ModeControl(int tag);
    void enterTab(int tag);
    bool canExitTab(int tag) const;
    int selectedTab() const;
    void preferencesSheet_PasswordValidate();
    void preferencesSheet_EntryFont_Button();
    void preferencesSheet_SpeakEntriesStyle_Button();
    void preferencesSheet_ShowMatchingItemsInEntryDetailMenus_Button();

    QVSegmentedControl *preferencesSheet_ModeControl() const;
    ZARNTabView *preferencesSheet_TabView() const;
    QPushButton *preferencesSheet_OK_Button() const;
    QVSecureTextField *preferencesSheet_Password_Password_Field() const;
    QVSecureTextField *preferencesSheet_Password_ConfirmPassword_Field() const;
    QLabel *preferencesSheet_Password_Alert_Field() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    // The mode control stays centred at the top, the buttons at the bottom right, and the panes
    // take the rest: the window grows and shrinks with the pane it shows.
    void resizeEvent(QResizeEvent *event) override;

private:
    void fillFontPopUp(QComboBox *popUp, const QString &family);
    QString storedFontName(const QComboBox *popUp) const;
    void applyPassword(TLMAccountsDocument *document);
    void unblockDocuments(const QString &agent);
    QList<QVColorWell *> colorWells() const;
    QList<TLMAccountsDocument *> documents() const;
    void fillSamples();

    TLMPreferences &prefs;
    Services services;
    std::unique_ptr<Ui::Preferences> form;
    QVariantMap savedPreferences;
    QEventLoop *modalLoop = nullptr;
    bool running = false;
};

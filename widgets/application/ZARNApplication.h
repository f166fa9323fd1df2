// The program's application object. Every event from the window system passes through `notify`,
// which stamps its time (and the time of the last user input), announces left mouse-downs and user
// input by notification (idleness is measured with these), drops clicks into the top strip of a
// sheet, and lets only the active window answer shortcuts. It also begins and ends the kit's sheets,
// commits typed text before the program quits, and keeps a sheet begun in the background from
// asking for the user's attention.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>

class QAction;
class ZARNWindow;

class ZARNApplication : public QApplication
{
    Q_OBJECT
public:
    ZARNApplication(int &argc, char **argv);
    ~ZARNApplication() override;

    // The running application object, or null when the program runs another one.
    static ZARNApplication *sharedApplication();

    bool notify(QObject *receiver, QEvent *event) override;

    // Seconds since 1 January 2001.
    double launchTime() const { return launch; }
    double lastEventTimestamp() const { return lastEvent; }
    double lastInteractiveEventTimestamp() const { return lastInteractiveEvent; }
    // A UUID made at start; data this run puts on the clipboard or in a drag carries it.
    QString uniqueProcessIdentifier() const { return processIdentifier; }

    // Commits typed text and announces the end, then quits.
    void terminate();
    // The first two steps of `terminate`: the active window's field editing ends (so typed text is
    // committed) and the termination notification is posted.
    void prepareToTerminate();

    // Shows `sheet` on `parent`: it slides in under the parent's title bar, and the parent moves
    // when needed so that the whole sheet shows on its screen. With `shortCircuit`, no attention is
    // asked for while it begins. Returns once the sheet is in place.
    void beginSheet(ZARNWindow *sheet, ZARNWindow *parent, bool shortCircuitRequestUserAttention = false);
    // Takes the sheet away; its parent goes back where it was unless the user moved it meanwhile.
    void endSheet(ZARNWindow *sheet);
    QList<ZARNWindow *> sheets() const;
    // Items whose keys work in every window that asks for them (a sheet included), as in the
    // windows whose menu bars show them: Quit, so that a sheet that cannot be cancelled is no trap.
    void addKeyEquivalentOfEveryWindow(QAction *item);
    void answerKeyEquivalentsOfEveryWindowIn(QWidget *window);

    bool shortCircuitRequestUserAttention() const { return shortCircuitAttention; }
    void setShortCircuitRequestUserAttention(bool on) { shortCircuitAttention = on; }
    // Asks for the user's attention on `window` (the task bar's alert), unless suppressed; answers
    // whether it asked.
    bool requestUserAttention(QWidget *window);

    // Whether sheets slide in and out ("useCustomSheets" of the user defaults). Read from the user
    // defaults when a sheet begins or ends and kept in between, so that events never read the
    // settings file; the setter writes the default and the kept value together.
    bool useCustomSheets() const { return customSheets; }
    void setUseCustomSheets(bool on);

private:
    double now() const;
    void refreshUseCustomSheets();
    bool filterWindowSystemEvent(QWidget *receiver, QEvent *event);
    void moveAnimated(QWidget *window, const QPoint &origin, bool wait);

    double launch = 0;
    QElapsedTimer sinceLaunch;
    double lastEvent = 0;
    double lastInteractiveEvent = 0;
    QString processIdentifier;
    bool shortCircuitAttention = false;
    bool customSheets = false;
    QList<QPointer<ZARNWindow>> shownSheets;
    QList<QPointer<QAction>> everyWindowItems;
};

// Posted with the application object as the object.
extern const QString ZARNApplicationMouseDownNotification;
extern const QString ZARNApplicationUserInputNotification;
extern const QString QVApplicationWillMaybeKindaSortaTerminateButYeahItsGonnaTerminate;

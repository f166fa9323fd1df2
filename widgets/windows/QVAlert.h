// The kit's alert: every question and message of the program. A window with an icon, a bold
// statement, a message below it, a row of buttons at the bottom right (the first title rightmost)
// and an optional "do not show this again" checkbox at the bottom left. It runs modal to the whole
// program or as a sheet on a document window and answers the index of the clicked button's title.
//
// A run turns a local event loop in slices (the event loop for 1 ms, then a 33 ms sleep), so that
// timers keep firing while the alert is up, and asks the delegate after each turn whether to go on.
#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <mutex>
#include <optional>

class QCheckBox;
class QLabel;
class QTextBrowser;
class QVAlert;
class QVAlertButton;
class ZARNWindow;

// What an alert asks its delegate. Every call is optional: the defaults answer nothing (nullopt),
// which the alert treats as a delegate that does not implement the call.
class QVAlertDelegate
{
public:
    virtual ~QVAlertDelegate() = default;
    // After each turn of a run; false ends the run with QVAlert::continueCode.
    virtual std::optional<bool> alertShouldContinueRunning(QVAlert *) { return std::nullopt; }
    // When a button is clicked (code: its tag); false ignores the click.
    virtual std::optional<bool> alertShouldStopWithCode(QVAlert *, qint64) { return std::nullopt; }
    // After the run ended and the window went away.
    virtual void alertDidStopWithCode(QVAlert *, qint64) {}
};

class QVAlert : public QObject
{
    Q_OBJECT
public:
    // The code of a run that goes on; a run that the delegate ends answers it.
    static constexpr qint64 continueCode = -1002;
    static constexpr int pollSleepMilliseconds = 33;

    // Null when the layout cannot be loaded. Null and empty button titles are left out, the tags
    // counting the others; a list with no other title gives one "OK" button.
    static QVAlert *alertWithTitle(const QString &title, const QVariant &statement, const QVariant &message,
                                   const QPixmap &icon, const QStringList &buttonTitles,
                                   QObject *parent = nullptr);
    ~QVAlert() override;

    static QFont statementFont();
    static QFont messageFont();
    // HTML of the text in the statement or message font, for messages with styles of their own.
    static QString attributedStringWithStatement(const QString &text);
    static QString attributedStringWithMessage(const QString &text);

    qint64 runModal() { return runModalWithAlertSoundPath(QVariant()); }
    qint64 runModalWithAlertSoundPath(const QVariant &path);
    qint64 runAsSheetForWindow(ZARNWindow *window) { return runAsSheetForWindow(window, QVariant()); }
    qint64 runAsSheetForWindow(ZARNWindow *window, const QVariant &path);
    // The action of every button: stops the run with the button's tag unless the delegate refuses.
    void button(QVAlertButton *sender);

    void setTitle(const QString &title);
    QString title() const;
    void setStatement(const QString &statement);
    QString statement() const;
    // A plain string gets the message font; rich text (Qt::mightBeRichText) is shown as given.
    void setMessage(const QString &message);
    QString message() const;
    void setIcon(const QPixmap &icon);
    QPixmap icon() const;
    void setButtonTitles(const QStringList &titles);
    void setTitle(const QString &title, qsizetype index);
    QVAlertButton *buttonAtIndex(qsizetype index) const;
    QList<QVAlertButton *> buttons() const { return buttonList; }
    // The tag of a button: its index in title order.
    static qint64 tagOf(const QVAlertButton *button);

    void setDelegate(QVAlertDelegate *delegate) { alertDelegate = delegate; }
    QVAlertDelegate *delegate() const { return alertDelegate; }

    ZARNWindow *window() const;
    QLabel *iconView() const { return iconLabel; }
    QLabel *statementField() const { return statementLabel; }
    QTextBrowser *messageView() const { return messageBrowser; }
    QCheckBox *dontShowThisAgainButton() const { return checkbox; }
    QLabel *dontShowThisAgainButtonLabel() const { return checkboxLabel; }

    void setDontShowThisAgainMessage(const QString &message);
    void showDontShowThisAgainButton();
    void hideDontShowThisAgainButton();
    QString dontShowThisAgainPreferencesIdentifier() const;
    void setDontShowThisAgainPreferencesIdentifier(const QString &identifier);

    void layoutSubviews();

    int defaultWindowWidth() const { return defaultWidth; }

    // The caution sign with the program's icon in its lower-right quarter, at `size`.
    static QPixmap defaultIcon(const QSize &size);

private:
    explicit QVAlert(QObject *parent);
    bool load();
    qint64 runLoop();
    void placeSubviews();
    void playSound(const QVariant &path);

    // Guarded: a sheet's parent window may take it along when it goes first.
    QPointer<ZARNWindow> alertWindow;
    QLabel *iconLabel = nullptr;
    QLabel *statementLabel = nullptr;
    QTextBrowser *messageBrowser = nullptr;
    QVAlertButton *templateButton = nullptr;
    QCheckBox *checkbox = nullptr;
    QLabel *checkboxLabel = nullptr;
    QList<QVAlertButton *> buttonList;
    int defaultWidth = 0;
    int topWindowEdgeToStatementSpacing = 0;
    int statementToMessageSpacing = 0;
    int messageToButtonsSpacing = 0;
    int sideWindowEdgeToButtonSpacing = 0;
    int bottomWindowEdgeToButtonSpacing = 0;
    QVAlertDelegate *alertDelegate = nullptr;
    mutable std::mutex identifierLock;
    QString dontShowIdentifier;
    qint64 stopCode = continueCode;
    bool running = false;
    QPixmap iconImage;
    bool iconGiven = false;
};

// The error window: the icon, a heading and, in the list layout, the collected errors as styled
// text in a scrolling list under the scopes they happened in; "Send to Quorvex..." at the bottom
// left and OK, which Return presses, at the bottom right. One error alone (with no heading of the
// controller's own) has the single layout: its title as the heading and its message and details
// below. The window is built for one showing; QVErrorWindowController shows and closes it.
#pragma once

#include "foundation/diagnostics/QVErrorEntry.h"
#include "widgets/windows/ZARNWindow.h"

#include <QPixmap>
#include <QTextBrowser>

class QLabel;
class QPushButton;
class QTextDocument;
class ZARNChiseledTextView;

// The list: selectable and read-only; its text loads only the program's own images.
class QVErrorListView : public QTextBrowser
{
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

class QVErrorWindow : public ZARNWindow
{
    Q_OBJECT
public:
    // Sizes of the design, in points.
    static constexpr int contentWidth = 475;
    static constexpr int textWidth = 351;
    static constexpr int listWidth = 345;
    static constexpr int listMaximumHeight = 480;
    static constexpr int iconSize = 64;

    // `masterError`: the controller's heading (empty when it has none); `defaultMaster`: the
    // heading of the errors table used then. `icon`: null for the default icon.
    QVErrorWindow(const QVErrorEntryList &entries, const QVariantMap &masterError,
                  const QVariantMap &defaultMaster, const QPixmap &icon);
    ~QVErrorWindow() override;

    // Whether the entries are one error without a heading of the controller's own.
    static bool usesSingleLayout(const QVErrorEntryList &entries, const QVariantMap &masterError);
    bool isSingleLayout() const { return single; }

    QLabel *iconView() const { return iconLabel; }
    ZARNChiseledTextView *titleView() const { return titleText; }
    ZARNChiseledTextView *messageView() const { return messageText; }
    QVErrorListView *listView() const { return list; }
    QPushButton *okButton() const { return ok; }
    QPushButton *sendButton() const { return send; }

    // The list as plain text: the body of the mail report.
    QString listPlainText() const;
    // What the desktop notification says: the heading, and the message (single layout) or the
    // heading's message followed by the list (list layout).
    QString notificationTitle() const;
    QString notificationText() const;

Q_SIGNALS:
    // The window's close box: taken as OK.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildSingle(const QVErrorEntryRef &entry);
    void buildList(const QVariantMap &heading);
    ZARNChiseledTextView *makeTextView(const QString &text, bool heading);
    QPushButton *makeButton(const QString &title);
    void layOut();
    // Places a widget by its origin measured from the content's bottom left, as the design gives it.
    void placeFromBottomLeft(QWidget *widget, qreal x, qreal y) const;

    bool single = false;
    int contentHeight = 0;
    // The list's text, owned by the list (or by the window in the single layout).
    QTextDocument *listDocument = nullptr;
    QString headingMessage;
    QLabel *iconLabel = nullptr;
    ZARNChiseledTextView *titleText = nullptr;
    ZARNChiseledTextView *messageText = nullptr;
    QVErrorListView *list = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *send = nullptr;
};

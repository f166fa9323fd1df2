/*
 * Builds and arranges the widgets that show collected errors. The constructor turns the entries
 * into a document, picks one of two layouts, and creates text views and buttons already at their
 * final size. layOut then adds up those sizes, so it has to run after everything is built. Widgets
 * are positioned from the bottom left and flipped into Qt's coordinates. The text methods read
 * back from the finished views and the document, and closing is passed on as a signal, so that
 * whoever runs the window decides when it goes.
 */
#include "widgets/errors/QVErrorWindow.h"

#include "widgets/drawing/QVOwnResourcesTextDocument.h"
#include "widgets/errors/QVErrorListText.h"
#include "widgets/text/ZARNChiseledTextView.h"
#include "widgets/windows/QVAlert.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal headingFontSize = 13;
// Room between the list's border and its text.
constexpr qreal listMargin = 4;

// Margin and width must be set before the size is read, because the layout wraps to them. The
// height includes the margin above and below, and is rounded up so that a fractional last line is
// not cut. The document keeps the margin and width afterwards.
int fittedHeight(QTextDocument *document, qreal width, qreal margin = 0)
{
    document->setDocumentMargin(margin);
    document->setTextWidth(width);
    return int(std::ceil(document->documentLayout()->documentSize().height()));
}

// The list's object replacement characters are its bullets: nothing a mail program can show.
QString plainTextWithoutBullets(const QTextDocument &document)
{
    QString text = document.toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

} // namespace

QVariant QVErrorListView::loadResource(int type, const QUrl &name)
{
    // Empty data rather than none: with none the document would read a local file itself.
    if (!QVOwnResourcesTextDocument::isOwnResource(name))
        return QVariant(QByteArray());
    return QTextBrowser::loadResource(type, name);
}

QVErrorWindow::QVErrorWindow(const QVErrorEntryList &entries, const QVariantMap &masterError,
                             const QVariantMap &defaultMaster, const QPixmap &icon)
    : ZARNWindow(nullptr, Qt::Dialog)
{
    setObjectName(QStringLiteral("errorWindow"));
    setBackgroundMode(0);
    // Built in the single layout too, where no list shows it, because listPlainText() reads it for
    // the mail report. release() gives up ownership, so the window becomes the parent until
    // buildList hands the document to the list.
    listDocument = QVErrorListText::errorsAsDocument(entries).release();
    listDocument->setParent(this);

    iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("errorWindow_Icon_View"));
    iconLabel->setAccessibleName(tr("Error"));
    iconLabel->resize(iconSize, iconSize);
    iconLabel->setPixmap(
        icon.isNull() ? QVAlert::defaultIcon(QSize(iconSize, iconSize))
                      : icon.scaled(iconSize, iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    // The single layout guarantees exactly one entry, which is what makes first() valid below. An
    // empty entry list takes the other branch and gives an empty list under the heading.
    single = usesSingleLayout(entries, masterError);
    if (single)
        buildSingle(entries.first());
    else
        buildList(masterError.isEmpty() ? defaultMaster : masterError);

    ok = makeButton(tr("OK"));
    ok->setObjectName(QStringLiteral("errorWindow_OK_Button"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    send = makeButton(QCoreApplication::translate("QuorvexKit", "Send to Quorvex..."));
    send->setObjectName(QStringLiteral("errorWindow_Send_Button"));
    // Keeps Send from becoming the default button when it takes the focus, so Return stays with
    // OK.
    send->setAutoDefault(false);
    // Needs the final heights of the text views, the list and both buttons.
    layOut();
    setWindowTitle(titleText->toPlainText());
    setAccessibleName(titleText->toPlainText());
    setCanBecomeKeyWindow(true);
}

QVErrorWindow::~QVErrorWindow() = default;

// The size is tested first, so first() is not reached with an empty list. A lone scope still takes
// the list layout, and so does a lone error when the controller has a heading.
bool QVErrorWindow::usesSingleLayout(const QVErrorEntryList &entries, const QVariantMap &masterError)
{
    return entries.size() == 1 && masterError.isEmpty() && !entries.first()->isScope();
}

ZARNChiseledTextView *QVErrorWindow::makeTextView(const QString &text, bool heading)
{
    auto *view = new ZARNChiseledTextView(this);
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::NoTextInteraction);
    view->setFrameShape(QFrame::NoFrame);
    view->viewport()->setAutoFillBackground(false);
    view->setLineWrapMode(QTextEdit::WidgetWidth);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The font is set before the text is measured; otherwise the height would be that of the
    // ordinary font and the larger bold heading could be cut off.
    if (heading) {
        QFont font = QApplication::font();
        font.setPointSizeF(headingFontSize);
        font.setBold(true);
        view->setFont(font);
        view->document()->setDefaultFont(font);
    }
    // Outside text (a path, a database message) is shown as it is, never read as markup.
    view->setStringValue(text);
    // With no frame, no margin and no scroll bars, the view must be as tall as its wrapped text,
    // since nothing could bring hidden lines into view.
    view->resize(textWidth, fittedHeight(view->document(), textWidth));
    view->setObjectName(heading ? QStringLiteral("errorWindow_Title_View")
                                : QStringLiteral("errorWindow_Message_View"));
    view->setAccessibleName(heading ? tr("Heading") : tr("Message"));
    return view;
}

QPushButton *QVErrorWindow::makeButton(const QString &title)
{
    auto *button = new QPushButton(title, this);
    button->setAccessibleName(title);
    const QSize fitted = button->sizeHint();
    // No layout manager sizes the button, so it gets its size here: a hint of 60 by 24 becomes 72
    // by 24.
    button->resize(fitted.width() + 12, fitted.height());
    return button;
}

// A blank line separates message and details when both exist; details alone stand without it. When
// both are empty messageText stays null, which layOut and notificationText test for.
void QVErrorWindow::buildSingle(const QVErrorEntryRef &entry)
{
    titleText = makeTextView(entry->title(), true);
    QString message = entry->message();
    if (!entry->details().isEmpty()) {
        if (!message.isEmpty())
            message += QStringLiteral("\n\n");
        message += entry->details();
    }
    if (!message.isEmpty())
        messageText = makeTextView(message, false);
}

void QVErrorWindow::buildList(const QVariantMap &heading)
{
    titleText = makeTextView(heading.value(QStringLiteral("title")).toString(), true);
    // Kept apart from the view because notificationText puts it before the list's text. A missing
    // key yields an empty string, and then no message view is made.
    headingMessage = heading.value(QStringLiteral("message")).toString();
    if (!headingMessage.isEmpty())
        messageText = makeTextView(headingMessage, false);

    list = new QVErrorListView(this);
    list->setObjectName(QStringLiteral("errorWindow_List_View"));
    list->setAccessibleName(tr("Errors"));
    // A followed link would make the browser replace the error list with the link's target.
    list->setOpenLinks(false);
    list->setOpenExternalLinks(false);
    list->setReadOnly(true);
    list->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    list->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setFocusPolicy(Qt::ClickFocus);
    // A document asks its parent text view for images, so this sends its requests through
    // QVErrorListView::loadResource. It also ties the document's lifetime to the list.
    listDocument->setParent(list);
    list->setDocument(listDocument);
    // The text keeps the room of a scroller beside it, shown or not, as the design's list does.
    const int scroller = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    const int frame = list->frameWidth();
    // Measuring also leaves listMargin set on the document, which the list then shows. With a 15
    // wide scroller the text wraps at 330. With a frame of 1, a text height of 120 gives a list
    // 122 high, while 600 is capped at 480 and gives 482, and the rest scrolls.
    const int textHeight = fittedHeight(listDocument, listWidth - scroller, listMargin);
    const int height = std::min(textHeight, listMaximumHeight) + 2 * frame;
    list->resize(listWidth + 2 * frame, height);
    // Drops the width used for measuring; the view sets its own when it lays the text out.
    listDocument->setTextWidth(-1);
}

// Qt measures y downwards from the top, so the widget's own height is subtracted too: in a content
// height of 200, a widget 24 high at y 12 gets its top at 164. Both contentHeight and the widget's
// size must be final.
void QVErrorWindow::placeFromBottomLeft(QWidget *widget, qreal x, qreal y) const
{
    widget->move(int(std::lround(x)), int(std::lround(contentHeight - y - widget->height())));
}

void QVErrorWindow::layOut()
{
    const int titleHeight = titleText->height();
    const int messageHeight = messageText ? messageText->height() : 0;
    const int okHeight = ok->height();
    // Without a message the icon sets the height: the 90 covers its 20 of space above and its 64,
    // with 6 to spare over the button.
    if (single) {
        contentHeight =
            messageText ? titleHeight + 20 + 8 + messageHeight + 6 + okHeight + 12 : okHeight + 90 + 12;
    } else if (messageText) {
        contentHeight = titleHeight + 20 + 8 + messageHeight + 8 + list->height() + 6 + okHeight + 12;
    } else {
        // A title of 16, a list of 122 and a button of 24 give 212. The list then starts at y 42,
        // which is 6 above the button's top edge at 36.
        contentHeight = titleHeight + 20 + 12 + list->height() + 6 + okHeight + 12;
    }
    setFixedSize(contentWidth, contentHeight);

    placeFromBottomLeft(iconLabel, 24, contentHeight - 20 - iconSize);
    const qreal titleY = contentHeight - 20 - titleHeight;
    placeFromBottomLeft(titleText, 100, titleY);
    qreal lowestY = titleY;
    if (messageText) {
        lowestY = titleY - messageHeight - 8;
        placeFromBottomLeft(messageText, 100, lowestY);
    }
    if (list)
        placeFromBottomLeft(list, 106, lowestY - list->height() - 12);
    // The right edge of OK lies at 451 in the single layout and at 457 in the list layout.
    placeFromBottomLeft(ok, contentWidth - 24 - ok->width() + (single ? 0 : 6), 12);
    placeFromBottomLeft(send, 100, 12);
}

QString QVErrorWindow::listPlainText() const
{
    return plainTextWithoutBullets(*listDocument);
}

QString QVErrorWindow::notificationTitle() const
{
    return titleText->toPlainText();
}

QString QVErrorWindow::notificationText() const
{
    if (single)
        return messageText ? messageText->toPlainText() : QString();
    return headingMessage + listPlainText();
}

// The event is refused so that Qt does not close the window by itself. The controller answers the
// signal as it does OK: it ends the modal session, after which the window is hidden and deleted.
void QVErrorWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    Q_EMIT closeRequested();
}

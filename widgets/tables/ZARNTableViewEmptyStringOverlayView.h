// The layer a kit view lays over its viewport while it has no rows, showing the view's empty text:
// the styled text as it is, or the plain text centred in grey bold 15 points, wrapped at the
// overlay's width less 20, centred in the overlay, and only when it fits the overlay's height (a
// taller text is not drawn at all, rather than cut). Drawn without antialiasing; clicks pass
// through to the view.
#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;
class ZARNEmptyStringSource;

class ZARNTableViewEmptyStringOverlayView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double sideMargin = 10;
    static constexpr int emptyStringPointSize = 15;

    ZARNTableViewEmptyStringOverlayView(QWidget *viewport, const ZARNEmptyStringSource *tableView);

    const ZARNEmptyStringSource *tableView() const { return source; }
    void setTableView(const ZARNEmptyStringSource *tableView);

    // The styled text that shows `emptyAttributedString`, or else `emptyString` in the grey bold
    // centred style; null when both are null.
    static QString attributedEmptyString(const QString &emptyString, const QString &emptyAttributedString);
    // Where that text goes in `bounds`: (10, 0, width less 20, its height) centred in them; nothing
    // when it is taller than the bounds or there is no text.
    static std::optional<QRectF> emptyTextRect(const QString &attributedText, const QRectF &bounds);
    // Draws the text as the overlay does, into `bounds` of `painter`.
    static void drawEmptyString(QPainter &painter, const QString &attributedText, const QRectF &bounds);

    // Where this overlay draws its text now; nothing while the view has rows or no text fits.
    std::optional<QRectF> drawnTextRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString currentText() const;

    const ZARNEmptyStringSource *source;
};

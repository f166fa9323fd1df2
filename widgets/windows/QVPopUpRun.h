// A small frameless pop-up that runs modally at a screen point, as the exchange helper and the
// custom-repeat panels do: it hangs below and to the right of the point, moved up and left only as
// far as keeps it inside the screen's available area. A click in any other window is swallowed (it
// never reaches that window) and ends the run with 0, as does leaving the program; Return presses
// the pop-up's OK button.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

class QAbstractButton;
class QEventLoop;
class QWidget;

class QVPopUpRun : public QObject
{
    Q_OBJECT
public:
    // The top-left corner of a pop-up of `size` hung from `point` within `available`.
    static QPoint originForPoint(QPoint point, QSize size, const QRect &available);

    // The pop-up is the caller's; it becomes a frameless top-level window.
    explicit QVPopUpRun(QWidget *popUp, QAbstractButton *returnButton = nullptr);
    ~QVPopUpRun() override;

    // Shows the pop-up at the point until stop(): the code given to stop, 0 when the user clicked
    // elsewhere or left the program, and 0 at once, showing nothing, when the point is on no screen.
    int runAtPoint(QPoint point);
    void stop(int code);
    bool isRunning() const { return loop != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool belongsToPopUp(const QObject *object) const;

    QPointer<QWidget> popUp;
    QPointer<QAbstractButton> returnButton;
    QEventLoop *loop = nullptr;
};

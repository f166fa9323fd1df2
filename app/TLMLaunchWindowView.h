// The launch window's content: the background in three bands, the recent-documents strip on the
// right in white 0.85, a white wash while the window is not active, the large faint icon and the
// logo. The rounded frameless shape and the shadow window of other desktops are left to the window
// manager, which frames and shadows the window itself.
#pragma once

#include <QWidget>

class TLMLaunchWindowView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int recentDocumentsStripWidth = 296;

    explicit TLMLaunchWindowView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
};

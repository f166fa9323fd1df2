// A split view whose divider thickness is a field of its own, 7 points unless set.
#pragma once

#include <QSplitter>

class QVSplitView : public QSplitter
{
    Q_OBJECT
public:
    explicit QVSplitView(QWidget *parent = nullptr);
    explicit QVSplitView(Qt::Orientation orientation, QWidget *parent = nullptr);

    double dividerThickness() const { return QVDividerThickness; }
    // The divider is drawn and hit-tested this thick (in whole points).
    void setDividerThickness(double thickness);

private:
    double QVDividerThickness = 7.0;
};

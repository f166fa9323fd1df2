// The sideways scroll view of the text import's data layout: it holds the strip of field-kind
// pop-ups with the preview table below them, as wide as all the table's columns, so that scrolling
// sideways moves each pop-up with its column. The table scrolls its rows itself; a wheel or touch
// pad movement with a sideways part over the table comes here instead.
#pragma once

#include <QScrollArea>

class QAbstractScrollArea;

class TLMTextImportTableViewScrollView : public QScrollArea
{
    Q_OBJECT
public:
    explicit TLMTextImportTableViewScrollView(QWidget *parent = nullptr);

    // The table whose sideways wheel movements scroll this view.
    void passSidewaysScrollingOf(QAbstractScrollArea *table);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractScrollArea *m_table = nullptr;
};

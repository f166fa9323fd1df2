// The print panel's preview: the one page in view, drawn through the print operation as it will be
// printed, on white paper scaled to the widget. Other pages are drawn only when shown.
#pragma once

#include <QWidget>

class ZARNPrintOperation;

class ZARNPrintPreview : public QWidget
{
    Q_OBJECT

public:
    explicit ZARNPrintPreview(ZARNPrintOperation *operation, QWidget *parent = nullptr);
    // Paginates again and redraws, keeping the page in view when it still exists.
    void paginate();
    int page() const { return m_page; }
    int firstPage() const { return m_firstPage; }
    int lastPage() const { return m_lastPage; }
    void setPage(int page);
    // How many pages this preview has drawn, for tests of what opening the panel costs.
    int drawnPageCount() const { return m_drawnPageCount; }

Q_SIGNALS:
    void pageChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ZARNPrintOperation *m_operation;
    int m_page = 0;
    int m_firstPage = 0;
    int m_lastPage = -1;
    int m_drawnPageCount = 0;
};

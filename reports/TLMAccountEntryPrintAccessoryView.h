// The register's own options in the print panel: the layout, the print font's size (layout 1
// alone), the shortest date format, split line items and the two kinds of grid lines. Each change
// goes at once to the print view and the preview, and into the print's settings under the
// application's keys; the options start from the preferences.
#pragma once

#include "widgets/printing/ZARNPrintPanelAccessory.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <memory>

class TLMAccountEntryPrintView;
class ZARNPrintOperation;
namespace Ui {
class EntryPrint;
}

class TLMAccountEntryPrintAccessoryView : public ZARNPrintPanelAccessory
{
    Q_OBJECT

public:
    // The print settings' keys: the application's identifier, then the value's suffix.
    static QString printSettingsKey(const char *suffix);

    explicit TLMAccountEntryPrintAccessoryView(QObject *parent = nullptr);
    ~TLMAccountEntryPrintAccessoryView() override;

    // The view printed, which must be given before the controls are loaded; and the operation
    // whose settings hold the values.
    void setPrintView(TLMAccountEntryPrintView *view) { m_printView = view; }
    TLMAccountEntryPrintView *printView() const { return m_printView; }
    void setPrintOperation(ZARNPrintOperation *operation) { m_operation = operation; }

    QWidget *view() override;
    QList<QPair<QString, QString>> localizedSummaryItems() const override { return {}; }
    bool commitEditing() override;

    // The values are the print view's.
    int layoutMode() const;
    int fontSize() const;
    bool useShortestDateFormat() const;
    bool printSplitLineItems() const;
    bool printHorizontalGridLines() const;
    bool printVerticalGridLines() const;
    void setLayoutMode(int mode);
    void setFontSize(int size);
    void setUseShortestDateFormat(bool use);
    void setPrintSplitLineItems(bool print);
    void setPrintHorizontalGridLines(bool print);
    void setPrintVerticalGridLines(bool print);
    bool updatePreview() const { return true; }
    void setUpdatePreview(bool update);

    // The font size box is on for layout 1 alone.
    void syncInterface();
    // Stores the six values as the preferences, after a completed print.
    void storePreferences() const;

private:
    void awakeFromNib();
    void storeSetting(const char *suffix, const QVariant &value);
    void layoutMatrixClicked(int tag);
    void layoutFontSizeBoxChanged();

    std::unique_ptr<Ui::EntryPrint> ui;
    // Owned until the panel that shows it deletes it with itself.
    QPointer<QWidget> m_view;
    TLMAccountEntryPrintView *m_printView = nullptr;
    ZARNPrintOperation *m_operation = nullptr;
    QVariantMap m_settings;
};

// The launch window's table of recent documents: one column "document" whose rows are three lines,
// the document's name, its folder and when it was last opened, beside the document icon.
#pragma once

#include "app/TLMRecentDocuments.h"
#include "platform/QVNotificationCenter.h"

#include <QAbstractListModel>

#include <optional>

struct TLMRecentDocumentLines
{
    QString name;
    QString folder;
    QString lastOpened;
};

// The three lines of a row: the name without the package extension while the document exists,
// else the last path component; the folder with "~" for the home folder and no leading
// "/Volumes/"; "Last Opened:  " and the short date, or "--" without a date.
TLMRecentDocumentLines TLMRecentDocumentLinesFor(const QString &path, std::optional<double> lastOpened);

class TLMRecentDocumentsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { nameRole = Qt::UserRole + 1, folderRole, lastOpenedRole };

    // The rows follow the list, and the region settings (TLMLanguageAndRegionSettingsDidChangeNotification).
    explicit TLMRecentDocumentsModel(TLMRecentDocuments &documents, QObject *parent = nullptr);
    ~TLMRecentDocumentsModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // Display and tool tip: the three lines; decoration: the document icon.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    TLMRecentDocuments &documents;
    QVNotificationCenter::Token localeObservation = 0;
};

/*
 * Presents the recent documents as a list model and builds the text of a row each time a view asks
 * for it. No text is kept here, so a plain reset is enough to show a moved document or a new date
 * format. Such a reset follows from the list's change signal or from a change of the region
 * settings. The list is held by reference and has to outlive the model.
 */
#include "app/TLMRecentDocumentsModel.h"

#include "app/TLMDocumentArtwork.h"
#include "app/ZARNController.h"
#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMSharedDateFormatters.h"
#include "foundation/text/QVComboBoxCellAdditions.h"
#include "widgets/tables/ZARNTableColumn.h"

#include <QFileInfo>
#include <QIcon>

TLMRecentDocumentLines TLMRecentDocumentLinesFor(const QString &path, std::optional<double> lastOpened)
{
    // Only the last extension goes: an existing "My.Money.tlaccounts" shows as "My.Money", while
    // one that is gone keeps its full file name.
    const QFileInfo file(path);
    TLMRecentDocumentLines lines;
    // What the file manager shows: a package without its extension.
    lines.name = file.exists() && file.suffix().compare(QLatin1String("tlaccounts"), Qt::CaseInsensitive) == 0
                     ? file.completeBaseName()
                     : file.fileName();
    lines.folder = QVComboBoxCellAdditions::stringByAbbreviatingAnyHomeDirectoryWithTildeInPath(file.path());
    const QString volumes = QStringLiteral("/Volumes/");
    // "/Volumes/Disk/Money" becomes "Disk/Money". The folder "/Volumes" itself has no trailing
    // slash and stays as it is.
    if (lines.folder.startsWith(volumes))
        lines.folder.remove(0, volumes.size());
    const QString date =
        lastOpened ? QVNSDateAdditions::descriptionWithFormat(
                         QVDateWithTimeIntervalSinceReferenceDate(*lastOpened), QVShortDateFormatString())
                   : QStringLiteral("--");
    lines.lastOpened = QStringLiteral("Last Opened:  ") + date;
    return lines;
}

TLMRecentDocumentsModel::TLMRecentDocumentsModel(TLMRecentDocuments &recentDocuments, QObject *parent)
    : QAbstractListModel(parent), documents(recentDocuments)
{
    // The signal does not say which row changed, so the whole model is reset.
    connect(&documents, &TLMRecentDocuments::recentDocumentsDidChange, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // The dates follow the region settings.
    localeObservation = QVNotificationCenter::defaultCenter().addObserver(
        TLMLanguageAndRegionSettingsDidChangeNotification, nullptr, [this](const QVNotification &) {
            beginResetModel();
            endResetModel();
        });
}

TLMRecentDocumentsModel::~TLMRecentDocumentsModel()
{
    // The handler captures this model, so it has to go first. The signal connection needs no such
    // step, as Qt ends it together with its context object.
    QVNotificationCenter::defaultCenter().removeObserver(localeObservation);
}

int TLMRecentDocumentsModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent has to answer zero.
    return parent.isValid() ? 0 : documents.count();
}

QVariant TLMRecentDocumentsModel::data(const QModelIndex &index, int role) const
{
    // The list may have become shorter since the view obtained this index.
    if (!index.isValid() || index.row() >= documents.count())
        return {};
    // Answered before the row is read, as the icon is the same for each document and needs neither
    // the record's lock nor a look at the file.
    if (role == Qt::DecorationRole)
        return QIcon(TLMDocumentIconPixmap(48));
    // Each text role reads the row and formats all three lines again, including a check whether
    // the file exists.
    const TLMRecentDocuments::Row row = documents.rowAt(index.row());
    const TLMRecentDocumentLines lines = TLMRecentDocumentLinesFor(row.path, row.lastOpened);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return lines.name + QLatin1Char('\n') + lines.folder + QLatin1Char('\n') + lines.lastOpened;
    case nameRole:
        return lines.name;
    case folderRole:
        return lines.folder;
    case lastOpenedRole:
        return lines.lastOpened;
    default:
        return {};
    }
}

QVariant TLMRecentDocumentsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section != 0)
        return {};
    // The identifier is a fixed key for the column, so unlike the title it is not translated.
    if (role == ZARNTableColumn::identifierRole)
        return QStringLiteral("document");
    if (role == Qt::DisplayRole)
        return tr("Recent Documents");
    return {};
}

Qt::ItemFlags TLMRecentDocumentsModel::flags(const QModelIndex &index) const
{
    // No further flags are given, so rows can be selected but not edited or dragged.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// The payload of rows dragged inside one window (accounts, smart folders and folders of the
// accounts list; categories of the category editor): for each row, in the order of the dragged
// rows, its kind and its encoded identifier, never where it lives in memory. The drop looks each
// row up again, so a row that has gone since the drag began is simply not found. A payload that is
// missing, too large or not of this form reads as nothing.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QList>
#include <QString>

#include <optional>

class QMimeData;
class QVUIIDCreatorsController;

namespace TLMDraggedRowsPayload {

// More rows than any list of the program holds.
constexpr qsizetype maximumRows = 1000000;

// The kinds of rows.
inline const QString accountKind = QStringLiteral("account");
inline const QString smartFolderKind = QStringLiteral("smartFolder");
inline const QString folderKind = QStringLiteral("folder");
inline const QString categoryKind = QStringLiteral("category");

struct Row
{
    QString kind;
    QVEncodedUIID idee;
};

// Sets `type` of the pasteboard to the rows: a binary property list, an array of dictionaries
// holding "kind" (text) and "idee" (20 bytes).
void write(QMimeData &pasteboard, const QString &type, const QList<Row> &rows);
// The rows of `type`; nothing when the pasteboard lacks it or it is not of the form above.
std::optional<QList<Row>> read(const QMimeData &pasteboard, const QString &type);

// The rows of one kind for those identifiers, encoded through the document's creators.
QList<Row> rowsWithIdees(const QList<QVUIID> &idees, const QString &kind,
                         const QVUIIDCreatorsController &creators);
// The identifiers of the rows of `kind`, in order; rows of another kind, or whose creator the
// document does not know, are left out.
QList<QVUIID> ideesOfKind(const QList<Row> &rows, const QString &kind,
                          const QVUIIDCreatorsController &creators);

} // namespace TLMDraggedRowsPayload

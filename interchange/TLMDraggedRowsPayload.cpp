/*
 * Carries rows through a drag as a property list and checks them strictly on the way back. A drag
 * goes from rowsWithIdees to write, a drop from read to ideesOfKind. Both ends convert identifiers
 * through the creators controller, while write and read handle only the encoded form and share the
 * two dictionary keys.
 */
#include "interchange/TLMDraggedRowsPayload.h"

#include "platform/QVPropertyList.h"
#include "sqlite/QVUIIDCreatorsController.h"

#include <QMimeData>
#include <QVariantMap>

namespace TLMDraggedRowsPayload {

namespace {

const QString kindKey = QStringLiteral("kind");
const QString ideeKey = QStringLiteral("idee");
constexpr qsizetype encodedIdeeBytes = 20;
// Each row takes a few dozen bytes; a payload far past that is no drag of ours.
constexpr qsizetype maximumBytes = maximumRows * 128;

} // namespace

void write(QMimeData &pasteboard, const QString &type, const QList<Row> &rows)
{
    QVariantList list;
    list.reserve(rows.size());
    for (const Row &row : rows)
        list.append(
            QVariantMap{{kindKey, row.kind}, {ideeKey, QVUIIDAdditions::dataWithEncodedUIID(row.idee)}});
    pasteboard.setData(type, QVPropertyListBinaryData(list));
}

std::optional<QList<Row>> read(const QMimeData &pasteboard, const QString &type)
{
    if (!pasteboard.hasFormat(type))
        return std::nullopt;
    const QByteArray bytes = pasteboard.data(type);
    // Checked before parsing, so an oversized payload costs no decoding. The limit is 1000000 *
    // 128 = 128000000 bytes; write doesn't check it.
    if (bytes.size() > maximumBytes)
        return std::nullopt;
    const QVariant value = QVPropertyListFromData(bytes);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = value.toList();
    if (list.size() > maximumRows)
        return std::nullopt;
    QList<Row> rows;
    rows.reserve(list.size());
    for (const QVariant &item : list) {
        if (item.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        const QVariantMap row = item.toMap();
        const QVariant kind = row.value(kindKey);
        const QVariant idee = row.value(ideeKey);
        // A missing key yields an invalid variant, which fails the type test here. One malformed
        // row rejects the whole payload, so a drop never works on part of a drag.
        if (kind.typeId() != QMetaType::QString || idee.typeId() != QMetaType::QByteArray ||
            idee.toByteArray().size() != encodedIdeeBytes)
            return std::nullopt;
        rows.append({kind.toString(), QVUIIDAdditions::asEncodedUIID(idee.toByteArray())});
    }
    // An empty list in the payload comes back as an empty list, which differs from nullopt.
    return rows;
}

QList<Row> rowsWithIdees(const QList<QVUIID> &idees, const QString &kind,
                         const QVUIIDCreatorsController &creators)
{
    QList<Row> rows;
    rows.reserve(idees.size());
    for (const QVUIID &idee : idees)
        rows.append({kind, creators.UIIDToEncodedUIID(idee)});
    return rows;
}

QList<QVUIID> ideesOfKind(const QList<Row> &rows, const QString &kind,
                          const QVUIIDCreatorsController &creators)
{
    QList<QVUIID> idees;
    for (const Row &row : rows) {
        if (row.kind != kind)
            continue;
        // An identifier that can't be resolved comes back null and is skipped, so positions in the
        // result needn't match those in the rows.
        const QVUIID idee = creators.encodedUIIDToUIID(row.idee);
        if (!QVUIIDIsNull(idee))
            idees.append(idee);
    }
    return idees;
}

} // namespace TLMDraggedRowsPayload

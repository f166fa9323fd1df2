// One collected failure or one scope of the error controller. An entry with a child list is a
// scope; one without is an actual error. Entries are shared: a scope sits in the collected tree
// and on the controller's stack of open scopes at once, and lists of entries are handed between
// threads' controllers.
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QVErrorEntry;
using QVErrorEntryRef = std::shared_ptr<QVErrorEntry>;
using QVErrorEntryList = QList<QVErrorEntryRef>;

class QVErrorEntry
{
public:
    // Keys: "name", "title", "message", "details", "log", "icon", "titles", "messages",
    // "invisibleErrorScope", and whatever further keys the errors table gives a description.
    QVariantMap values;
    // Present for scopes only: the children, errors newest first, scopes in the order opened.
    std::optional<QVErrorEntryList> errors;

    static QVErrorEntryRef make(const QVariantMap &values) { return std::make_shared<QVErrorEntry>(values); }
    explicit QVErrorEntry(const QVariantMap &values = {}) : values(values) {}

    bool isScope() const { return errors.has_value(); }
    bool isInvisibleScope() const { return values.contains(QStringLiteral("invisibleErrorScope")); }
    QString name() const { return values.value(QStringLiteral("name")).toString(); }
    QString title() const { return values.value(QStringLiteral("title")).toString(); }
    QString message() const { return values.value(QStringLiteral("message")).toString(); }
    QString details() const { return values.value(QStringLiteral("details")).toString(); }
    bool log() const { return values.value(QStringLiteral("log")).toBool(); }
};

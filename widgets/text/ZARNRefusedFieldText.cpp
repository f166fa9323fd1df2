#include "widgets/text/ZARNRefusedFieldText.h"

#include "foundation/diagnostics/QVPrompter.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPalette>

namespace {

constexpr const char *refusalProperty = "refusedInput";
constexpr const char *toolTipBeforeProperty = "toolTipBeforeRefusal";

} // namespace

void ZARNClearFieldRefusal(QLineEdit *field)
{
    if (!field->property(refusalProperty).isValid())
        return;
    field->setToolTip(field->property(toolTipBeforeProperty).toString());
    field->setProperty(refusalProperty, QVariant());
    field->setProperty(toolTipBeforeProperty, QVariant());
    field->setPalette(QPalette());
}

void ZARNRefuseFieldText(QLineEdit *field, const QString &why)
{
    if (!field->property(refusalProperty).isValid()) {
        field->setProperty(toolTipBeforeProperty, field->toolTip());
        // Typing in the field again takes the mark off.
        QObject::connect(
            field, &QLineEdit::textEdited, field, [field] { ZARNClearFieldRefusal(field); },
            Qt::SingleShotConnection);
    }
    field->setProperty(refusalProperty, why);
    field->setToolTip(why);
    QPalette tinted = field->palette();
    tinted.setColor(QPalette::Base, QColor(255, 226, 226));
    field->setPalette(tinted);
    const QString name = field->accessibleName().isEmpty() ? field->objectName() : field->accessibleName();
    QVShowOKAlert(QCoreApplication::translate("Tallomir", "Unable to store the %1.").arg(name), why);
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

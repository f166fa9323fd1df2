// The account's fields and the defaults a new account starts with.
#include "model/accounts/TLMAccount.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/numbers/QVNumeric.h"
#include "foundation/text/QVComboBoxCellAdditions.h"
#include "model/currencies/TLMCurrency.h"

#include <QFile>
#include <QLocale>

namespace {

QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QByteArray resourceBytes(const QString &path)
{
    // A file that cannot be opened gives empty bytes, which the account treats as no icon.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::shared_ptr<TLMCurrency> defaultCurrency()
{
    // Each call makes a new object, so changing one account's default currency does not affect
    // another's.
    auto currency = std::make_shared<TLMCurrency>();
    currency->setCode(QStringLiteral("USD"));
    currency->setDescription(QStringLiteral("US Dollar"));
    currency->setSymbol(QStringLiteral("$"));
    currency->setSymbolPrecedesAmounts(true);
    currency->setThousandsSeparator(QStringLiteral(","));
    currency->setDecimalSeparator(QStringLiteral("."));
    currency->setLastUpdate(QVNSDateAdditions::dateNumber(QVCurrentDate()));
    return currency;
}

} // namespace

TLMAccount::TLMAccount()
    : m_idee(QVUIIDNull()), m_icon(defaultIcon()), m_highResolutionIcon(defaultHighResolutionIcon()),
      m_currency(defaultCurrency()), m_password(passwordDigest(QString())),
      m_textImportDataLayout(defaultTextImportDataLayout()), m_lastFromAccount(QVUIIDNull()),
      m_lastToAccount(QVUIIDNull()), m_modifiedDate(QVTimeIntervalSinceReferenceDate())
{
    // The day is read once for all these fields, so they agree even if midnight passes during
    // construction.
    const int32_t today = QVNSDateAdditions::dateNumber(QVCurrentDate());
    m_entryDateFilterStartDate = m_entryDateFilterEndDate = today;
    m_reconcileDateFilterStartDate = m_reconcileDateFilterEndDate = today;
    m_lastEntryDate = today;
    // The import separators start from the default locale: a German one gives "," for decimals and
    // "." for thousands.
    const QLocale locale;
    m_QIFImportDecimalSeparator = m_textImportDecimalSeparator = locale.decimalPoint();
    m_QIFImportThousandsSeparator = m_textImportThousandsSeparator = locale.groupSeparator();
}

QString TLMAccount::description() const
{
    // Both values go into one arg() call, so a name that itself contains "%1" is not substituted
    // again. The address is printed in decimal.
    return QStringLiteral("<TLMAccount: %1, name: %2>").arg(QString::number(quintptr(this)), m_name);
}

QByteArray TLMAccount::defaultIcon()
{
    // Read on the first call and kept for the rest of the run, including an empty result when the
    // read failed.
    static const QByteArray png = resourceBytes(QStringLiteral(":/accounticon_default.png"));
    return png;
}

QByteArray TLMAccount::defaultHighResolutionIcon()
{
    static const QByteArray png = resourceBytes(QStringLiteral(":/accounticon_default_128.png"));
    return png;
}

QByteArray TLMAccount::passwordDigest(const QString &password)
{
    // Null and empty passwords give the same digest, the one that stands for no password.
    return QVComboBoxCellAdditions::SHA1(nonNull(password));
}

QList<int> TLMAccount::defaultTextImportDataLayout()
{
    return {0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
}

void TLMAccount::setName(const QString &name)
{
    m_name = nonNull(name);
}

void TLMAccount::setStartingBalance(double balance)
{
    // Rounding on the way in means that 12.346 is held as 12.35.
    m_startingBalance = QVRoundToCents(balance);
}

void TLMAccount::setCurrency(const std::shared_ptr<TLMCurrency> &currency)
{
    // Keeps currency() from ever being null. A given currency is shared with the caller, not
    // copied, so later changes to that object show in the account.
    m_currency = currency ? currency : defaultCurrency();
}

void TLMAccount::setPassword(const QByteArray &digest)
{
    // Expects a digest made by passwordDigest, not the password's text; nothing is hashed here
    // except the empty text that replaces a null digest.
    m_password = digest.isNull() ? passwordDigest(QString()) : digest;
}

void TLMAccount::setEntryFilterData(const QString &data)
{
    m_entryFilterData = nonNull(data);
}

void TLMAccount::setReconcileFilterData(const QString &data)
{
    m_reconcileFilterData = nonNull(data);
}

void TLMAccount::setTextImportDataLayout(const QList<int> &layout)
{
    m_textImportDataLayout = layout.isEmpty() ? defaultTextImportDataLayout() : layout;
}

void TLMAccount::setReconciledBalance(double balance)
{
    m_reconciledBalance = QVRoundToCents(balance);
}

void TLMAccount::setCheckPrintingTemplateID(const QString &identifier)
{
    m_checkPrintingTemplateID = nonNull(identifier);
}

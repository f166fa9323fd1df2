// From the tree's statements to import records: which element feeds which entry field under the
// five target options, OFX's own amounts and dates, loan payment splits, and the digest by which a
// later import finds the same transaction.
#include "interchange/ofx/TLMOFXImport.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/numbers/QVNumeric.h"
#include "foundation/text/TLMLocalized.h"

#include <QCryptographicHash>
#include <QDate>

#include <climits>

// Turns the parsed OFX tree into nested variant maps: accounts that hold entries, and entries that
// may hold splits. Control runs from parse() to accounts(), which hands each message set to a
// wrapper that supplies a StatementKind, a table of element names; one shared pair of methods then
// walks responses and statements by that table. Bank, card and loan transactions share readers for
// their first and last fields, while reinvestments have a reader of their own. Values are written
// to an entry in a fixed order, so when two source elements are sent to the same key, the later
// one wins. The tree is only read, never changed.
struct TLMOFXImport::StatementKind
{
    // Decides which method reads a child of the transaction list. Investment does not consult
    // `transaction`, because its lists mix several element names that the reader tells apart
    // itself.
    enum class Reader { Bank, Investment, Loan };
    // The names start at different levels: `response` is matched among the children of the message
    // set and `statement` among those of the response. `accountID`, `fallback` and
    // `transactionList` are slash-separated paths from the statement, and `transaction` is matched
    // among the children of the list.
    QString response, statement, accountID, fallback, transactionList, transaction;
    Reader reader;
};

namespace {

using Kind = QVXMLTreeNode::Kind;

// QVXMLTreeChildAtPath's walk, without making a text of each name of the path: it runs several
// times for every transaction.
const QVXMLTreeNode *childAt(const QVXMLTreeNode *node, QStringView path)
{
    // Each round cuts one name off the path and steps down to the first element child so named;
    // later siblings of the same name are not looked at. A missing step makes node null and ends
    // the loop, so callers may chain calls without testing in between. An empty path gives back
    // the starting node. The result points into the tree and lives no longer than it does.
    while (node && !path.isEmpty()) {
        const qsizetype slash = path.indexOf(u'/');
        const QStringView name = slash < 0 ? path : path.left(slash);
        path = slash < 0 ? QStringView() : path.mid(slash + 1);
        const QVXMLTreeNode *found = nullptr;
        for (const QVXMLTreeNode &child : node->children) {
            if (child.kind == Kind::Element && child.string == name) {
                found = &child;
                break;
            }
        }
        node = found;
    }
    return node;
}

// The string of an element's single text child; null otherwise.
QString textOf(const QVXMLTreeNode *node)
{
    // An empty element has no children and so reads as null, the same as a missing one. A value
    // with an entity in it, such as "A&amp;B", is held as text, reference and text, three
    // children, and also gives null; the free-text fields go through parseValueNode instead.
    if (!node || node->children.size() != 1 || node->children.front().kind != Kind::Text)
        return {};
    return node->children.front().string;
}

QString textAt(const QVXMLTreeNode *node, QStringView path)
{
    return textOf(childAt(node, path));
}

// The leading integer, as a 32-bit number (0 when there is none; clamped when too large).
int32_t leadingInteger(QStringView text)
{
    // Text after the digits is ignored and text before them is not skipped: "1024A" gives 1024,
    // "A1024" gives 0.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Clamping on every digit keeps the 64-bit value from overflowing however long the text
        // is. The limit is one above INT_MAX so that "-2147483648" still reaches INT_MIN exactly,
        // while "99999999999" ends as 2147483647.
        if (value > int64_t(INT_MAX) + 1)
            value = int64_t(INT_MAX) + 1;
    }
    if (negative)
        return int32_t(std::max<int64_t>(-value, INT_MIN));
    return int32_t(std::min<int64_t>(value, INT_MAX));
}

// The longest prefix that reads as a decimal number; 0 when none does.
double leadingDecimal(QStringView text)
{
    qsizetype end = 0;
    if (end < text.size() && text[end] == u'-')
        ++end;
    qsizetype digits = 0;
    while (end < text.size() && text[end].isDigit()) {
        ++end;
        ++digits;
    }
    // The point is taken when a digit stands on at least one side of it, so ".5" reads as 0.5 and
    // a lone "." stays outside the prefix and gives 0. A second point ends the number.
    if (end < text.size() && text[end] == u'.') {
        qsizetype fraction = end + 1;
        while (fraction < text.size() && text[fraction].isDigit())
            ++fraction;
        if (fraction > end + 1 || digits > 0) {
            digits += fraction - end - 1;
            end = fraction;
        }
    }
    if (digits == 0)
        return 0;
    bool ok = false;
    const double value = text.left(end).toDouble(&ok); // the C locale's reading, whatever the user's
    return ok ? value : 0;
}

} // namespace

// The type list is derived from the finished accounts, so it holds just the types that were really
// placed in entries.
QVariantMap TLMOFXImport::parse()
{
    const QVariantList found = accounts();
    return {{TLMImportAccountsKey, found}, {TLMImportTypesKey, entryTypesInAccounts(found)}};
}

// Message sets are taken in document order, and those with other names are passed over. A missing
// tree or root element gives an empty list, not an error.
QVariantList TLMOFXImport::accounts() const
{
    QVariantList records;
    const QVXMLTreeNode *root = childAt(m_tree.get(), QStringLiteral("OFX"));
    // Names in the tree keep their namespace prefix, so a prefixed root does not match the plain
    // name and needs a lookup of its own.
    if (!root)
        root = childAt(m_tree.get(), QStringLiteral("ns2:OFX"));
    if (!root)
        return records;
    for (const QVXMLTreeNode &set : root->children) {
        if (set.kind != Kind::Element)
            continue;
        if (set.string == u"BANKMSGSRSV1" || set.string == u"BANKMSGSRSV2")
            records += bankStatementAggregateToAccounts(&set);
        else if (set.string == u"CREDITCARDMSGSRSV1")
            records += creditCardStatementAggregateToAccounts(&set);
        else if (set.string == u"INVSTMTMSGSRSV1")
            records += investmentStatementAggregateToAccounts(&set);
        else if (set.string == u"LOANMSGSRSV1")
            records += loanStatementAggregateToAccounts(&set);
    }
    return records;
}

QVariantList TLMOFXImport::bankStatementAggregateToAccounts(const QVXMLTreeNode *messageSet) const
{
    static const StatementKind kind{QStringLiteral("STMTTRNRS"),
                                    QStringLiteral("STMTRS"),
                                    QStringLiteral("BANKACCTFROM/ACCTID"),
                                    QStringLiteral("BANKACCTFROM/ACCTTYPE"),
                                    QStringLiteral("BANKTRANLIST"),
                                    QStringLiteral("STMTTRN"),
                                    StatementKind::Reader::Bank};
    return statementsToAccounts(messageSet, kind);
}

// Card statements differ from bank statements in their wrappers and account element, but their
// list and transactions have the same names, so the bank reader serves both.
QVariantList TLMOFXImport::creditCardStatementAggregateToAccounts(const QVXMLTreeNode *messageSet) const
{
    static const StatementKind kind{
        QStringLiteral("CCSTMTTRNRS"),       QStringLiteral("CCSTMTRS"),
        QStringLiteral("CCACCTFROM/ACCTID"), QStringLiteral("CCACCTFROM/ACCTTYPE"),
        QStringLiteral("BANKTRANLIST"),      QStringLiteral("STMTTRN"),
        StatementKind::Reader::Bank};
    return statementsToAccounts(messageSet, kind);
}

// The broker's identifier stands in as the account's name when the statement gives no account
// number.
QVariantList TLMOFXImport::investmentStatementAggregateToAccounts(const QVXMLTreeNode *messageSet) const
{
    static const StatementKind kind{
        QStringLiteral("INVSTMTTRNRS"),       QStringLiteral("INVSTMTRS"),
        QStringLiteral("INVACCTFROM/ACCTID"), QStringLiteral("INVACCTFROM/BROKERID"),
        QStringLiteral("INVTRANLIST"),        QString(),
        StatementKind::Reader::Investment};
    return statementsToAccounts(messageSet, kind);
}

QVariantList TLMOFXImport::loanStatementAggregateToAccounts(const QVXMLTreeNode *messageSet) const
{
    static const StatementKind kind{QStringLiteral("LOANSTMTTRNRS"),
                                    QStringLiteral("LOANSTMTRS"),
                                    QStringLiteral("LOANACCTFROM/LOANACCTID"),
                                    QStringLiteral("LOANACCTFROM/ACCTTYPE"),
                                    QStringLiteral("LOANTRANLIST"),
                                    QStringLiteral("LOANSTMTTRN"),
                                    StatementKind::Reader::Loan};
    return statementsToAccounts(messageSet, kind);
}

QVariantList TLMOFXImport::statementsToAccounts(const QVXMLTreeNode *messageSet,
                                                const StatementKind &kind) const
{
    QVariantList records;
    if (!messageSet)
        return records;
    for (const QVXMLTreeNode &response : messageSet->children) {
        if (response.kind != Kind::Element || response.string != kind.response)
            continue;
        // Every statement of the response: a bank that sends two accounts in one response would
        // otherwise lose the second without a word.
        for (const QVXMLTreeNode &statement : response.children) {
            if (statement.kind != Kind::Element || statement.string != kind.statement)
                continue;
            if (const std::optional<QVariantMap> record = statementToAccount(&statement, kind))
                records.append(*record);
        }
    }
    return records;
}

// A non-null statement gives a record even when it has no transaction list: the account then
// appears with an empty "entries" list. The currency key is left out when CURDEF has no plain
// text.
std::optional<QVariantMap> TLMOFXImport::statementToAccount(const QVXMLTreeNode *statement,
                                                            const StatementKind &kind) const
{
    if (!statement)
        return std::nullopt;
    QVariantMap record;
    const QString currency = textAt(statement, QStringLiteral("CURDEF"));
    if (!currency.isNull())
        record.insert(TLMImportAccountCurrencyKey, currency);
    QString accountID = textAt(statement, kind.accountID);
    // With no ACCTID but an ACCTTYPE of CHECKING, a bank account is recorded as "CHECKING". Two
    // accounts that end up on the same fallback get the same ID here; nothing in this method tells
    // them apart.
    if (accountID.isNull())
        accountID = textAt(statement, kind.fallback);
    if (accountID.isNull())
        accountID = TLMLocalized("Unnamed Account");
    record.insert(TLMImportAccountIDKey, accountID);
    QVariantList entries;
    if (const QVXMLTreeNode *list = childAt(statement, kind.transactionList)) {
        const auto append = [&entries](const std::optional<QVariantMap> &entry) {
            if (entry)
                entries.append(*entry);
        };
        for (const QVXMLTreeNode &child : list->children) {
            if (child.kind != Kind::Element)
                continue;
            switch (kind.reader) {
            case StatementKind::Reader::Bank:
                if (child.string == kind.transaction)
                    append(bankTransactionAggregateToEntry(&child));
                break;
            case StatementKind::Reader::Loan:
                if (child.string == kind.transaction)
                    append(loanTransactionAggregateToEntry(&child));
                break;
            case StatementKind::Reader::Investment:
                // Cash movements in an investment account are ordinary STMTTRN elements inside a
                // wrapper, so they are unwrapped and read as bank transactions. Every other child
                // goes to the investment reader, which returns nothing for what it does not know,
                // and `append` then drops it.
                if (child.string == u"INVBANKTRAN") {
                    for (const QVXMLTreeNode &transaction : child.children) {
                        if (transaction.kind == Kind::Element && transaction.string == u"STMTTRN")
                            append(bankTransactionAggregateToEntry(&transaction));
                    }
                } else {
                    append(investmentTransactionAggregateToEntry(&child));
                }
                break;
            }
        }
    }
    record.insert(QStringLiteral("entries"), entries);
    return record;
}

// Inserting replaces what the key already held, so the order in which callers place their values
// settles which one survives.
void TLMOFXImport::placeValue(QVariantMap &entry, int32_t code, const QString &value) const
{
    switch (code) {
    case TargetCategory:
        entry.insert(TLMImportCategoryKey, value);
        break;
    case TargetToFrom:
        entry.insert(TLMImportToFromKey, value);
        break;
    case TargetDescription:
        entry.insert(TLMImportDescriptionKey, value);
        break;
    case TargetType:
        entry.insert(TLMImportTypeKey, value);
        break;
    case TargetNotes:
        entry.insert(TLMImportNotesKey, value);
        break;
    case TargetNumber:
        // The number is stored as an integer, not as text: "000123" becomes 123, and a reference
        // that starts with a letter becomes 0.
        entry.insert(TLMImportNumberKey, leadingInteger(value));
        break;
    default:
        break; // read and dropped
    }
}

double TLMOFXImport::amountOf(const QString &text) const
{
    // The order matters: leadingDecimal knows no commas, brackets or currency signs, so the text
    // must be reduced to digits, point and minus first. With no separators configured,
    // "(1,234.50)" becomes "-1234.50" and then -1234.5.
    return leadingDecimal(tweakAmountString(text));
}

// Runs before readTrailingFields, so a memo, name or reference number sent to the same key as the
// type replaces it. The name of the type element is passed in because loans use a different one.
void TLMOFXImport::readCommonFields(const QVXMLTreeNode *transaction, const QString &typeElement,
                                    QVariantMap &entry) const
{
    // The digest is stored with the version of the recipe that made it, so that digests made by
    // different recipes can be told apart.
    entry.insert(TLMImportIdentificationDataVersionKey, importIdentificationDataVersion);
    entry.insert(TLMImportIdentificationDataOriginalDataHashKey,
                 aggregateToImportIdentificationDatav1(transaction));
    if (m_swapOptions_Type != TargetIgnore) {
        if (const QVXMLTreeNode *type = childAt(transaction, typeElement))
            placeValue(entry, m_swapOptions_Type, parseValueNode(type));
    }
    // DTUSER is preferred when both dates are present. DTPOSTED is still looked up, because its
    // mere presence marks the entry as cleared.
    const QVXMLTreeNode *user = childAt(transaction, QStringLiteral("DTUSER"));
    const QVXMLTreeNode *posted = childAt(transaction, QStringLiteral("DTPOSTED"));
    const QString date = textOf(user ? user : posted);
    if (!date.isNull())
        entry.insert(TLMImportDateKey, dateStringToDateNumber(date));
    entry.insert(TLMImportClearedKey, posted != nullptr);
    const QString amountText = textAt(transaction, QStringLiteral("TRNAMT"));
    if (!amountText.isNull()) {
        const double amount = amountOf(amountText);
        entry.insert(TLMImportAmountKey, amount);
        // A zero has no sign to tell its direction, so the importer's option decides. Text without
        // a readable number also comes out as 0 and takes the same path.
        entry.insert(TLMImportIsDepositKey, amount > 0 || (amount == 0 && m_importZeroAmountsAsDeposits));
    }
}

void TLMOFXImport::readTrailingFields(const QVXMLTreeNode *transaction, QVariantMap &entry) const
{
    const QString fitID = textAt(transaction, QStringLiteral("FITID"));
    if (!fitID.isNull())
        entry.insert(TLMImportFitIDKey, fitID);
    // CHECKNUM is stored whatever the options say, but before they are applied: a REFNUM sent to
    // the number field replaces it.
    if (const QVXMLTreeNode *number = childAt(transaction, QStringLiteral("CHECKNUM")))
        entry.insert(TLMImportNumberKey, leadingInteger(parseValueNode(number)));
    const auto place = [&](int32_t code, const QString &path) {
        if (code == TargetIgnore)
            return;
        if (const QVXMLTreeNode *node = childAt(transaction, path))
            placeValue(entry, code, parseValueNode(node));
    };
    // This order is the precedence when several options share one target. With memo and name both
    // sent to the notes, the notes end up holding the name.
    place(m_swapOptions_RefNum, QStringLiteral("REFNUM"));
    place(m_swapOptions_Memo, QStringLiteral("MEMO"));
    place(m_swapOptions_Payee, QStringLiteral("PAYEE/NAME"));
    if (m_swapOptions_Name != TargetIgnore) {
        // EXTDNAME is tried first and NAME is used only when it is absent; the two are never
        // joined.
        const QVXMLTreeNode *name = childAt(transaction, QStringLiteral("EXTDNAME"));
        if (!name)
            name = childAt(transaction, QStringLiteral("NAME"));
        if (name)
            placeValue(entry, m_swapOptions_Name, parseValueNode(name));
    }
}

std::optional<QVariantMap>
TLMOFXImport::bankTransactionAggregateToEntry(const QVXMLTreeNode *transaction) const
{
    if (!transaction)
        return std::nullopt;
    QVariantMap entry;
    readCommonFields(transaction, QStringLiteral("TRNTYPE"), entry);
    readTrailingFields(transaction, entry);
    return entry;
}

std::optional<QVariantMap>
TLMOFXImport::loanTransactionAggregateToEntry(const QVXMLTreeNode *transaction) const
{
    if (!transaction)
        return std::nullopt;
    QVariantMap entry;
    readCommonFields(transaction, QStringLiteral("LOANTRNTYPE"), entry);
    QVariantList splits;
    const auto addSplit = [&splits](const QString &description, double amount) {
        splits.append(
            QVariantMap{{QStringLiteral("description"), description}, {TLMImportAmountKey, amount}});
    };
    // A part counts when its element holds exactly one child, zero amounts included.
    const auto part = [this](const QVXMLTreeNode *node) -> std::optional<double> {
        // The distinction between absent and zero matters to the callers: an interest of 0.00
        // still makes a split, while a missing INTAMT makes none.
        if (!node || node->children.size() != 1)
            return std::nullopt;
        return amountOf(node->children.front().string);
    };
    const QVXMLTreeNode *amounts = childAt(transaction, QStringLiteral("LOANTRNAMT"));
    for (const auto &[path, description] :
         {std::pair{"PRINAMT", "Principal"}, std::pair{"INTAMT", "Interest"},
          std::pair{"INSURANCE", "Insurance"}}) {
        if (const std::optional<double> amount = part(childAt(amounts, QString::fromLatin1(path))))
            addSplit(TLMLocalized(description), *amount);
    }
    // The escrow total acts as the gate: when it is missing or zero, the parts below it are not
    // read into splits. A missing part counts as 0 here and gets no split.
    if (const QVXMLTreeNode *escrow = childAt(amounts, QStringLiteral("ESCRWAMT"))) {
        const auto escrowPart = [&](const char *name) {
            return part(childAt(escrow, QString::fromLatin1(name))).value_or(0);
        };
        const double total = escrowPart("ESCRWTOTAL");
        if (total != 0) {
            const double tax = escrowPart("ESCRWTAX");
            const double insurance = escrowPart("ESCRWINS");
            const double mortgageInsurance = escrowPart("ESCRWPMI");
            const double fees = escrowPart("ESCRWFEES");
            double other = escrowPart("ESCRWOTHER");
            const double sum = tax + insurance + mortgageInsurance + fees + other;
            // Compared in cents, so that the residue of adding doubles makes no split of its own.
            if (QVRoundToCents(sum) != QVRoundToCents(total))
                other = QVRoundToCents(other + (total - sum));
            for (const auto &[description, amount] :
                 {std::pair{"Escrow Tax", tax}, std::pair{"Escrow Insurance", insurance},
                  std::pair{"Escrow PMI", mortgageInsurance}, std::pair{"Escrow Fees", fees},
                  std::pair{"Escrow Other", other}}) {
                if (amount != 0)
                    addSplit(TLMLocalized(description), amount);
            }
        }
    }
    if (!splits.isEmpty())
        entry.insert(TLMImportSplitsKey, splits);
    readTrailingFields(transaction, entry);
    return entry;
}

std::optional<QVariantMap>
TLMOFXImport::investmentTransactionAggregateToEntry(const QVXMLTreeNode *transaction) const
{
    // Reinvestments are the one investment transaction turned into an entry; anything else in the
    // list, its date elements included, ends here.
    if (!transaction || transaction->kind != Kind::Element || transaction->string != u"REINVEST")
        return std::nullopt;
    QVariantMap entry;
    entry.insert(TLMImportIdentificationDataVersionKey, importIdentificationDataVersion);
    entry.insert(TLMImportIdentificationDataOriginalDataHashKey,
                 aggregateToImportIdentificationDatav1(transaction));
    const QString settled = textAt(transaction, QStringLiteral("INVTRAN/DTSETTLE"));
    if (!settled.isNull())
        entry.insert(TLMImportDateKey, dateStringToDateNumber(settled));
    if (m_swapOptions_Type != TargetIgnore) {
        static const std::pair<const char *, const char *> incomeTypes[] = {
            {"DIV", "Dividend"},
            {"CGLONG", "Capital Gains, Long-Term"},
            {"CGSHORT", "Capital Gains, Short-Term"},
            {"INTEREST", "Interest"},
            {"MISC", "Miscellaneous"}};
        const QString income = textAt(transaction, QStringLiteral("INCOMETYPE"));
        // The codes are distinct, so at most one matches and the loop needs no break. An unlisted
        // or missing income type leaves the entry without a type.
        for (const auto &[code, label] : incomeTypes) {
            if (income.compare(QLatin1StringView(code), Qt::CaseInsensitive) == 0)
                placeValue(entry, m_swapOptions_Type, TLMLocalized(label));
        }
    }
    entry.insert(TLMImportClearedKey, true);
    if (textAt(transaction, QStringLiteral("TAXEXEMPT")).compare(u"Y", Qt::CaseInsensitive) == 0)
        entry.insert(TLMImportTaxDeductibleKey, true);
    const QString totalText = textAt(transaction, QStringLiteral("TOTAL"));
    if (!totalText.isNull()) {
        const double total = amountOf(totalText);
        // TOTAL is stored with its sign turned, and the deposit flag follows the turned sign: a
        // TOTAL of -25.00 becomes an amount of 25 and a deposit.
        entry.insert(TLMImportAmountKey, -total);
        entry.insert(TLMImportIsDepositKey, total < 0 || (total == 0 && m_importZeroAmountsAsDeposits));
    }
    const QString fitID = textAt(transaction, QStringLiteral("INVTRAN/FITID"));
    if (!fitID.isNull())
        entry.insert(TLMImportFitIDKey, fitID);
    if (m_swapOptions_Memo != TargetIgnore) {
        if (const QVXMLTreeNode *memo = childAt(transaction, QStringLiteral("INVTRAN/MEMO")))
            placeValue(entry, m_swapOptions_Memo, parseValueNode(memo));
    }
    return entry;
}

// Joins the plain text values of the direct children in file order and hashes them, without their
// element names: DEBIT, 20240105 and -12.50 give "DEBIT,20240105,-12.50". Nested aggregates add
// nothing. Any change to this recipe, even to a comma, gives new digests for old transactions, and
// a later import would no longer match them.
QByteArray TLMOFXImport::aggregateToImportIdentificationDatav1(const QVXMLTreeNode *transaction)
{
    QString joined;
    if (transaction) {
        joined.reserve(256);
        const size_t count = transaction->children.size();
        for (size_t i = 0; i < count; ++i) {
            const QVXMLTreeNode &child = transaction->children[i];
            if (child.kind != Kind::Element)
                continue;
            const QString text = textOf(&child);
            if (text.isNull())
                continue;
            joined += text;
            // The comma depends on the child's place among all children, not on whether another
            // value follows. A value before a closing aggregate therefore leaves a trailing comma,
            // which is part of the digest and must stay.
            if (i + 1 < count)
                joined += u',';
        }
    }
    return QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha1);
}

QVariantList TLMOFXImport::entryTypesInAccounts(const QVariantList &accounts)
{
    QVariantList types;
    // A type is unique per direction: the same name used for a payment and a deposit is listed
    // twice. An entry with no amount has no deposit flag, which reads as false, so it counts as a
    // payment. The list keeps the order of first appearance.
    QSet<std::pair<QString, bool>> seen;
    for (const QVariant &account : accounts) {
        for (const QVariant &value : account.toMap().value(QStringLiteral("entries")).toList()) {
            const QVariantMap entry = value.toMap();
            if (!entry.contains(TLMImportTypeKey))
                continue;
            const QString name = entry.value(TLMImportTypeKey).toString();
            const bool isDeposit = entry.value(TLMImportIsDepositKey).toBool();
            if (seen.contains({name, isDeposit}))
                continue;
            seen.insert({name, isDeposit});
            types.append(QVariantMap{{TLMImportAccountNameKey, name}, {TLMImportIsDepositKey, isDeposit}});
        }
    }
    return types;
}

QString TLMOFXImport::tweakAmountString(const QString &text) const
{
    if (text.isEmpty())
        return text;
    QString work = text;
    // With both marks, the last one separates the decimals and the others group thousands.
    const qsizetype lastComma = work.lastIndexOf(u',');
    const qsizetype lastPoint = work.lastIndexOf(u'.');
    if (lastComma >= 0 && lastPoint >= 0) {
        // In "1.234,56" the comma comes last and becomes the point, giving "1234.56"; "1,234.56"
        // gives the same. With commas alone, each is taken as a decimal mark, so "12,50" becomes
        // "12.50".
        const qsizetype decimal = std::max(lastComma, lastPoint);
        QString cleaned;
        cleaned.reserve(work.size());
        for (qsizetype i = 0; i < work.size(); ++i) {
            if (i == decimal)
                cleaned += u'.';
            else if (work[i] != u',' && work[i] != u'.')
                cleaned += work[i];
        }
        work = cleaned;
    } else {
        work.replace(u',', u'.');
    }
    // Outer blanks must go before the bracket test, which looks at the very first and last
    // characters; otherwise " (5.00) " would lose its sign.
    qsizetype first = 0;
    qsizetype last = work.size();
    while (first < last && (work[first] == u' ' || work[first] == u'\t'))
        ++first;
    while (last > first && (work[last - 1] == u' ' || work[last - 1] == u'\t'))
        --last;
    work = work.mid(first, last - first);
    if (work.startsWith(u'(') && work.endsWith(u')') && work.size() >= 2)
        work = u'-' + work.mid(1, work.size() - 2);
    if (!m_thousandsSeparator.isEmpty())
        work.remove(m_thousandsSeparator);
    if (!m_decimalSeparator.isEmpty())
        work.replace(m_decimalSeparator, QStringLiteral("."));
    // Whatever is not a digit, point or minus is dropped, so "USD 12.50" becomes "12.50". A
    // bracketed negative such as "(-5)" arrives here as "--5" and leaves as "5".
    QString kept;
    kept.reserve(work.size());
    for (QChar c : work) {
        if (c == u'-') {
            // Two minus signs cancel.
            if (!kept.isEmpty() && kept.back() == u'-')
                kept.chop(1);
            else
                kept += c;
        } else if ((c >= u'0' && c <= u'9') || c == u'.') {
            kept += c;
        }
    }
    return kept;
}

// Takes the first eight digits as year, month and day, whatever stands between them: "2024-01-05"
// and "20240105120000" both give 20240105. Time and zone are ignored, so the date is the one
// written in the file.
int32_t TLMOFXImport::dateStringToDateNumber(const QString &text)
{
    QString digits;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digits += c;
            if (digits.size() == 8)
                break;
        }
    }
    // Too few digits to form a date gives today's, whereas eight digits that name no real day,
    // such as 20240230, give 0 below.
    if (digits.size() < 8)
        return QVNSDateAdditions::dateNumber(QVCurrentDate());
    const int year = digits.left(4).toInt();
    const int month = digits.mid(4, 2).toInt();
    const int day = digits.mid(6, 2).toInt();
    if (!QDate(year, month, day).isValid())
        return 0; // the preview warns about a date it cannot show
    return year * 10000 + month * 100 + day;
}

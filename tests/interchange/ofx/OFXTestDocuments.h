// Small OFX documents for the reader's tests: an SGML 1.x file around one bank statement, and the
// reader's records read back as short texts.
#pragma once

#include "interchange/ofx/TLMOFXImport.h"

#include <QByteArray>
#include <QString>

#include <optional>

// An OFX 1.02 file with the header lines given and one bank statement whose transactions are
// `transactions` (SGML, end tags optional; a last transaction left open is closed, as an aggregate
// without an end tag would hold nothing).
inline QByteArray ofxSGMLFile(const QByteArray &header, QByteArray transactions,
                              const QByteArray &currency = "USD")
{
    if (transactions.startsWith("<STMTTRN>") && !transactions.endsWith("</STMTTRN>"))
        transactions += "</STMTTRN>";
    return header +
           "\r\n<OFX>\r\n<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
           "</SONRS></SIGNONMSGSRSV1>\r\n<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STMTRS><CURDEF>" +
           currency +
           "\r\n<BANKACCTFROM><BANKID>1<ACCTID>1234<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n" +
           transactions + "\r\n</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1>\r\n</OFX>\r\n";
}

inline const QByteArray ofxPlainHeader = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n";

// The entries of the first account of a parse.
inline QVariantList ofxFirstEntries(TLMOFXImport &reader)
{
    return reader.parse()
        .value(TLMImportAccountsKey)
        .toList()
        .value(0)
        .toMap()
        .value(TLMImportEntriesKey)
        .toList();
}

// The first entry of a file whose statement holds the transactions given; nothing when the file
// does not read.
inline std::optional<QVariantMap> ofxFirstEntry(TLMOFXImport &reader, const QByteArray &transactions)
{
    if (!reader.initWithData(ofxSGMLFile(ofxPlainHeader, transactions)))
        return std::nullopt;
    const QVariantList entries = ofxFirstEntries(reader);
    if (entries.isEmpty())
        return std::nullopt;
    return entries.front().toMap();
}

// How the document window hands the register it shows to the printing: the rows (each entry, then
// the split line items it prints), the register's columns as shown, the footer's texts and the
// register's font. The printing runs the print panel with the register's options and answers how
// the print ended.
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QVariantMap>

class QWidget;
class TLMAccountEntry;
class TLMAccountEntrySplitLineItem;
class TLMAccountsDocument;

// One printed row: an entry (item null) or one of its split line items. Not owned.
struct TLMRegisterPrintRow
{
    TLMAccountEntry *entry = nullptr;
    TLMAccountEntrySplitLineItem *item = nullptr;
};

// A register column as the register shows it.
struct TLMRegisterPrintColumn
{
    QString identifier;
    QString title;
    QFont titleFont;
    Qt::Alignment titleAlignment = Qt::AlignLeft;
    Qt::Alignment alignment = Qt::AlignLeft;
};

struct TLMRegisterPrint
{
    TLMAccountsDocument *document = nullptr;
    QList<TLMRegisterPrintRow> rows;
    QList<TLMRegisterPrintColumn> columns;
    QString accountName;
    QString totalString;
    QString balanceString;
    // The register's own font, which layout mode 0 prints in.
    QFont registerFont;
    // The document's print settings; the print works on a copy.
    QVariantMap printInfo;
};

enum class TLMRegisterPrintResult { printed, cancelled, failed };

// Shows the print panel with the register's options over `parent` and prints. The options start
// from the preferences and become the preferences after a completed print only.
TLMRegisterPrintResult TLMPrintRegister(const TLMRegisterPrint &print, QWidget *parent);

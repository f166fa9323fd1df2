// What tests of a record's rows read their document's database through: the handle and the first
// column of one SELECT's first row. A fixture passes its document, which it may construct after this
// base (a fixed clock usually comes first).
#pragma once

#include "support/TestAccountsDocument.h"

class TestDocumentQueries
{
protected:
    explicit TestDocumentQueries(TestAccountsDocument &document) : m_queriedDocument(document) {}

    sqlite3 *db() const { return m_queriedDocument.database(); }
    QString text(const char *sql) const { return m_queriedDocument.file().text(sql); }
    qint64 integer(const char *sql) const { return text(sql).toLongLong(); }

private:
    TestAccountsDocument &m_queriedDocument;
};

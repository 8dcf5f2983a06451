#include "db/transaction.h"

#include "db/connection.h"
#include "db/query.h"

using namespace Qt::StringLiterals;

namespace db {

namespace {
int depth = 0;
}

Transaction::Transaction() : m_name(u"w%1"_s.arg(depth))
{
    // A list's open statement would keep the log from being folded back after this write lands.
    if (depth == 0)
        letGoOfReaders();
    exec(u"SAVEPOINT "_s + m_name);
    ++depth;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    --depth;
    try {
        exec(u"ROLLBACK TO "_s + m_name);
        exec(u"RELEASE "_s + m_name);
    } catch (const Error&) {
        // The connection is gone; there is nothing left to undo on it.
    }
}

void Transaction::commit()
{
    exec(u"RELEASE "_s + m_name);
    m_open = false;
    --depth;
}

Outcome inTransaction(const std::function<Outcome()>& body)
{
    try {
        Transaction transaction;
        Outcome outcome = body();
        if (outcome.ok)
            transaction.commit();
        return outcome;
    } catch (const Error& error) {
        return Outcome::failure(error.message());
    }
}

} // namespace db

#include "session/operator_session.h"

using namespace Qt::StringLiterals;

namespace {
OperatorSession theSession;
}

const QStringList& OperatorSession::rightNames()
{
    static const QStringList names{u"fa1"_s, u"fa2"_s, u"fa3"_s, u"fb1"_s, u"fb2"_s, u"fb3"_s, u"fb4"_s,
                                   u"fc1"_s, u"fc2"_s, u"fd1"_s, u"fe1"_s, u"ff1"_s, u"fb5"_s, u"fc3"_s};
    return names;
}

const OperatorSession& OperatorSession::current()
{
    return theSession;
}

void OperatorSession::setCurrent(const OperatorSession& session)
{
    theSession = session;
}

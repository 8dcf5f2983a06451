#include "session/operator_session.h"

#include "db/query.h"

#include <sodium.h>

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

namespace {
// The cost of one hash: a login stays well under a second on a till, and a guess at a copied hash costs
// as much. passwordNeedsUpgrade() compares stored hashes with these, so raising them rehashes at the next
// login.
constexpr unsigned long long hashPasses = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t hashMemory = crypto_pwhash_MEMLIMIT_INTERACTIVE;

const QString hashFailedText = u"密码加密失败，请关闭其他程序后重试！"_s;

void prepareHashing()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw db::Error(hashFailedText);
}

// Every text this program hashes starts so; nobody types a password like it.
bool isHash(const QString& stored)
{
    return stored.startsWith(u"$argon2"_s);
}
} // namespace

QString passwordHash(const QString& typed)
{
    prepareHashing();
    const QByteArray password = passwordText(typed).toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.constData(), static_cast<unsigned long long>(password.size()),
                          hashPasses, hashMemory) != 0)
        throw db::Error(hashFailedText);
    return QString::fromLatin1(hash);
}

bool passwordMatches(const QString& stored, const QString& typed)
{
    // A hash opens only to the password it was made from; typing the hash itself must not open it.
    if (!isHash(passwordText(stored)))
        return passwordText(stored) == passwordText(typed);
    prepareHashing();
    const QByteArray hash = passwordText(stored).toLatin1();
    const QByteArray password = passwordText(typed).toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                    static_cast<unsigned long long>(password.size())) == 0;
}

bool passwordNeedsUpgrade(const QString& stored)
{
    if (!isHash(passwordText(stored)))
        return true;
    prepareHashing();
    return crypto_pwhash_str_needs_rehash(passwordText(stored).toLatin1().constData(), hashPasses,
                                          hashMemory) != 0;
}

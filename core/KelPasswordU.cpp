/*
 * Hashes application passwords with libsodium's argon2id string format and checks a typed password
 * against a stored value, which is either such a hash or a plain password compared as it is.
 */
#include "core/KelPasswordU.h"

#include "db/KelErrorsU.h"

#include <sodium.h>

namespace {
void ensureSodium()
{
    // The static keeps the result of the first start, so a failed start makes every later call
    // throw the same way.
    static const int ready = sodium_init();
    if (ready < 0)
        throw EKelError(QStringLiteral("libsodium could not start"));
}
} // namespace

QString KelPassword::hash(const QString& password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), utf8.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw EKelError(QStringLiteral("لا تكفي الذاكرة لحساب كلمة المرور"));
    // The string libsodium writes is NUL-terminated ASCII, so reading it as Latin-1 keeps it
    // unchanged.
    return QString::fromLatin1(out);
}

bool KelPassword::isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

bool KelPassword::matches(const QString& stored, const QString& typed)
{
    if (typed.isEmpty() || stored.isEmpty())
        return false;
    if (!isHash(stored))
        return stored == typed;
    ensureSodium();
    const QByteArray hashText = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hashText.constData(), utf8.constData(), utf8.size()) == 0;
}

/*
 * Hashes passwords with libsodium and checks them against a stored hash; both paths initialise the
 * library before using it.
 */
#include "data/PasswordHash.h"

#include "data/Errors.h"

#include <sodium.h>

namespace {

void ensureSodium()
{
    // Runs once, and a failure is remembered, so later calls throw too. sodium_init gives 1 when
    // already initialised, hence the test for >= 0.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw AppError(QStringLiteral("암호화 기능을 초기화할 수 없습니다."));
}

} // namespace

QString HashPassword(const QString& password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw AppError(QStringLiteral("암호를 저장할 수 없습니다. 메모리가 부족합니다."));
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& storedHash, const QString& password)
{
    if (!storedHash.startsWith(QLatin1String(crypto_pwhash_STRPREFIX)))
        return false;
    ensureSodium();
    const QByteArray hash = storedHash.toLatin1();
    // crypto_pwhash_STRBYTES counts the terminating zero, so a valid hash is shorter.
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

/*
 * Computes SHA-256 digests in hexadecimal through OpenSSL's EVP interface. A TKelSha256 owns one
 * digest context from construction to destruction, takes bytes through Add and gives its digest
 * once through Hex. KelFileSha256 streams a whole file through one hasher.
 */
#include "admin/KelSha256U.h"

#include "base/KelErrorU.h"

#include <QFile>

#include <openssl/evp.h>

TKelSha256::TKelSha256() : m_context(EVP_MD_CTX_new())
{
    if (!m_context || EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) != 1)
        throw EKelError(QStringLiteral("تعذر تهيئة حساب SHA-256"));
}

TKelSha256::~TKelSha256()
{
    EVP_MD_CTX_free(m_context);
}

void TKelSha256::Add(const char* bytes, qint64 size)
{
    EVP_DigestUpdate(m_context, bytes, size_t(size));
}

QByteArray TKelSha256::Hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // For SHA-256 the length comes back as 32, so toHex yields 64 characters.
    EVP_DigestFinal_ex(m_context, digest, &length);
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

QByteArray KelFileSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    TKelSha256 hash;
    // The file is read in 4 MiB pieces (4 << 20 = 4,194,304 bytes), so memory stays bounded for
    // any file size. An empty file still yields the digest of no bytes.
    QByteArray piece(4 << 20, Qt::Uninitialized);
    for (qint64 got; (got = file.read(piece.data(), piece.size())) > 0;)
        hash.Add(piece.constData(), got);
    // A failed read ends the loop just as the end of the file does, so only the error state tells
    // a partial digest from a full one.
    if (file.error() != QFileDevice::NoError)
        return {};
    return hash.Hex();
}

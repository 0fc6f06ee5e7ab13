#pragma once
// SHA-256 of a backup's bytes, with OpenSSL's libcrypto (the processor's SHA instructions): over pieces as
// they pass, or over a whole file.
#include <QByteArray>
#include <QString>

struct evp_md_ctx_st;

class TKelSha256 {
public:
    TKelSha256();
    ~TKelSha256();
    TKelSha256(const TKelSha256&) = delete;
    TKelSha256& operator=(const TKelSha256&) = delete;

    void Add(const char* bytes, qint64 size);
    // The digest of everything added, hexadecimal; the hasher is spent afterwards.
    QByteArray Hex();

private:
    evp_md_ctx_st* m_context;
};

// SHA-256 of a file, hexadecimal; empty when it cannot be read.
QByteArray KelFileSha256(const QString& path);

/*
 * Computes a file's digest and compares it with the one recovered from a signature. verifyFile
 * runs md5OfFile, decodes the base64 text, decrypts it through decryptEcb and compares the bytes.
 * The two helpers report failure as an empty result, which verifyFile turns into false.
 */
#include "updatesignature.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace updatesign {

namespace {
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;
constexpr qint64 kChunk = 10000;
}  // namespace

QString md5OfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    char buffer[kChunk];
    // An empty file skips the loop but still yields 32 digits, so an empty result means that the
    // file could not be opened.
    qint64 left = file.size();
    while (left > 0) {
        const qint64 got = file.read(buffer, std::min(left, kChunk));
        if (got <= 0) break;
        hash.addData(QByteArrayView(buffer, got));
        left -= got;
    }
    return QString::fromLatin1(hash.result().toHex());
}

QByteArray decryptEcb(const QByteArray& data, const QByteArray& key)
{
    // Two blocks hold the 32 digits of a digest.
    if (data.isEmpty() || data.size() % 16 != 0 || key.size() != 32) return QByteArray();
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return QByteArray();
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, k, nullptr) != 1) return QByteArray();
    // The plain text fills whole blocks and carries no padding; with padding on, OpenSSL would
    // check and strip the last block and fail on a bare digest.
    if (EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) return QByteArray();
    QByteArray out(data.size(), Qt::Uninitialized);
    int produced = 0;
    if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &produced,
                          reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) != 1)
        return QByteArray();
    int tail = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + produced, &tail) != 1)
        return QByteArray();
    out.resize(produced + tail);
    return out;
}

bool verifyFile(const QString& path, const QString& signature, const QByteArray& key)
{
    const QString digest = md5OfFile(path);
    if (digest.isEmpty()) return false;
    const QByteArray cipher = QByteArray::fromBase64(signature.toLocal8Bit());
    const QByteArray plain = decryptEcb(cipher, key);
    return !plain.isEmpty() && plain == digest.toLatin1();
}

}  // namespace updatesign

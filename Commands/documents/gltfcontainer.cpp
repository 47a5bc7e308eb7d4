/*
 * Seals a plain byte array into an encrypted container and opens it again, under a key read from
 * the application's settings. encryptPayload pads the plain bytes, runs them through aes256cbc and
 * puts the random vector and the digest in front. decryptPayload cuts out the same three parts,
 * decrypts, and accepts the result only when the digest of the unpadded bytes matches, which also
 * tells the two padding forms apart. The functions share no state: aes256cbc makes a new cipher
 * context for each run.
 */
#include "gltfcontainer.h"

#include "preferences.h"
#include "commandkit.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QSettings>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kBlock = 16;
// OpenSSL takes int lengths: long buffers go through in slices of whole blocks.
constexpr qsizetype kSlice = qsizetype(1) << 30;

// The key every installation shares unless the store names another.
const char kDefaultContainerKey[] = "bcc39022d0b87238265845bc0964801d6bfe97365a6ac54d8500991d12437073";

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Length and digits are checked here because QByteArray::fromHex skips characters that are not hex
// digits, so a mistyped key would otherwise turn into a shorter one.
bool isHexKey(const QString& text)
{
    if (text.size() != 2 * kContainerKeySize) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
}

using cmdkit::setError;

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// AES-256-CBC over whole blocks, without OpenSSL's own padding. Returns false on any
// cipher error.
bool aes256cbc(bool encrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& in, QByteArray& out)
{
    out.clear();
    // With OpenSSL's padding off a partial block cannot be finished, so callers must pass whole
    // blocks. Empty input is accepted and gives empty output.
    if (key.size() != kContainerKeySize || iv.size() != kContainerIvSize || in.size() % kBlock != 0) return false;
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return false;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1) return false;
    if (EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) return false;

    // One spare block, since a cipher call may write somewhat more than it was given. The buffer
    // is cut to the written length at the end.
    out.resize(in.size() + kBlock);
    qsizetype written = 0;
    for (qsizetype at = 0; at < in.size(); at += kSlice) {
        const int len = int(std::min(kSlice, in.size() - at));
        int produced = 0;
        if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &produced,
                             reinterpret_cast<const unsigned char*>(in.constData()) + at, len)
            != 1)
            return false;
        written += produced;
    }
    int tail = 0;
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &tail) != 1) return false;
    written += tail;
    if (written != in.size()) return false;
    out.resize(written);
    return true;
}

// The debug-channel line of a container that does not open: wrong key or damaged file.
const char kIntegrityFailed[] = "ERRORE: Integrità fallita. La chiave è errata o il file è corrotto.";

// CRYPTO_memcmp takes the same time wherever the bytes differ. It reads one length from both
// arrays, so the sizes must be compared first.
bool sameDigest(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

}  // namespace

// ---- glTF container key (Preferences) ----

QByteArray Preferences::getContainerKey()
{
    QString organisation = QCoreApplication::organizationDomain();
    if (organisation.isEmpty()) organisation = QCoreApplication::organizationName();
    const QSettings store(organisation, QCoreApplication::applicationName());
    const QVariant value = store.value(QStringLiteral("Preferences/containerKey"));
    // A setting of another type, such as a list, counts as absent and, like malformed text, leads
    // to the shared key.
    const QString text = value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray
        ? value.toString().trimmed()
        : QString();
    if (isHexKey(text)) return QByteArray::fromHex(text.toLatin1());
    return QByteArray::fromHex(QByteArray(kDefaultContainerKey));
}

// ---- the container ----

QByteArray randomBytes(int n)
{
    if (n <= 0) return {};
    QByteArray bytes(n, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), n) != 1) return {};
    return bytes;
}

QByteArray exportCipherKey()
{
    return Preferences::getContainerKey();
}

QByteArray encryptPayload(const QByteArray& plain, const QByteArray& key, QString* error)
{
    if (key.size() != kContainerKeySize) {
        setError(error, QStringLiteral("The container key must be %1 bytes long.").arg(kContainerKeySize));
        return {};
    }
    const QByteArray iv = randomBytes(kContainerIvSize);
    if (iv.size() != kContainerIvSize) {
        setError(error, QStringLiteral("No random bytes for the initialisation vector."));
        return {};
    }
    // ISO/IEC 7816-4, always present: 0x80, then zeros up to the next whole block.
    QByteArray padded = plain;
    // 16 plain bytes become 17 with the 0x80 and take 15 zeros, 32 in all. 15 bytes become 16 and
    // take none, because the outer modulo turns 16 into 0.
    padded.append(char(0x80));
    padded.append(QByteArray((kBlock - padded.size() % kBlock) % kBlock, '\0'));

    QByteArray cipher;
    if (!aes256cbc(true, key, iv, padded, cipher)) {
        setError(error, QStringLiteral("The container could not be encrypted."));
        return {};
    }
    // The digest covers the plain bytes without their padding, so the reader must strip the
    // padding before it compares.
    return iv + sha256(plain) + cipher;
}

bool decryptPayload(const QByteArray& container, const QByteArray& key, QByteArray& plain, QString* error)
{
    // Clearing comes first, so plain must not be the same object as container.
    plain.clear();
    if (container.size() < kContainerHeaderSize) {
        qCritical() << "Buffer troppo piccolo o corrotto.";
        setError(error, QStringLiteral("The container is too short or damaged."));
        return false;
    }
    if (key.size() != kContainerKeySize) {
        setError(error, QStringLiteral("The container key must be %1 bytes long.").arg(kContainerKeySize));
        return false;
    }
    const QByteArray iv = container.left(kContainerIvSize);
    const QByteArray digest = container.mid(kContainerIvSize, kContainerDigestSize);
    // A container of exactly 48 bytes leaves an empty ciphertext here. It opens as empty plain
    // bytes if the digest is that of no data.
    const QByteArray cipher = container.mid(kContainerHeaderSize);
    if (cipher.size() % kBlock != 0) {
        qCritical() << kIntegrityFailed;
        setError(error, QStringLiteral("The container is damaged: its ciphertext is not made of whole blocks."));
        return false;
    }

    QByteArray decrypted;
    if (!aes256cbc(false, key, iv, cipher, decrypted)) {
        qCritical() << kIntegrityFailed;
        setError(error, QStringLiteral("The container could not be decrypted."));
        return false;
    }

    // Padded form: strip the zeros of the last block, then the 0x80 before them.
    qsizetype end = decrypted.size();
    // Padding never reaches past the last block, so the search stops there and zeros belonging to
    // earlier plain bytes stay. Unpadded data that happens to end in 0x80 and zeros fails the
    // first digest test and is tried whole below.
    const qsizetype lastBlock = std::max<qsizetype>(0, decrypted.size() - kBlock);
    while (end > lastBlock && decrypted.at(end - 1) == '\0') --end;
    if (end > lastBlock && uchar(decrypted.at(end - 1)) == 0x80) {
        const QByteArray candidate = decrypted.left(end - 1);
        if (sameDigest(sha256(candidate), digest)) {
            plain = candidate;
            return true;
        }
    }
    // Older containers: plain bytes of whole blocks went out without padding.
    if (sameDigest(sha256(decrypted), digest)) {
        plain = decrypted;
        return true;
    }
    qCritical() << kIntegrityFailed;
    setError(error, QStringLiteral("The container failed its integrity check: the key is wrong or the file is damaged."));
    return false;
}

// The encrypted glTF container: round trips for every length, containers written by
// older versions (no padding block after whole blocks), tampering and hostile input,
// and the key taken from the setting containerKey.
#include <QCryptographicHash>
#include <QSettings>

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <random>
#include <set>

#include "documents/gltfcontainer.h"
#include "os_application.h"
#include "preferences.h"

namespace {

// The key every installation shares when the store names none: changing it makes
// every container written before unreadable.
const QByteArray kSharedKey =
    QByteArray::fromHex("bcc39022d0b87238265845bc0964801d6bfe97365a6ac54d8500991d12437073");

// Builds byte i as seed * 37 + i * 11 cut to a char, so seed 1 starts 37, 48, 59 and seed 2 starts
// 74, 85, 96. Two different seeds differ in every byte, which gives the tests matching and wrong
// keys without randomness.
QByteArray testKey(char seed = 1)
{
    QByteArray key(kContainerKeySize, '\0');
    for (int i = 0; i < key.size(); ++i) key[i] = char(seed * 37 + i * 11);
    return key;
}

// Plain payloads of one length in the shapes that stress the padding rule.
enum class Shape { Random, Zeros, EndsWith80, EndsWith80Zeros };

// The generator is seeded with seed + n, so a length gives the same bytes on each run. A shape
// whose ending does not fit keeps the random bytes: EndsWith80Zeros with n = 2 equals Random with
// n = 2.
QByteArray payload(qsizetype n, Shape shape, unsigned seed = 7)
{
    QByteArray bytes(n, '\0');
    std::mt19937 rng(seed + unsigned(n));
    if (shape != Shape::Zeros)
        for (char& c : bytes) c = char(rng() & 0xff);
    if (shape == Shape::EndsWith80 && n >= 1) bytes[n - 1] = char(0x80);
    // At n = 16 this block looks exactly like 13 data bytes followed by padding 0x80 00 00. In a
    // container without a padding block the tail alone cannot tell the two apart.
    if (shape == Shape::EndsWith80Zeros && n >= 3) {
        bytes[n - 3] = char(0x80);
        bytes[n - 2] = 0;
        bytes[n - 1] = 0;
    }
    return bytes;
}

// Lengths 0 to 70 meet each remainder modulo 16 at least four times, with the block edges 16, 32,
// 48 and 64 among them. The larger ones stand just around 4096 and on and past 2^20.
std::vector<qsizetype> lengths()
{
    std::vector<qsizetype> out;
    for (qsizetype n = 0; n <= 70; ++n) out.push_back(n);
    for (qsizetype n : {4095, 4096, 4097, (1 << 20), (1 << 20) + 5}) out.push_back(n);
    return out;
}

// A container as the earlier writer made it: plain bytes of whole blocks went out
// without padding, others with 0x80 and zeros up to the next block.
QByteArray oldContainer(const QByteArray& plain, const QByteArray& key, const QByteArray& iv)
{
    QByteArray padded = plain;
    // An empty payload counts as whole blocks too (0 % 16 is 0), so it gets no padding and its
    // container is the 48 header bytes alone.
    if (padded.size() % 16 != 0) {
        padded.append(char(0x80));
        while (padded.size() % 16 != 0) padded.append('\0');
    }
    // One spare block, because EVP_EncryptUpdate may need more room than its input. The resize
    // below cuts the array to the bytes really written.
    QByteArray cipher(padded.size() + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n1 = 0;
    int n2 = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                       reinterpret_cast<const unsigned char*>(iv.constData()));
    // OpenSSL's own padding would add a block after whole blocks, which this format lacks. With it
    // off the input must be a multiple of 16 bytes, as the loop above ensures, or the final call
    // fails.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &n1,
                      reinterpret_cast<const unsigned char*>(padded.constData()), int(padded.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(cipher.data()) + n1, &n2);
    EVP_CIPHER_CTX_free(ctx);
    cipher.resize(n1 + n2);
    // The layout is 16 bytes of vector, 32 of digest, then the ciphertext. The digest covers the
    // plain bytes before padding, so it is what settles where the data ends.
    return iv + QCryptographicHash::hash(plain, QCryptographicHash::Sha256) + cipher;
}

// The QSettings object is local, so its destructor writes the change out before the caller goes on
// to read the key.
void clearKeySetting()
{
    QSettings store(QCoreApplication::organizationDomain(), QCoreApplication::applicationName());
    store.remove("Preferences/containerKey");
}

// Takes a QVariant and not a string, so that a test can also store values of the wrong type, such
// as a number or a list.
void setKeySetting(const QVariant& value)
{
    QSettings store(QCoreApplication::organizationDomain(), QCoreApplication::applicationName());
    store.setValue("Preferences/containerKey", value);
}

}  // namespace

TEST(GltfContainer, EveryLengthAndShapeRoundTrips)
{
    const QByteArray key = testKey();
    for (Shape shape : {Shape::Random, Shape::Zeros, Shape::EndsWith80, Shape::EndsWith80Zeros}) {
        for (qsizetype n : lengths()) {
            SCOPED_TRACE(testing::Message() << "length " << n << " shape " << int(shape));
            const QByteArray plain = payload(n, shape);
            QString error;
            const QByteArray container = encryptPayload(plain, key, &error);
            ASSERT_FALSE(container.isEmpty()) << error.toStdString();
            // Always a padding block: the ciphertext is the next multiple of 16 above the length.
            EXPECT_EQ(container.size(), kContainerHeaderSize + (n / 16 + 1) * 16);
            // Bytes 16 to 47 hold the digest of the unpadded payload. For the size above, n = 15
            // gives one block of ciphertext and n = 16 gives two.
            EXPECT_EQ(container.mid(16, 32), QCryptographicHash::hash(plain, QCryptographicHash::Sha256));
            // The output starts with old content, so a reader that appends to it, or leaves it
            // untouched for an empty payload, fails the comparison.
            QByteArray back("stale");
            ASSERT_TRUE(decryptPayload(container, key, back, &error)) << error.toStdString();
            EXPECT_EQ(back, plain);
        }
    }
}

// Plain bytes and key stay the same in all rounds, so a fresh vector is the one thing that can
// make the ciphertexts differ.
TEST(GltfContainer, EveryContainerHasItsOwnVector)
{
    const QByteArray plain = payload(64, Shape::Random);
    std::set<QByteArray> vectors;
    QByteArray previous;
    for (int i = 0; i < 32; ++i) {
        const QByteArray container = encryptPayload(plain, testKey());
        vectors.insert(container.left(kContainerIvSize));
        // In the first round previous is empty, so this compares with nothing and holds trivially;
        // from the second round on it compares neighbouring containers.
        EXPECT_NE(container.mid(kContainerHeaderSize), previous.mid(kContainerHeaderSize));
        previous = container;
    }
    // The set drops duplicates, so a size of 32 proves that no vector came twice.
    EXPECT_EQ(vectors.size(), 32u);
    EXPECT_EQ(randomBytes(16).size(), 16);
    EXPECT_TRUE(randomBytes(0).isEmpty());
    EXPECT_TRUE(randomBytes(-4).isEmpty());
}

TEST(GltfContainer, OldContainersStillOpen)
{
    const QByteArray key = testKey(3);
    // A fixed vector is enough here, since the reader takes it from the container's first 16
    // bytes, and it keeps the old containers the same on each run.
    const QByteArray iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    for (Shape shape : {Shape::Random, Shape::Zeros, Shape::EndsWith80, Shape::EndsWith80Zeros}) {
        for (qsizetype n : lengths()) {
            SCOPED_TRACE(testing::Message() << "length " << n << " shape " << int(shape));
            const QByteArray plain = payload(n, shape);
            const QByteArray container = oldContainer(plain, key, iv);
            QByteArray back;
            QString error;
            ASSERT_TRUE(decryptPayload(container, key, back, &error)) << error.toStdString();
            EXPECT_EQ(back, plain);
        }
    }
    // The sizes the earlier writer produced: no block added after whole blocks.
    EXPECT_EQ(oldContainer(payload(64, Shape::Random), key, iv).size(), 112);
    // 65 bytes pad to 80, and 48 + 80 = 128. The 64 bytes above stay 64, giving 112.
    EXPECT_EQ(oldContainer(payload(65, Shape::Random), key, iv).size(), 128);
    EXPECT_EQ(oldContainer(QByteArray(), key, iv).size(), 48);
}

TEST(GltfContainer, DamagedOrHostileContainersAreRejected)
{
    const QByteArray key = testKey();
    const QByteArray plain = payload(100, Shape::Random);
    const QByteArray good = encryptPayload(plain, key);
    // 100 bytes pad to 112. The offsets flipped below rely on this layout: 3 lies in the vector,
    // 20 in the digest, and 48 is the first ciphertext byte.
    ASSERT_EQ(good.size(), 48 + 112);

    auto flipped = [&](qsizetype at) {
        QByteArray c = good;
        c[at] = char(c.at(at) ^ 0x01);
        return c;
    };
    struct Case {
        const char* what;
        QByteArray container;
        QByteArray key;
    };
    // The rows with a block cut off or appended keep the ciphertext a multiple of 16, so a size
    // check alone does not refuse them. A flipped vector byte alters just the first plain block in
    // CBC mode, which the digest must notice.
    const std::vector<Case> cases = {
        {"empty", QByteArray(), key},
        {"47 bytes", good.left(47), key},
        {"header only", good.left(48), key},
        {"partial block", good.left(good.size() - 5), key},
        {"block cut off", good.left(good.size() - 16), key},
        {"block appended", good + good.right(16), key},
        {"vector byte", flipped(3), key},
        {"digest byte", flipped(20), key},
        {"first ciphertext byte", flipped(48), key},
        {"middle ciphertext byte", flipped(100), key},
        {"last ciphertext byte", flipped(good.size() - 1), key},
        {"wrong key", good, testKey(2)},
        {"short key", good, key.left(16)},
        {"no key", good, QByteArray()},
        {"all zeros", QByteArray(48 + 64, '\0'), key},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Old content in the output proves that a refused container clears it and does not merely
        // leave it alone.
        QByteArray out("stale");
        QString error;
        EXPECT_FALSE(decryptPayload(c.container, c.key, out, &error));
        EXPECT_TRUE(out.isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
    QString error;
    // The writer checks the key as well: 31 bytes, one short, gives an empty container and a
    // message.
    EXPECT_TRUE(encryptPayload(plain, key.left(31), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(GltfContainer, KeyComesFromTheSetting)
{
    // Starts from an empty setting, so a key left in the store by an earlier run cannot decide the
    // result.
    clearKeySetting();
    EXPECT_EQ(Preferences::getContainerKey(), kSharedKey);
    EXPECT_EQ(exportCipherKey(), kSharedKey);

    const QByteArray own = testKey(9);
    setKeySetting(QString::fromLatin1(own.toHex()));
    EXPECT_EQ(exportCipherKey(), own);
    // The hex digits must be accepted in either case and give the same 32 bytes.
    setKeySetting(QString::fromLatin1(own.toHex().toUpper()));
    EXPECT_EQ(exportCipherKey(), own);

    // Save-all of the preferences keeps the key in the store.
    if (Preferences* prefs = OS_application::preferences()) {
        prefs->savePreferences();
        EXPECT_EQ(exportCipherKey(), own);
    }

    // A container written under the configured key does not open under the shared one.
    const QByteArray container = encryptPayload(payload(40, Shape::Random), exportCipherKey());
    QByteArray out;
    EXPECT_TRUE(decryptPayload(container, own, out));
    EXPECT_FALSE(decryptPayload(container, kSharedKey, out));

    const QString hex = QString::fromLatin1(own.toHex());
    // The first three have 63 digits, 65 digits, and 64 with one that is not hexadecimal; then
    // come an empty string, a number and a list holding a good key. Each must fall back to the
    // shared key.
    for (const QVariant& bad : {QVariant(hex.left(63)), QVariant(hex + "0"), QVariant(QString(hex).replace(5, 1, "g")),
                                QVariant(QString()), QVariant(42), QVariant(QStringList{hex})}) {
        SCOPED_TRACE(bad.toString().toStdString());
        setKeySetting(bad);
        EXPECT_EQ(exportCipherKey(), kSharedKey);
    }
    // Leaves no key behind, so what runs next does not start from the last bad value.
    clearKeySetting();
}

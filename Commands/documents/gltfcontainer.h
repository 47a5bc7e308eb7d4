// The encrypted glTF container (".gle", EncryptedGlb): a binary glTF encrypted
// under a key every installation shares.
//
//   offset  size  field
//   0       16    initialisation vector (random, new for every file)
//   16      32    SHA-256 digest of the plain binary glTF
//   48      rest  AES-256-CBC ciphertext of the padded plain binary glTF
//
// Padding (ISO/IEC 7816-4): one byte 0x80, then zero bytes up to the next multiple
// of 16. Containers written here always carry it, so the ciphertext is one block
// longer than the plain bytes when their length is already a multiple of 16. Older
// containers left such plain bytes unpadded; the reader accepts both, telling them
// apart by the digest.
//
// Free of widgets and OpenGL: Qt Core and OpenSSL's libcrypto only.
#pragma once

#include <QByteArray>
#include <QString>

constexpr int kContainerIvSize = 16;
constexpr int kContainerDigestSize = 32;
constexpr int kContainerHeaderSize = kContainerIvSize + kContainerDigestSize;
constexpr int kContainerKeySize = 32;

// n bytes from OpenSSL's cryptographically secure generator; empty when n <= 0 or
// when the generator fails.
QByteArray randomBytes(int n);

// The 32-byte container key: the setting containerKey (Preferences::getContainerKey).
QByteArray exportCipherKey();

// The container of the plain bytes under the 32-byte key with a fresh random vector.
// Empty on failure (wrong key size, no random bytes, cipher error), with the reason
// in error when given; a container is never empty otherwise.
QByteArray encryptPayload(const QByteArray& plain, const QByteArray& key, QString* error = nullptr);

// Opens a container: true with the plain bytes (which may be empty) when the digest
// matches; false with the reason in error when the container is too short, its
// ciphertext is not whole blocks, the key has the wrong size, or the digest does
// not match (wrong key or damaged file). Plain is cleared on failure.
bool decryptPayload(const QByteArray& container, const QByteArray& key, QByteArray& plain,
                    QString* error = nullptr);

// The integrity check of a downloaded installer against the update feed's
// signature: the feed's producer encrypts the installer's MD5 digest, written as
// 32 lower-case hexadecimal digits, with AES-256 in ECB mode under a key shared
// with the program, and publishes the result in base64. The check decrypts the
// signature (through OpenSSL's EVP interface, padding left in place) and compares
// it with the digest of the file received.
#pragma once

#include <QByteArray>
#include <QString>

namespace updatesign {

// The MD5 digest of a file as 32 lower-case hexadecimal digits, read from disk in
// chunks of at most 10000 bytes; empty when the file cannot be opened.
QString md5OfFile(const QString& path);
// AES-256-ECB decryption of whole 16-byte blocks, no padding removed. Empty for
// empty data, data that is not a whole number of blocks, or a key that is not 32 bytes.
QByteArray decryptEcb(const QByteArray& data, const QByteArray& key);
// True when the file's digest is not empty and equals, byte for byte, the
// decryption of the base64 signature under the key (characters outside the
// base64 alphabet are skipped).
bool verifyFile(const QString& path, const QString& signature, const QByteArray& key);

}  // namespace updatesign

#include "core/StoredSecrets.h"

#include "core/HexTexts.h"
#include "core/KestrEncoding.h"

#include <nettle/blowfish.h>
#include <nettle/sha1.h>

#include <algorithm>
#include <array>
#include <mutex>

namespace {

// Changing them makes every stored secret unreadable.
constexpr uint32_t BuiltInStoredSecretKey = 0x6B2E94D1;
constexpr uint32_t BuiltInEngineSecretKey = 0x3C91A7E5;

constexpr qsizetype BlockSize = BLOWFISH_BLOCK_SIZE;
using TBlock = std::array<uint8_t, BlockSize>;

std::mutex KeyTextLock;
QByteArray CustomKeyText;

void XorInto(uint8_t* bytes, qsizetype count, const uint8_t* with)
{
  for (qsizetype i = 0; i < count; ++i)
    bytes[i] ^= with[i];
}

// A fresh key schedule per call: the key is the SHA-1 digest of the key text, and the chain
// starts from the encryption of a block of 0xFF bytes.
struct TBlowfishChain {
  blowfish_ctx Context;
  TBlock Chain;

  explicit TBlowfishChain(const QByteArray& keyText)
  {
    sha1_ctx hash;
    sha1_init(&hash);
    sha1_update(&hash, static_cast<size_t>(keyText.size()), reinterpret_cast<const uint8_t*>(keyText.constData()));
    std::array<uint8_t, SHA1_DIGEST_SIZE> key;
    sha1_digest(&hash, key.size(), key.data());
    blowfish_set_key(&Context, key.size(), key.data());
    Chain.fill(0xFF);
    blowfish_encrypt(&Context, BlockSize, Chain.data(), Chain.data());
  }

  // The last partial block is XORed with the encrypted chain, the same way in both directions.
  void Tail(uint8_t* bytes, qsizetype count)
  {
    if (count == 0)
      return;
    blowfish_encrypt(&Context, BlockSize, Chain.data(), Chain.data());
    XorInto(bytes, count, Chain.data());
  }

  void Encrypt(uint8_t* bytes, qsizetype size)
  {
    const qsizetype whole = size - size % BlockSize;
    for (qsizetype at = 0; at < whole; at += BlockSize) {
      uint8_t* block = bytes + at;
      XorInto(block, BlockSize, Chain.data());
      blowfish_encrypt(&Context, BlockSize, block, block);
      // The chain takes the XOR of itself and the scrambled block, not the block alone.
      XorInto(Chain.data(), BlockSize, block);
    }
    Tail(bytes + whole, size - whole);
  }

  void Decrypt(uint8_t* bytes, qsizetype size)
  {
    const qsizetype whole = size - size % BlockSize;
    for (qsizetype at = 0; at < whole; at += BlockSize) {
      uint8_t* block = bytes + at;
      TBlock scrambled;
      std::copy(block, block + BlockSize, scrambled.begin());
      blowfish_decrypt(&Context, BlockSize, block, block);
      XorInto(block, BlockSize, Chain.data());
      XorInto(Chain.data(), BlockSize, scrambled.data());
    }
    Tail(bytes + whole, size - whole);
  }
};

uint8_t* Bytes(QByteArray& data) { return reinterpret_cast<uint8_t*>(data.data()); }

} // namespace

QByteArray SecretKeyText(uint32_t keyConstant) { return QByteArray::number(keyConstant, 16).toUpper(); }

QByteArray ScrambleBytes(const QByteArray& plain, const QByteArray& keyText)
{
  QByteArray result = plain;
  TBlowfishChain(keyText).Encrypt(Bytes(result), result.size());
  return result;
}

QByteArray UnscrambleBytes(const QByteArray& scrambled, const QByteArray& keyText)
{
  QByteArray result = scrambled;
  TBlowfishChain(keyText).Decrypt(Bytes(result), result.size());
  return result;
}

QByteArray StoredSecretKeyText()
{
  const std::lock_guard lock(KeyTextLock);
  return CustomKeyText.isEmpty() ? BuiltInStoredSecretKeyText() : CustomKeyText;
}

QByteArray BuiltInStoredSecretKeyText() { return SecretKeyText(BuiltInStoredSecretKey); }

QByteArray BuiltInEngineSecretKeyText() { return SecretKeyText(BuiltInEngineSecretKey); }

void SetStoredSecretKeyText(const QByteArray& keyText)
{
  const std::lock_guard lock(KeyTextLock);
  CustomKeyText = keyText;
}

QString EncryptStoredString(const QString& text)
{
  const QByteArray scrambled = ScrambleBytes(StringToBytes(text, CP_UTF8), StoredSecretKeyText());
  return QString::fromLatin1(BinToHexText(scrambled));
}

QString DecryptStoredString(const QString& text)
{
  const QByteArray scrambled = HexTextToBin(StringToBytes(text, CP_UTF8));
  return BytesToString(UnscrambleBytes(scrambled, StoredSecretKeyText()), CP_UTF8);
}

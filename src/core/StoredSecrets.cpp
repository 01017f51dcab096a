#include "core/StoredSecrets.h"

#include "core/HexTexts.h"
#include "core/KestrEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUtf8StringView>

#include <nettle/blowfish.h>
#include <nettle/sha1.h>

#include <algorithm>
#include <array>
#include <cctype>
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

namespace {

constexpr qsizetype UserKeyBytes = 32;

QByteArray RandomKeyText()
{
  QByteArray bytes(UserKeyBytes, Qt::Uninitialized);
  QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
  return bytes.toHex().toUpper();
}

bool IsKeyText(const QByteArray& text)
{
  return text.size() == 2 * UserKeyBytes &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions OthersMay = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;

struct TLoadedKey {
  QByteArray Text;
  TSecretKeyPlace Place = TSecretKeyPlace::ThisRunOnly;
};

// The key of the file, a new one written to it when there is none, or one of this run alone.
TLoadedKey LoadOrCreateKeyFile(const QString& path)
{
  QFile file(path);
  if (file.exists()) {
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray text = file.readAll().trimmed();
      if (IsKeyText(text)) {
        if (file.permissions() & OthersMay)
          file.setPermissions(OwnerOnly);
        return {text, TSecretKeyPlace::KeyFile};
      }
    }
    return {RandomKeyText(), TSecretKeyPlace::ThisRunOnly};
  }
  const QByteArray key = RandomKeyText();
  QDir().mkpath(QFileInfo(path).absolutePath());
  // Made readable by the user alone before the key goes in.
  if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.setPermissions(OwnerOnly) &&
      file.write(key) == key.size() && file.flush())
    return {key, TSecretKeyPlace::KeyFile};
  return {key, TSecretKeyPlace::ThisRunOnly};
}

// The keyring's key when it keeps one. A key file from before keeps serving even where a
// keyring answers, so that the secrets saved under it stay readable; a new key goes into the
// keyring when it answers and takes it.
TLoadedKey LoadOrCreateUserKey(const QString& path, const std::optional<TSecretKeyring>& keyring)
{
  if (keyring) {
    if (const std::optional<QByteArray> kept = keyring->Read()) {
      if (IsKeyText(*kept))
        return {*kept, TSecretKeyPlace::Keyring};
      if (!kept->isEmpty())
        return {RandomKeyText(), TSecretKeyPlace::ThisRunOnly};
      if (!QFile::exists(path)) {
        const QByteArray key = RandomKeyText();
        if (keyring->Write(key))
          return {key, TSecretKeyPlace::Keyring};
      }
    }
  }
  return LoadOrCreateKeyFile(path);
}

struct TUserKeyCache {
  std::mutex Lock;
  std::optional<TSecretKeyring> Keyring;
  bool Loaded = false;
  QString LoadedFrom;
  TLoadedKey Key;
};

TUserKeyCache& UserKeyCache()
{
  static TUserKeyCache cache;
  return cache;
}

TLoadedKey LoadedUserKey()
{
  TUserKeyCache& cache = UserKeyCache();
  const std::lock_guard guard(cache.Lock);
  // Loaded again when the folder moved (tests point the user's folders elsewhere).
  if (const QString path = UserEngineSecretKeyFile(); !cache.Loaded || path != cache.LoadedFrom) {
    cache.Key = LoadOrCreateUserKey(path, cache.Keyring);
    cache.LoadedFrom = path;
    cache.Loaded = true;
  }
  return cache.Key;
}

// Scrambled first with the secret, it tells a text read under its own key from one that is not.
const QByteArray EngineSecretCheckMark = QByteArrayLiteral("DDSECRT1");

// Text as a password would be: valid UTF-8 without control characters.
bool IsPlausibleSecret(const QByteArray& bytes)
{
  return QUtf8StringView(bytes).isValidUtf8() &&
         std::none_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// The bytes up to the first zero byte, as the engine's callers take them.
QByteArray UpToZero(const QByteArray& bytes)
{
  const qsizetype end = bytes.indexOf('\0');
  return end < 0 ? bytes : bytes.left(end);
}

} // namespace

void SetSecretKeyring(std::optional<TSecretKeyring> keyring)
{
  TUserKeyCache& cache = UserKeyCache();
  const std::lock_guard guard(cache.Lock);
  cache.Keyring = std::move(keyring);
  cache.Loaded = false;
}

QString UserEngineSecretKeyFile()
{
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/deverir-dravent/engine-secret.key");
}

QByteArray UserEngineSecretKeyText() { return LoadedUserKey().Text; }

TSecretKeyPlace UserEngineSecretKeyPlace() { return LoadedUserKey().Place; }

QByteArray EncipherEngineSecret(const QByteArray& plain, const QByteArray& keyText)
{
  if (plain.isEmpty())
    return {};
  return BinToHexText(ScrambleBytes(EngineSecretCheckMark + plain, keyText));
}

namespace {

// The secret of bytes scrambled with the check mark under the key text; nothing for bytes
// scrambled otherwise.
std::optional<QByteArray> MarkedSecret(const QByteArray& scrambled, const QByteArray& keyText)
{
  if (const QByteArray plain = UnscrambleBytes(scrambled, keyText); plain.startsWith(EngineSecretCheckMark))
    return UpToZero(plain.mid(EngineSecretCheckMark.size()));
  return std::nullopt;
}

} // namespace

QByteArray DecipherEngineSecret(const QByteArray& hexText, const QByteArray& keyText)
{
  const QByteArray scrambled = HexTextToBin(hexText);
  if (scrambled.isEmpty())
    return {};
  if (std::optional<QByteArray> plain = MarkedSecret(scrambled, keyText))
    return *plain;
  const QByteArray old = UpToZero(UnscrambleBytes(scrambled, BuiltInEngineSecretKeyText()));
  return IsPlausibleSecret(old) ? old : QByteArray();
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

// No secret asks for no key: the key may be a round trip to the desktop's keyring.
QString EncryptUserSecret(const QString& text)
{
  if (text.isEmpty())
    return {};
  return QString::fromLatin1(EncipherEngineSecret(text.toUtf8(), UserEngineSecretKeyText()));
}

QString DecryptUserSecret(const QString& text)
{
  if (text.isEmpty())
    return {};
  const QByteArray scrambled = HexTextToBin(text.toLatin1());
  if (std::optional<QByteArray> plain = MarkedSecret(scrambled, UserEngineSecretKeyText()))
    return QString::fromUtf8(*plain);
  return DecryptStoredString(text);
}

/*
 * Checks the ciphering of secrets at three levels: raw bytes against fixed answers, stored strings
 * under a process-wide key text, and secrets under a key of one user. That user key comes from a
 * keyring, a key file or a fresh random value, and the tests pin which source wins and what gets
 * written. The key text, the keyring and the environment variables that lead to them are global,
 * so tests that change them put them back. Where threads take part, results are compared after
 * joining.
 */
#include "core/StoredSecrets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Puts the built-in key text back whatever a test does.
class StoredSecretKey : public testing::Test {
protected:
  // The key text is shared by the whole process, so a changed one would leak into later tests.
  // Empty text selects the built-in key again, and TearDown runs even after a failed assertion.
  void TearDown() override { SetStoredSecretKeyText({}); }
};

struct TScrambleCase {
  const char* Name;
  QByteArray KeyText;
  QString Plain;
  QByteArray Scrambled;
};

// Expected values computed apart from this code, from the published Blowfish and SHA-1 and the
// chaining rules: whole blocks chain through V := V xor C, a tail is XORed with the encrypted chain.
const TScrambleCase ScrambleCases[] = {
  {"ThreeBytes", "ABC", u"abc"_s, QByteArray::fromHex("6F5D67")},
  {"OneBlock", "ABC", u"12345678"_s, QByteArray::fromHex("0747269DBB4D051E")},
  {"BlockAndTail", "ABC", u"123456789"_s, QByteArray::fromHex("0747269DBB4D051EBD")},
  {"ManyBlocksNonAscii", "ABC", u"Grüße, 日本 ✓ 0123456789abcdef"_s,
   QByteArray::fromHex("D0E235B084ECF18F6A9BF55F174EA9AB07E210659D4FC18B4C4253DA99AE6101FA40E04B")},
  {"BuiltInKey", "6B2E94D1", u"Grüße, 日本 ✓ 0123456789abcdef"_s,
   QByteArray::fromHex("CF0C8576C80BF41042B35E8E3A5FD100642D1DE5C1D66902E42C7786416B12048F845905")},
};

class ScrambleKnownAnswers : public testing::TestWithParam<TScrambleCase> {};

// Unscrambling starts from the fixed bytes, not from the result one line earlier, so two errors
// that cancel out cannot pass. Output is as long as input: the 36 UTF-8 bytes of the non-ASCII
// text make four blocks of eight and a tail of four.
TEST_P(ScrambleKnownAnswers, BothDirections)
{
  const TScrambleCase& c = GetParam();
  const QByteArray plain = c.Plain.toUtf8();
  EXPECT_EQ(ScrambleBytes(plain, c.KeyText).toHex().toUpper(), c.Scrambled.toHex().toUpper());
  EXPECT_EQ(UnscrambleBytes(c.Scrambled, c.KeyText), plain);
}

INSTANTIATE_TEST_SUITE_P(StoredSecrets, ScrambleKnownAnswers, testing::ValuesIn(ScrambleCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Leading zeros drop out, so 0x00000ABC gives three characters, but zero still gives one digit.
// Texts already stored depend on the built-in key text staying as it is.
TEST(StoredSecrets, KeyTextIsUpperCaseHexWithoutLeadingZeros)
{
  EXPECT_EQ(SecretKeyText(0x6B2E94D1), QByteArray("6B2E94D1"));
  EXPECT_EQ(SecretKeyText(0x00000ABC), QByteArray("ABC"));
  EXPECT_EQ(SecretKeyText(0), QByteArray("0"));
  EXPECT_EQ(StoredSecretKeyText(), QByteArray("6B2E94D1"));
}

TEST(StoredSecrets, EncryptsUnderTheBuiltInKeyAsUpperCaseHex)
{
  const QString text = u"Grüße, 日本 ✓ 0123456789abcdef"_s;
  EXPECT_EQ(EncryptStoredString(text), u"CF0C8576C80BF41042B35E8E3A5FD100642D1DE5C1D66902E42C7786416B12048F845905"_s);
  EXPECT_EQ(EncryptStoredString(QString()), QString());
  EXPECT_EQ(DecryptStoredString(QString()), QString());
}

TEST(StoredSecrets, RoundTripsEveryLength)
{
  static const QRegularExpression upperHex(u"^[0-9A-F]*$"_s);
  // Byte counts around the eight-byte block: 1, 3, 8, 9, 16 and 17, then 12 for the Cyrillic text
  // and 15 for the mixed one. The last text contains a zero character, which the _s literal keeps,
  // so a cut at the zero would show.
  const QString texts[] = {u"a"_s,
                           u"abc"_s,
                           u"12345678"_s,
                           u"123456789"_s,
                           u"1234567890123456"_s,
                           u"12345678901234567"_s,
                           u"пароль"_s,
                           u"密码 and 🔑"_s,
                           u"tab\tnew\nline\0zero"_s};
  for (const QString& text : texts) {
    const QString scrambled = EncryptStoredString(text);
    // Two hex digits per UTF-8 byte, with no padding or header: six Cyrillic letters take 12 bytes
    // and give 24 digits.
    EXPECT_EQ(scrambled.size(), text.toUtf8().size() * 2) << text.toStdString();
    EXPECT_TRUE(upperHex.match(scrambled).hasMatch()) << scrambled.toStdString();
    EXPECT_NE(scrambled, QString::fromLatin1(text.toUtf8().toHex().toUpper()));
    EXPECT_EQ(DecryptStoredString(scrambled), text);
    // Lower-case digits read the same.
    EXPECT_EQ(DecryptStoredString(scrambled.toLower()), text);
  }
}

TEST_F(StoredSecretKey, AnotherKeyTextScramblesDifferently)
{
  const QString builtIn = EncryptStoredString(u"secret"_s);
  SetStoredSecretKeyText("1F2E3D4C");
  EXPECT_EQ(StoredSecretKeyText(), QByteArray("1F2E3D4C"));
  const QString other = EncryptStoredString(u"secret"_s);
  EXPECT_NE(other, builtIn);
  EXPECT_EQ(DecryptStoredString(other), u"secret"_s);
  EXPECT_NE(DecryptStoredString(builtIn), u"secret"_s);

  SetStoredSecretKeyText({});
  EXPECT_EQ(StoredSecretKeyText(), QByteArray("6B2E94D1"));
  EXPECT_EQ(DecryptStoredString(builtIn), u"secret"_s);
}

TEST(StoredSecrets, GarbageDecryptsToSomeTextWithoutHarm)
{
  const QString inputs[] = {u"Z"_s, u"XYZ!"_s, u"G7"_s, u"ÄÖÜ"_s, u"0123456789ABCDEF0"_s, QString(1000, u'F')};
  for (const QString& input : inputs) {
    const QString text = DecryptStoredString(input);
    EXPECT_LE(text.size(), input.toUtf8().size()) << input.toStdString();
  }
}

TEST(StoredSecrets, RunsOnManyThreadsAtOnce)
{
  std::vector<std::thread> threads;
  // Sized before the threads start, and thread t touches just element t, so the counters need no
  // lock. They are read after the joins.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 200; ++i) {
        const QString text = u"thread %1 value %2 ✓"_s.arg(t).arg(i);
        if (DecryptStoredString(EncryptStoredString(text)) != text)
          ++failures[t];
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace

namespace {

// The per-user key of the engine's secrets, with the user's configuration folder pointed at a
// folder of the test's own.
class UserEngineSecretKey : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    FSaved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", FFolder.path().toUtf8());
  }
  void TearDown() override
  {
    // Drops a keyring whose callbacks refer to locals of the finished test body.
    SetSecretKeyring(std::nullopt);
    qputenv("XDG_CONFIG_HOME", FSaved);
  }

  // gtest builds a new fixture object per test, so no key file carries over from one test to the
  // next.
  QTemporaryDir FFolder;
  QByteArray FSaved;
};

TEST_F(UserEngineSecretKey, IsRandomPerUserAndReadableByTheUserAlone)
{
  const QByteArray key = UserEngineSecretKeyText();
  EXPECT_EQ(key.size(), 64);
  EXPECT_NE(key, BuiltInEngineSecretKeyText());
  QFile file(UserEngineSecretKeyFile());
  // Qt also reports the rights of the current user, which repeat the owner's here, so they are
  // masked out. What is left must be exactly read and write for the owner, mode 0600 on Unix.
  EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), key);
  EXPECT_EQ(UserEngineSecretKeyText(), key);
  EXPECT_EQ(UserEngineSecretKeyPlace(), TSecretKeyPlace::KeyFile);

  // Another user (another folder) has another key.
  QTemporaryDir other;
  // The key must follow the folder although one was already handed out in this process, so a
  // remembered key has to be tied to its folder.
  qputenv("XDG_CONFIG_HOME", other.path().toUtf8());
  EXPECT_NE(UserEngineSecretKeyText(), key);
}

// The program's own secrets (the proxy password) are enciphered under the user's key: another
// user stores another text for the same password and cannot read this one; a text stored before
// under the stored-settings key still reads.
TEST_F(UserEngineSecretKey, TheProgramsOwnSecretsDependOnTheUsersKey)
{
  const QString password = u"proxy sëcret"_s;
  const QString mine = EncryptUserSecret(password);
  EXPECT_EQ(DecryptUserSecret(mine), password);
  EXPECT_NE(mine, EncryptStoredString(password));
  EXPECT_EQ(DecryptUserSecret(EncryptStoredString(password)), password);
  EXPECT_EQ(EncryptUserSecret(QString()), QString());
  EXPECT_EQ(DecryptUserSecret(QString()), QString());

  QTemporaryDir other;
  qputenv("XDG_CONFIG_HOME", other.path().toUtf8());
  EXPECT_NE(EncryptUserSecret(password), mine);
  EXPECT_NE(DecryptUserSecret(mine), password);
}

// Nine bytes are no key of 64. The call still delivers a key of full length, but reports it as
// lasting for this run and does not overwrite the file.
TEST_F(UserEngineSecretKey, AnUnreadableKeyFileIsLeftAlone)
{
  const QString path = UserEngineSecretKeyFile();
  QDir().mkpath(QFileInfo(path).absolutePath());
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a key");
  }
  const QByteArray key = UserEngineSecretKeyText();
  EXPECT_EQ(key.size(), 64);
  EXPECT_EQ(UserEngineSecretKeyPlace(), TSecretKeyPlace::ThisRunOnly);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("not a key"));
}

// Both have the length of a real key and differ from each other, so the key returned tells whether
// it came from the keyring or from the file.
const QByteArray KeptKey = QByteArray(64, 'A');
const QByteArray FileKey = QByteArray(64, 'B');

// A keyring of the test's own: what it keeps (nothing: it does not answer) and whether it takes
// a new key.
struct TKeyringCase {
  const char* Name;
  // No value and an empty value differ: without a value the keyring does not answer, while an
  // empty one is an answer saying that no key is kept yet.
  std::optional<QByteArray> Kept;
  bool TakesKeys;
  bool KeyFileBefore;
  TSecretKeyPlace Place;
  // The key given, empty for a new random one.
  QByteArray Key;
  bool KeyFileAfter;
};

// A key in the keyring wins even beside a key file. If the keyring is empty, an existing key file
// is used and its key is not copied over. A new key goes to the keyring if that takes it,
// otherwise to a file. When the keyring holds something that is no key, nothing is written
// anywhere and the key lasts for this run.
const TKeyringCase KeyringCases[] = {
  {"kept", KeptKey, true, false, TSecretKeyPlace::Keyring, KeptKey, false},
  {"kept beside a key file", KeptKey, true, true, TSecretKeyPlace::Keyring, KeptKey, true},
  {"new user", QByteArray(), true, false, TSecretKeyPlace::Keyring, {}, false},
  {"key file from before", QByteArray(), true, true, TSecretKeyPlace::KeyFile, FileKey, true},
  {"no answer", std::nullopt, true, false, TSecretKeyPlace::KeyFile, {}, true},
  {"no answer, key file", std::nullopt, true, true, TSecretKeyPlace::KeyFile, FileKey, true},
  {"refuses the key", QByteArray(), false, false, TSecretKeyPlace::KeyFile, {}, true},
  {"keeps no key text", QByteArray("garbage"), true, false, TSecretKeyPlace::ThisRunOnly, {}, false},
};

TEST_F(UserEngineSecretKey, TheKeyringKeepsTheKeyWhereItAnswers)
{
  for (const TKeyringCase& test : KeyringCases) {
    const QString path = UserEngineSecretKeyFile();
    // The passes share one folder: "kept beside a key file" leaves a file behind, and "new user"
    // must start without one.
    QFile::remove(path);
    if (test.KeyFileBefore) {
      QDir().mkpath(QFileInfo(path).absolutePath());
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(FileKey);
    }
    // The callbacks share this copy by reference. It lives for one pass, which is why the keyring
    // is taken away again at the end of the loop body.
    std::optional<QByteArray> kept = test.Kept;
    SetSecretKeyring(TSecretKeyring{[&] { return kept; },
                                    [&](const QByteArray& key) {
                                      if (test.TakesKeys)
                                        kept = key;
                                      return test.TakesKeys;
                                    }});
    // Relies on a newly installed keyring being asked afresh; a key remembered from the pass
    // before would fail the checks below.
    const QByteArray key = UserEngineSecretKeyText();
    EXPECT_EQ(UserEngineSecretKeyPlace(), test.Place) << test.Name;
    EXPECT_EQ(key.size(), 64) << test.Name;
    if (!test.Key.isEmpty())
      EXPECT_EQ(key, test.Key) << test.Name;
    if (test.Place == TSecretKeyPlace::Keyring)
      EXPECT_EQ(kept, key) << test.Name;
    else
      EXPECT_EQ(kept, test.Kept) << test.Name;
    EXPECT_EQ(QFile::exists(path), test.KeyFileAfter) << test.Name;
    // An older file must keep its own key when the keyring wins: "kept beside a key file" returns
    // the As and leaves the Bs on disk.
    if (QFile file(path); test.KeyFileAfter && file.open(QIODevice::ReadOnly))
      EXPECT_EQ(file.readAll(), test.Place == TSecretKeyPlace::KeyFile ? key : FileKey) << test.Name;
    SetSecretKeyring(std::nullopt);
  }
}

TEST_F(UserEngineSecretKey, TheKeyringIsAskedOnceOnTheFirstUseFromAnyThread)
{
  std::atomic<int> reads = 0, writes = 0;
  std::optional<QByteArray> kept = QByteArray();
  SetSecretKeyring(TSecretKeyring{[&] {
                                    ++reads;
                                    return kept;
                                  },
                                  [&](const QByteArray& key) {
                                    ++writes;
                                    kept = key;
                                    return true;
                                  }});
  EXPECT_EQ(reads, 0);

  std::vector<QByteArray> keys(4);
  std::vector<std::thread> threads;
  for (QByteArray& key : keys)
    threads.emplace_back([&key] { key = UserEngineSecretKeyText(); });
  const QByteArray key = UserEngineSecretKeyText();
  for (std::thread& thread : threads)
    thread.join();

  // Five requests, one read and one write: the later ones must share the first one's key, or two
  // threads could each store a key of their own.
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(kept, key);
  for (const QByteArray& other : keys)
    EXPECT_EQ(other, key);
}

// The desktop's keyring with the session bus pointed at a socket that is not there (unless the
// program connected to a bus earlier): the Secret Service does not answer, quickly and on every
// thread.
TEST(DesktopSecretKeyring, AnswersEveryThreadWithoutRunningTheCallersEvents)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(folder.filePath(u"no-bus"_s)));
  const TSecretKeyring keyring = DesktopSecretKeyring();

  std::optional<QByteArray> fromWorker = QByteArray("unset");
  // Joined at once, so the main thread handles no events meanwhile; a request that needed its
  // event loop would hang here.
  std::thread([&] { fromWorker = keyring.Read(); }).join();
  // An event posted to this thread waits until the request has returned.
  bool eventRan = false;
  // A queued call runs when the main thread next handles events. If Read ran an event loop on this
  // thread, the flag would already be set at the check below.
  QMetaObject::invokeMethod(
    qApp, [&] { eventRan = true; }, Qt::QueuedConnection);
  const std::optional<QByteArray> fromMain = keyring.Read();
  EXPECT_FALSE(eventRan);
  const std::optional<QByteArray> again = keyring.Read();
  QCoreApplication::processEvents();
  EXPECT_TRUE(eventRan);

  // Just the presence of an answer is compared, thread against thread, because a bus connected
  // earlier may still give one.
  EXPECT_EQ(fromWorker.has_value(), fromMain.has_value());
  EXPECT_EQ(again.has_value(), fromMain.has_value());
  // qgetenv gives a null array for an unset variable, which is restored by unsetting, not by an
  // empty value.
  if (savedBus.isNull())
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  else
    qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
}

TEST(EngineSecretForm, ReadsBackUnderItsKeyAndNoOther)
{
  const QByteArray key = QByteArray(64, 'C');
  const QByteArray other = QByteArray(64, 'D');
  for (const QByteArray& secret : {QByteArray("a"), QByteArray("Sèkret-4711"), QByteArray(300, 'x')}) {
    const QByteArray enciphered = EncipherEngineSecret(secret, key);
    EXPECT_EQ(enciphered, enciphered.toUpper());
    EXPECT_FALSE(enciphered.contains(secret.toHex().toUpper()));
    EXPECT_EQ(DecipherEngineSecret(enciphered, key), secret);
    // Under another key it is noticed, not read as nonsense.
    EXPECT_EQ(DecipherEngineSecret(enciphered, other), QByteArray()) << secret.constData();
  }
  // An empty result therefore stands both for an empty secret and for a text that the key does not
  // fit.
  EXPECT_EQ(EncipherEngineSecret(QByteArray(), key), QByteArray());
  EXPECT_EQ(DecipherEngineSecret(QByteArray(), key), QByteArray());
}

TEST(EngineSecretForm, ATextOfTheOldBuiltInKeyIsStillRead)
{
  const QByteArray secret("Sèkret-4711");
  const QByteArray old = ScrambleBytes(secret, BuiltInEngineSecretKeyText()).toHex().toUpper();
  EXPECT_EQ(DecipherEngineSecret(old, QByteArray(64, 'C')), secret);
  // Re-enciphered, it no longer reads under the built-in key alone.
  const QByteArray again = EncipherEngineSecret(DecipherEngineSecret(old, QByteArray(64, 'C')), QByteArray(64, 'C'));
  EXPECT_NE(again, old);
  // A new text under a wrong key must not slip through the reading of old texts and come out as
  // nonsense.
  EXPECT_EQ(DecipherEngineSecret(again, QByteArray(64, 'E')), QByteArray());
}

} // namespace

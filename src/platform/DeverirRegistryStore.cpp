/*
 * Keeps a registry tree in memory for each settings file, stores it as JSON and guards changes
 * against other threads and processes. A change takes the file's lock, loads the latest version,
 * alters that copy and replaces the file if the serialized text differs. An update bracket
 * stretches the same steps over many changes: it holds the mutex and the file lock from its
 * outermost begin to its end, and changes go to one shared version meanwhile. A file that exists
 * but cannot be read or parsed yields no tree to change, so it is not overwritten.
 */
#include "platform/DeverirRegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcRegistry, "deverir.registry", QtWarningMsg)

namespace {

// Another writer holds the lock for one short read-change-write; waiting longer means it hangs.
constexpr int LockTimeoutMs = 10000;
// A file is read only when it carries exactly this number, so raising it makes ParseRegistry
// refuse the files written before.
constexpr int FormatVersion = 1;

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The order of SubKeys. It must ignore case just as SameName does, or the binary search would miss
// names that differ in case.
bool NameBefore(const TRegKey& key, const QString& name) { return key.Name.compare(name, Qt::CaseInsensitive) < 0; }

// Needs keys sorted by NameBefore. The search stops at the first name not before the wanted one,
// which may be a different name, hence the second comparison. A template, so that it serves const
// and non-const lists; the pointer holds only until the list changes.
template <typename Keys>
auto FindSubKey(Keys& keys, const QString& name)
{
  const auto it = std::lower_bound(keys.begin(), keys.end(), name, NameBefore);
  return it != keys.end() && SameName(it->Name, name) ? &*it : nullptr;
}

QJsonValue DataToJson(const TRegData& data)
{
  struct {
    QJsonValue operator()(const QString& text) const { return text; }
    // Two hex digits a byte: the bytes 01 FF become "01ff".
    QJsonValue operator()(const QByteArray& bytes) const { return QString::fromLatin1(bytes.toHex()); }
    // A signed 64-bit number has room for the whole unsigned 32-bit range, so 4294967295 stays
    // positive.
    QJsonValue operator()(uint32_t number) const { return static_cast<qint64>(number); }
    // A JSON number cannot hold every 64-bit value exactly.
    QJsonValue operator()(uint64_t number) const { return QString::number(number); }
  } convert;
  return std::visit(convert, data);
}

std::optional<TRegData> TextFromJson(const QJsonValue& json)
{
  if (!json.isString())
    return std::nullopt;
  return json.toString();
}

std::optional<TRegData> BytesFromJson(const QJsonValue& json)
{
  const QString text = json.toString();
  // fromHex skips characters that are not hex digits instead of failing, so the text is checked
  // first. The isString test matters because anything but a string reads as "", which would pass
  // as an empty byte array.
  const bool hex = json.isString() && text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), [](QChar c) {
                     return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
                   });
  if (!hex)
    return std::nullopt;
  return QByteArray::fromHex(text.toLatin1());
}

std::optional<TRegData> DwordFromJson(const QJsonValue& json)
{
  // Anything but a number reads as -1 and is refused by the range test.
  const double number = json.toDouble(-1);
  // The range is tested before the cast, which is undefined for a double out of range. The
  // comparison then refuses fractions: 7.5 casts to 7, which differs.
  if (number < 0 || number > UINT32_MAX || number != static_cast<double>(static_cast<uint32_t>(number)))
    return std::nullopt;
  return static_cast<uint32_t>(number);
}

std::optional<TRegData> QwordFromJson(const QJsonValue& json)
{
  // Anything but a string reads as "", which does not convert; neither does a number too large for
  // 64 bits, such as 18446744073709551616.
  bool ok = false;
  const uint64_t number = json.toString().toULongLong(&ok);
  if (!ok)
    return std::nullopt;
  return number;
}

struct TTypeTag {
  QString Tag;
  std::optional<TRegData> (*FromJson)(const QJsonValue&);
};

// In the order of the alternatives of TRegData.
const TTypeTag TypeTags[] = {{u"REG_SZ"_s, TextFromJson},
                             {u"REG_BINARY"_s, BytesFromJson},
                             {u"REG_DWORD"_s, DwordFromJson},
                             {u"REG_QWORD"_s, QwordFromJson}};

// An unknown tag gives nullopt, which makes ReadValues refuse the file as a whole rather than lose
// the value at the next save.
std::optional<TRegData> DataFromJson(const QString& tag, const QJsonValue& json)
{
  for (const TTypeTag& type : TypeTags)
    if (type.Tag == tag)
      return type.FromJson(json);
  return std::nullopt;
}

// Writes the key and, by recursion, its subkeys. The tag is picked by the variant's index, so
// TypeTags must keep the order of TRegData's alternatives.
QJsonObject KeyToJson(const TRegKey& key, bool isRoot)
{
  QJsonArray values;
  for (const TRegValue& value : key.Values)
    values.append(QJsonObject{
      {u"Name"_s, value.Name}, {u"Type"_s, TypeTags[value.Data.index()].Tag}, {u"Data"_s, DataToJson(value.Data)}});
  QJsonArray keys;
  for (const TRegKey& subKey : key.SubKeys)
    keys.append(KeyToJson(subKey, false));
  QJsonObject json{{u"Values"_s, values}, {u"Keys"_s, keys}};
  if (!isRoot)
    json.insert(u"Name"_s, key.Name);
  return json;
}

// A backslash separates names in a path, so a key with one in its name could not be reached.
bool ValidKeyName(const QString& name) { return !name.isEmpty() && !name.contains(u'\\'); }

bool ReadValues(const QJsonArray& values, TRegKey& key)
{
  for (const QJsonValue& item : values) {
    const QJsonObject value = item.toObject();
    const QJsonValue name = value.value(u"Name"_s);
    const std::optional<TRegData> data = DataFromJson(value.value(u"Type"_s).toString(), value.value(u"Data"_s));
    // An empty name is the default value and is allowed, but the name must be there as a string.
    // Value ignores case, so "Size" and "size" in one key count as duplicates.
    if (!name.isString() || !data || key.Value(name.toString()))
      return false;
    key.Values.push_back({name.toString(), *data});
  }
  return true;
}

// Fills an empty key from its JSON. One bad entry at any depth fails the whole tree; key may then
// be half filled and must not be used.
bool KeyFromJson(const QJsonObject& json, TRegKey& key)
{
  if (!json.value(u"Values"_s).isArray() || !json.value(u"Keys"_s).isArray())
    return false;
  if (!ReadValues(json.value(u"Values"_s).toArray(), key))
    return false;
  for (const QJsonValue& item : json.value(u"Keys"_s).toArray()) {
    const QString name = item.toObject().value(u"Name"_s).toString();
    if (!ValidKeyName(name) || key.Find({name}))
      return false;
    // Create puts the subkey in its sorted place, so the order in the file does not matter. The
    // reference is used up before the next Create, which may move its siblings.
    if (!KeyFromJson(item.toObject(), key.Create({name})))
      return false;
  }
  return true;
}

} // namespace

TRegDataType DataTypeOf(const TRegData& data)
{
  // Indexed by the variant's alternative, so the order must follow TRegData, as that of TypeTags
  // does.
  constexpr TRegDataType types[] = {TRegDataType::Sz, TRegDataType::Binary, TRegDataType::Dword, TRegDataType::Qword};
  return types[data.index()];
}

// Walks down one name at a time. An empty path gives this key itself.
const TRegKey* TRegKey::Find(const QStringList& path) const
{
  const TRegKey* key = this;
  for (const QString& name : path)
    if (!(key = FindSubKey(key->SubKeys, name)))
      return nullptr;
  return key;
}

// as_const picks the const overload; without it this method would call itself without end. The
// cast is allowed because this object is not const.
TRegKey* TRegKey::Find(const QStringList& path) { return const_cast<TRegKey*>(std::as_const(*this).Find(path)); }

// Keys already there keep the case of their names; the missing ones are made on the way, and an
// empty path gives this key.
TRegKey& TRegKey::Create(const QStringList& path)
{
  TRegKey* key = this;
  for (const QString& name : path) {
    TRegKey* subKey = FindSubKey(key->SubKeys, name);
    if (!subKey) {
      // Inserting at the lower bound keeps the list sorted: "beta" goes between "Alpha" and
      // "Gamma". It may move the other subkeys, so pointers to them taken earlier no longer hold.
      const auto at = std::lower_bound(key->SubKeys.begin(), key->SubKeys.end(), name, NameBefore);
      subKey = &*key->SubKeys.insert(at, TRegKey{name, {}, {}});
    }
    key = subKey;
  }
  return *key;
}

bool TRegKey::RemoveSubKey(const QString& name)
{
  const auto it =
    std::find_if(SubKeys.begin(), SubKeys.end(), [&](const TRegKey& k) { return SameName(k.Name, name); });
  if (it == SubKeys.end())
    return false;
  SubKeys.erase(it);
  return true;
}

const TRegValue* TRegKey::Value(const QString& name) const
{
  const auto it =
    std::find_if(Values.begin(), Values.end(), [&](const TRegValue& v) { return SameName(v.Name, name); });
  return it == Values.end() ? nullptr : &*it;
}

// A value already there keeps its place and the case of its name and takes the new data, even of
// another type. A new one goes to the end, which keeps the values in order of creation.
void TRegKey::SetValue(const QString& name, const TRegData& data)
{
  if (TRegValue* value = const_cast<TRegValue*>(std::as_const(*this).Value(name)))
    value->Data = data;
  else
    Values.push_back({name, data});
}

bool TRegKey::RemoveValue(const QString& name)
{
  const auto it =
    std::find_if(Values.begin(), Values.end(), [&](const TRegValue& v) { return SameName(v.Name, name); });
  if (it == Values.end())
    return false;
  Values.erase(it);
  return true;
}

// Equal trees must give equal bytes, since SaveIfChanged compares them to see whether anything
// changed.
QByteArray SerializeRegistry(const TRegKey& root)
{
  const QJsonObject document{{u"Version"_s, FormatVersion}, {u"Root"_s, KeyToJson(root, true)}};
  return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

std::optional<TRegKey> ParseRegistry(const QByteArray& bytes)
{
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    return std::nullopt;
  const QJsonObject json = document.object();
  TRegKey root;
  // A missing version reads as 0 and a missing root as an empty object without its arrays; both
  // are refused. An empty file fails too, unlike a missing one, which Load takes as an empty tree.
  if (json.value(u"Version"_s).toInt() != FormatVersion || !KeyFromJson(json.value(u"Root"_s).toObject(), root))
    return std::nullopt;
  return root;
}

// A failed open leaves a negative handle, which Lock reports as false. O_CLOEXEC keeps a program
// started meanwhile from inheriting the handle and, with it, the lock.
TFileLock::TFileLock(const QString& fileName)
    : FHandle(::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
{}

// The source is left with -1, so its destructor does not close the handle and release the lock
// that has moved on.
TFileLock::TFileLock(TFileLock&& other) noexcept : FHandle(std::exchange(other.FHandle, -1)) {}

TFileLock::~TFileLock()
{
  if (FHandle >= 0)
    ::close(FHandle);
}

bool TFileLock::Lock(int timeoutMs)
{
  const QDeadlineTimer deadline(timeoutMs);
  // flock has no time limit of its own, so it is asked without blocking and tried again every 2
  // ms. A lock held elsewhere or a signal means another try; any other error ends the wait. At
  // least one try is made, even with a timeout of 0.
  while (FHandle >= 0 && ::flock(FHandle, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
      return false;
    QThread::msleep(2);
  }
  return FHandle >= 0;
}

// A replaced file shows by its inode, one edited in place by its times or size. Two stamps of a
// missing file are equal, so a file that stays missing is not loaded again and again.
bool TDeverirRegistryStore::TFileStamp::operator==(const TFileStamp& other) const
{
  const auto sameTime = [](const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  return Exists == other.Exists && Device == other.Device && Inode == other.Inode && Size == other.Size &&
         sameTime(Modified, other.Modified) && sameTime(Changed, other.Changed);
}

TSettingsSaveFailures& TSettingsSaveFailures::Instance()
{
  static TSettingsSaveFailures failures;
  return failures;
}

void TSettingsSaveFailures::Report(const QString& fileName)
{
  {
    // The guard ends before the signal is sent, so a slot called directly can use TakeUntold
    // without a deadlock. A file is reported once, however many saves fail.
    std::lock_guard guard(FLock);
    if (FReported.contains(fileName))
      return;
    FReported.append(fileName);
  }
  qCWarning(lcRegistry).noquote() << "Changes to the settings cannot be saved in" << fileName;
  emit Reported(fileName);
}

QStringList TSettingsSaveFailures::TakeUntold()
{
  std::lock_guard guard(FLock);
  // FTold counts the names already handed out: with three reported and FTold at 1, this gives the
  // last two, and the next call gives none.
  const QStringList untold = FReported.mid(FTold);
  FTold = FReported.size();
  return untold;
}

// One store for each file name, so all handles in the process share its tree and mutex. Stores are
// not removed from the map, so the reference stays good for callers to keep.
TDeverirRegistryStore& TDeverirRegistryStore::ForFile(const QString& fileName)
{
  static std::mutex mutex;
  static std::map<QString, std::unique_ptr<TDeverirRegistryStore>> stores;
  std::lock_guard guard(mutex);
  std::unique_ptr<TDeverirRegistryStore>& store = stores[fileName];
  if (!store)
    store = std::make_unique<TDeverirRegistryStore>(fileName);
  return *store;
}

TDeverirRegistryStore::TDeverirRegistryStore(const QString& fileName) : FFileName(fileName) {}

TDeverirRegistryStore::TFileStamp TDeverirRegistryStore::StampOf(const struct stat& info)
{
  return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

TDeverirRegistryStore::TFileContents TDeverirRegistryStore::Load() const
{
  QFile file(FFileName);
  // A missing file is an empty tree, ready for a first write; one that exists but does not open
  // has no tree, which stops LockLatest from replacing it.
  if (!file.open(QIODevice::ReadOnly))
    return {TFileStamp{}, file.exists() ? std::nullopt : std::optional<TRegKey>(TRegKey{})};
  // The stamp of the very file read, so that a replacement in between is noticed next time.
  struct stat info {};
  TFileContents contents;
  if (::fstat(file.handle(), &info) == 0)
    contents.Stamp = StampOf(info);
  contents.Root = ParseRegistry(file.readAll());
  if (!contents.Root) {
    qCWarning(lcRegistry).noquote() << "The settings file" << FFileName << "cannot be read; its settings are not used";
    // It is never overwritten, so no change can be kept.
    TSettingsSaveFailures::Instance().Report(FFileName);
  }
  return contents;
}

void TDeverirRegistryStore::Refresh()
{
  struct stat info {};
  const TFileStamp current =
    ::stat(QFile::encodeName(FFileName).constData(), &info) == 0 ? StampOf(info) : TFileStamp{};
  if (FLoaded && current == FStamp)
    return;
  TFileContents contents = Load();
  // The stamp comes from Load and not from the stat above, as the file may have been replaced
  // between the two.
  FStamp = contents.Stamp;
  // Readers see an unreadable file as empty and so fall back to their defaults.
  FRoot = contents.Root ? std::move(*contents.Root) : TRegKey{};
  FLoaded = true;
}

std::optional<TDeverirRegistryStore::TLockedVersion> TDeverirRegistryStore::LockLatest()
{
  // The folder holds the settings and the key that enciphers stored secrets: the user's alone.
  const QString folder = QFileInfo(FFileName).path();
  const bool folderMade = QDir().mkpath(folder) &&
                          QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner);
  // The lock sits on a file of its own because a save replaces the settings file: a lock on that
  // one would stay with the old inode, and another writer could lock the new one.
  TFileLock lock(FFileName + u".lock"_s);
  if (!folderMade || !lock.Lock(LockTimeoutMs)) {
    TSettingsSaveFailures::Instance().Report(FFileName);
    return std::nullopt;
  }
  // Loaded only once the lock is held, so that changes another process has just saved are kept.
  TFileContents contents = Load();
  if (!contents.Root)
    return std::nullopt;
  // Taken from the parsed tree and not from the file's bytes, so that a file merely laid out
  // differently does not count as changed. It must come before the tree is moved away in the next
  // line.
  QByteArray saved = SerializeRegistry(*contents.Root);
  return TLockedVersion{std::move(lock), std::move(*contents.Root), std::move(saved)};
}

bool TDeverirRegistryStore::SaveIfChanged(const TLockedVersion& version)
{
  // Take up the file again on the next read: it may have been replaced just now.
  FLoaded = false;
  const QByteArray bytes = SerializeRegistry(version.Root);
  if (bytes == version.Saved)
    return true;
  QSaveFile file(FFileName);
  bool saved = file.open(QIODevice::WriteOnly);
  if (saved) {
    // The user's settings are the user's own, as the platform's per-user registry is.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QSaveFile writes to a temporary file and commit puts it in place of the old one; after a
    // short write or a failed commit the old file stands as it was.
    saved = file.write(bytes) == bytes.size() && file.commit();
  }
  if (!saved)
    TSettingsSaveFailures::Instance().Report(FFileName);
  return saved;
}

bool TDeverirRegistryStore::Modify(const std::function<bool(TRegKey&)>& change)
{
  std::lock_guard guard(FMutex);
  // Other threads wait at the mutex during a bracket, so a depth above 0 here means that this
  // thread opened it. The change goes to the shared version and is saved at the end; if the
  // bracket got no lock, it fails.
  if (FUpdateDepth > 0)
    return FUpdate && change(FUpdate->Root);
  std::optional<TLockedVersion> version = LockLatest();
  // The change works on a copy of its own, so one that answers false is dropped along with the
  // copy.
  return version && change(version->Root) && SaveIfChanged(*version);
}

void TDeverirRegistryStore::BeginUpdate()
{
  // Held beyond this method, until the matching EndUpdate on the same thread; nested brackets lock
  // it once for each level.
  FMutex.lock();
  if (FUpdateDepth++ > 0)
    return;
  // On failure FUpdate stays empty but the depth still counts: Modify then answers false, and so
  // does the outermost EndUpdate.
  if (std::optional<TLockedVersion> version = LockLatest())
    FUpdate.emplace(std::move(*version));
}

bool TDeverirRegistryStore::EndUpdate(bool save)
{
  bool saved = true;
  if (--FUpdateDepth == 0) {
    saved = FUpdate.has_value();
    if (FUpdate && save)
      saved = SaveIfChanged(*FUpdate);
    // Dropped changes were never in the file: read it again.
    FLoaded = false;
    // Releases the file lock, so it must come after the save.
    FUpdate.reset();
  }
  // Undoes one lock of BeginUpdate at each level, so other threads get in only after the outermost
  // end.
  FMutex.unlock();
  return saved;
}

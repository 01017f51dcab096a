/*
 * Turns calls on a registry handle into short functions that run on the key tree of a shared
 * store, reads through Read and changes through Modify. A handle keeps a root, a path and a
 * read-only flag but no pointer into the tree, so the path is looked up anew in each call and a
 * key deleted meanwhile is simply not found. A change function that answers false keeps Modify
 * from saving. The update object brackets such changes between one BeginUpdate and one EndUpdate
 * of the same store.
 */
#include "platform/DeverirRegistry.h"

#include "platform/DeverirRegistryStore.h"

#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

const QString StoreFile = u"deverir-dravent/registry.conf"_s;

// The first file in $XDG_CONFIG_DIRS, the first folder there when none exists.
QString LocalMachineFile()
{
  // Empty entries are dropped, so an unset variable and one holding just ":" both lead to
  // /etc/xdg. With "/a:/b" and the file only in /b, the loop below picks the one in /b.
  QStringList folders = qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts);
  if (folders.isEmpty())
    folders.append(u"/etc/xdg"_s);
  for (const QString& folder : std::as_const(folders))
    if (QFileInfo::exists(folder + u'/' + StoreFile))
      return folder + u'/' + StoreFile;
  // This file does not exist; the store reads a missing file as an empty tree.
  return folders.first() + u'/' + StoreFile;
}

// The file name is worked out on each call, so a machine file that appears later is found without
// a new handle.
TDeverirRegistryStore& StoreOf(TRegRoot root)
{
  return TDeverirRegistryStore::ForFile(TDeverirRegistry::FileName(root));
}

} // namespace

TDeverirRegistry::TDeverirRegistry(TRegRoot root) : FRoot(root) {}

QString TDeverirRegistry::FileName(TRegRoot root)
{
  if (root == TRegRoot::LocalMachine)
    return LocalMachineFile();
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + StoreFile;
}

QStringList TDeverirRegistry::Resolve(const QString& key) const
{
  // With "Software\A" open, "B\C" gives Software, A, B, C, while "\B" gives just B. An empty key
  // gives the open key itself.
  QStringList path = key.startsWith(u'\\') ? QStringList() : FCurrentKey;
  path.append(key.split(u'\\', Qt::SkipEmptyParts));
  return path;
}

// Both tests are needed: CloseKey clears the flag, and the local machine's root must still refuse
// writes.
bool TDeverirRegistry::Writable() const { return !FReadOnly && FRoot == TRegRoot::CurrentUser; }

bool TDeverirRegistry::OpenKey(const QString& key, bool canCreate)
{
  // Resolved before FCurrentKey changes, since a relative key counts from the key open until now.
  const QStringList path = Resolve(key);
  // An existing key is opened from the store as it is read; only a missing one takes the lock
  // and a fresh read of the file.
  const bool opened = KeyExists(key) || (canCreate && FRoot == TRegRoot::CurrentUser && CreatePath(path));
  if (!opened)
    return false;
  FCurrentKey = path;
  // A successful open sets the flag anew, so a handle opened read-only before becomes writable
  // again in the user's store.
  FReadOnly = FRoot == TRegRoot::LocalMachine;
  return true;
}

bool TDeverirRegistry::OpenKeyReadOnly(const QString& key)
{
  if (!KeyExists(key))
    return false;
  FCurrentKey = Resolve(key);
  FReadOnly = true;
  return true;
}

void TDeverirRegistry::CloseKey()
{
  FCurrentKey.clear();
  FReadOnly = false;
}

QString TDeverirRegistry::CurrentPath() const { return FCurrentKey.join(u'\\'); }

bool TDeverirRegistry::KeyExists(const QString& key) const
{
  const QStringList path = Resolve(key);
  return StoreOf(FRoot).Read([&](const TRegKey& root) { return root.Find(path) != nullptr; });
}

// Creates just the missing parts of the path. When all exist, the tree stays the same and the
// store has nothing to write.
bool TDeverirRegistry::CreatePath(const QStringList& path)
{
  return StoreOf(FRoot).Modify([&](TRegKey& root) {
    root.Create(path);
    return true;
  });
}

bool TDeverirRegistry::CreateKey(const QString& key) { return Writable() && CreatePath(Resolve(key)); }

bool TDeverirRegistry::DeleteKey(const QString& key)
{
  const QStringList path = Resolve(key);
  // An empty path is the root, which has no parent to remove it from. An empty key with a key open
  // deletes that open key; the handle keeps its path, and later reads find nothing there.
  if (path.isEmpty() || !Writable())
    return false;
  return StoreOf(FRoot).Modify([&](TRegKey& root) {
    TRegKey* parent = root.Find(path.mid(0, path.size() - 1));
    return parent && parent->RemoveSubKey(path.last());
  });
}

QStringList TDeverirRegistry::GetKeyNames() const
{
  // The names are copied out, so the list does not depend on the tree afterwards. A missing key
  // gives an empty list, just as a key without subkeys does.
  return StoreOf(FRoot).Read([&](const TRegKey& root) {
    QStringList names;
    if (const TRegKey* key = root.Find(FCurrentKey))
      for (const TRegKey& subKey : key->SubKeys)
        names.append(subKey.Name);
    return names;
  });
}

QStringList TDeverirRegistry::GetValueNames() const
{
  return StoreOf(FRoot).Read([&](const TRegKey& root) {
    QStringList names;
    if (const TRegKey* key = root.Find(FCurrentKey))
      for (const TRegValue& value : key->Values)
        names.append(value.Name);
    return names;
  });
}

bool TDeverirRegistry::HasSubKeys() const { return !GetKeyNames().isEmpty(); }

bool TDeverirRegistry::ValueExists(const QString& name) const { return GetDataType(name) != TRegDataType::None; }

TRegDataType TDeverirRegistry::GetDataType(const QString& name) const
{
  return StoreOf(FRoot).Read([&](const TRegKey& root) {
    const TRegKey* key = root.Find(FCurrentKey);
    const TRegValue* value = key ? key->Value(name) : nullptr;
    return value ? DataTypeOf(value->Data) : TRegDataType::None;
  });
}

// A missing key, a missing value and a value of another type all end as nullopt. The type must
// match exactly: a value written by WriteDword is not widened for ReadQword.
template <typename T>
std::optional<T> TDeverirRegistry::ReadValue(const QString& name) const
{
  return StoreOf(FRoot).Read([&](const TRegKey& root) -> std::optional<T> {
    const TRegKey* key = root.Find(FCurrentKey);
    const TRegValue* value = key ? key->Value(name) : nullptr;
    if (const T* data = value ? std::get_if<T>(&value->Data) : nullptr)
      return *data;
    return std::nullopt;
  });
}

std::optional<uint32_t> TDeverirRegistry::ReadDword(const QString& name) const { return ReadValue<uint32_t>(name); }

std::optional<uint64_t> TDeverirRegistry::ReadQword(const QString& name) const { return ReadValue<uint64_t>(name); }

std::optional<QString> TDeverirRegistry::ReadString(const QString& name) const { return ReadValue<QString>(name); }

std::optional<QByteArray> TDeverirRegistry::ReadBinary(const QString& name) const
{
  return ReadValue<QByteArray>(name);
}

// Does not create the key: if it is gone, the false answer makes Modify leave the file alone.
template <typename T>
bool TDeverirRegistry::WriteValue(const QString& name, const T& value)
{
  if (!Writable())
    return false;
  return StoreOf(FRoot).Modify([&](TRegKey& root) {
    TRegKey* key = root.Find(FCurrentKey);
    if (key)
      key->SetValue(name, value);
    return key != nullptr;
  });
}

bool TDeverirRegistry::WriteDword(const QString& name, uint32_t value) { return WriteValue(name, value); }

bool TDeverirRegistry::WriteQword(const QString& name, uint64_t value) { return WriteValue(name, value); }

bool TDeverirRegistry::WriteString(const QString& name, const QString& value) { return WriteValue(name, value); }

bool TDeverirRegistry::WriteBinary(const QString& name, const QByteArray& value) { return WriteValue(name, value); }

bool TDeverirRegistry::DeleteValue(const QString& name)
{
  if (!Writable())
    return false;
  return StoreOf(FRoot).Modify([&](TRegKey& root) {
    TRegKey* key = root.Find(FCurrentKey);
    return key && key->RemoveValue(name);
  });
}

TDeverirRegistryUpdate::TDeverirRegistryUpdate(TRegRoot root) : FStore(StoreOf(root)) { FStore.BeginUpdate(); }

// A bracket left by an early return still saves what was written so far; call Discard first to
// drop it. The result is lost here, so a caller that needs it uses Commit.
TDeverirRegistryUpdate::~TDeverirRegistryUpdate()
{
  if (!FEnded)
    FStore.EndUpdate(true);
}

bool TDeverirRegistryUpdate::Commit()
{
  // Each EndUpdate must match one BeginUpdate, so the destructor has to know that the bracket is
  // closed. Call either Commit or Discard, and only once.
  FEnded = true;
  return FStore.EndUpdate(true);
}

// On an inner bracket this ends that level only; its changes stay with the outermost one, which
// decides over them.
void TDeverirRegistryUpdate::Discard()
{
  FEnded = true;
  FStore.EndUpdate(false);
}

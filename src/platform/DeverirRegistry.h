// The program's settings store, shaped like the platform registry the program was written
// against, so that code reading and writing registry keys keeps its form.
//
// Keys are paths of names separated by "\" ("Software\Ambervale\DeverirOrvanta"); each key
// holds subkeys and typed values, one of which may be the unnamed default value (name "").
// Key and value names compare without regard to letter case and keep the case they were
// first written in. A value is read only as the type it was written with: an absent value or
// one of another type reads as nothing, and the caller keeps its default.
//
// The current user's store is one file, $XDG_CONFIG_HOME/deverir-dravent/registry.conf,
// readable and writable by its owner only. Every write is immediate: under a lock file it
// reads the file afresh, applies its one change and replaces the file atomically, so a crash
// never leaves half a file and two processes writing at once both keep their values. The
// local machine's store is read-only: the first deverir-dravent/registry.conf found in
// $XDG_CONFIG_DIRS (default /etc/xdg).
//
// A TDeverirRegistry object is a handle with at most one open key, used by one thread at a
// time; any number of handles, on any threads, may use the same store.
//
// Each write locks, rewrites and flushes the file, which takes milliseconds: code that writes
// many values at once brackets them in a TDeverirRegistryUpdate.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The value types, numbered as the platform numbers REG_SZ, REG_BINARY, REG_DWORD, REG_QWORD.
enum class TRegDataType : uint32_t { None = 0, Sz = 1, Binary = 3, Dword = 4, Qword = 11 };

enum class TRegRoot { CurrentUser, LocalMachine };

class TDeverirRegistryStore;

class TDeverirRegistry {
public:
  explicit TDeverirRegistry(TRegRoot root = TRegRoot::CurrentUser);

  // A key path that starts with "\" is taken from the root; any other path from the open key
  // (from the root when none is open). Empty names between delimiters are skipped.

  // Opens the key; with canCreate it creates the missing keys on the way (never in the
  // read-only local-machine store). On failure the key open before stays open.
  [[nodiscard]] bool OpenKey(const QString& key, bool canCreate);
  // Opens an existing key for reading: writes through this handle fail until it is closed.
  [[nodiscard]] bool OpenKeyReadOnly(const QString& key);
  // Back to the root; reads and writes then act on the root key.
  void CloseKey();
  // The open key's path from the root, without a leading "\"; empty at the root.
  QString CurrentPath() const;

  bool KeyExists(const QString& key) const;
  // Creating and deleting keys fail on a read-only handle, as writing values does.
  bool CreateKey(const QString& key);
  // Deletes the key with all its subkeys and values. The root cannot be deleted.
  bool DeleteKey(const QString& key);
  // The names of the open key's subkeys, in alphabetical order ignoring letter case.
  QStringList GetKeyNames() const;
  // The names of the open key's values in the order they were created; "" is the default value.
  QStringList GetValueNames() const;
  bool HasSubKeys() const;

  bool ValueExists(const QString& name) const;
  // None when the value does not exist.
  TRegDataType GetDataType(const QString& name) const;

  std::optional<uint32_t> ReadDword(const QString& name) const;
  std::optional<uint64_t> ReadQword(const QString& name) const;
  std::optional<QString> ReadString(const QString& name) const;
  std::optional<QByteArray> ReadBinary(const QString& name) const;

  // A write replaces the value, whatever its type was. It fails on a read-only handle, on a
  // key deleted meanwhile, and when the store's file cannot be locked, read or replaced.
  bool WriteDword(const QString& name, uint32_t value);
  bool WriteQword(const QString& name, uint64_t value);
  bool WriteString(const QString& name, const QString& value);
  bool WriteBinary(const QString& name, const QByteArray& value);
  bool DeleteValue(const QString& name);

  // The file that holds the store of root.
  static QString FileName(TRegRoot root);

private:
  QStringList Resolve(const QString& key) const;
  bool CreatePath(const QStringList& path);
  bool Writable() const;
  template <typename T>
  bool WriteValue(const QString& name, const T& value);
  template <typename T>
  std::optional<T> ReadValue(const QString& name) const;

  TRegRoot FRoot;
  QStringList FCurrentKey;
  bool FReadOnly = false;
};

// While it lives, the writes of every handle to root's store go to one version of the file,
// held locked, and are saved together when the object ends; the thread that made it sees
// them at once, other threads of the process wait for the end, other processes see them
// after it. Brackets nest; the outermost one saves. Use it on one thread, for a short run of
// writes.
class TDeverirRegistryUpdate {
public:
  explicit TDeverirRegistryUpdate(TRegRoot root = TRegRoot::CurrentUser);
  ~TDeverirRegistryUpdate();
  TDeverirRegistryUpdate(const TDeverirRegistryUpdate&) = delete;
  TDeverirRegistryUpdate& operator=(const TDeverirRegistryUpdate&) = delete;

  // Ends the bracket now. The outermost one saves: true when the changes are in the file (or
  // there were none); an inner one answers true. Discard drops the outermost bracket's changes
  // instead, so that a run of writes that failed half-way leaves the file as it was.
  bool Commit();
  void Discard();

private:
  TDeverirRegistryStore& FStore;
  bool FEnded = false;
};

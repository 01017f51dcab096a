// The tree of keys and typed values behind TDeverirRegistry, and the file that holds one tree.
#pragma once

#include "platform/DeverirRegistry.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <sys/types.h>

struct stat;

#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

// The alternative held is the value's type, so a value cannot change type by being read.
using TRegData = std::variant<QString, QByteArray, uint32_t, uint64_t>;

TRegDataType DataTypeOf(const TRegData& data);

struct TRegValue {
  QString Name;
  TRegData Data;
};

// Names are found without regard to letter case.
struct TRegKey {
  QString Name;
  std::vector<TRegValue> Values; // in the order of creation
  std::vector<TRegKey> SubKeys;  // in alphabetical order ignoring letter case

  const TRegKey* Find(const QStringList& path) const;
  TRegKey* Find(const QStringList& path);
  // Finds the key of path, creating the keys that are missing.
  TRegKey& Create(const QStringList& path);
  [[nodiscard]] bool RemoveSubKey(const QString& name);

  const TRegValue* Value(const QString& name) const;
  // Replaces the value's data, or adds the value after the others.
  void SetValue(const QString& name, const TRegData& data);
  [[nodiscard]] bool RemoveValue(const QString& name);
};

// The file form: a JSON document of nested keys, each value with its type tag.
QByteArray SerializeRegistry(const TRegKey& root);
// Nothing when the bytes are not a whole, valid store.
std::optional<TRegKey> ParseRegistry(const QByteArray& bytes);

// An exclusive lock on a lock file that the kernel drops when the holding process ends, so that
// a writer killed while holding it never keeps the others waiting. Released when destroyed.
class TFileLock {
public:
  explicit TFileLock(const QString& fileName);
  TFileLock(TFileLock&& other) noexcept;
  TFileLock& operator=(TFileLock&&) = delete;
  ~TFileLock();

  // Waits at most timeoutMs for the other holders.
  bool Lock(int timeoutMs);

private:
  int FHandle;
};

// The settings files whose changes cannot be saved in this run (the file cannot be read, or not
// written, or its lock not taken), so that the user can be told where; each file is reported
// once. Any thread; the signal reaches receivers on their own thread.
class TSettingsSaveFailures : public QObject {
  Q_OBJECT
public:
  static TSettingsSaveFailures& Instance();

  void Report(const QString& fileName);
  // The files reported and not yet taken, in the order they were reported; each is handed out
  // once, so that the user hears of it in one window.
  QStringList TakeUntold();

signals:
  void Reported(const QString& fileName);

private:
  std::mutex FLock;
  QStringList FReported;
  qsizetype FTold = 0;
};

// The tree of one file, shared by every handle of this process that uses the file. Reads see
// the file's latest version; a change is applied to the file's latest version under the lock
// file and saved at once, or at the end of the update that is open. A file that exists but
// cannot be parsed reads as an empty store and is never overwritten.
class TDeverirRegistryStore {
public:
  static TDeverirRegistryStore& ForFile(const QString& fileName);

  explicit TDeverirRegistryStore(const QString& fileName);

  template <typename F>
  auto Read(F reader)
  {
    std::lock_guard guard(FMutex);
    if (FUpdate)
      return reader(static_cast<const TRegKey&>(FUpdate->Root));
    Refresh();
    return reader(static_cast<const TRegKey&>(FRoot));
  }

  // change returns false to give up; the file is replaced only when the tree really changed.
  bool Modify(const std::function<bool(TRegKey&)>& change);

  // Holds the store for the calling thread until the matching EndUpdate, which saves the
  // changes (or, without save, drops them) when it ends the outermost update; false when the
  // store could not be locked or the file not replaced.
  void BeginUpdate();
  bool EndUpdate(bool save);

private:
  // What tells one version of the file from another: replacing gives a new inode and times.
  struct TFileStamp {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    timespec Changed{};
    bool operator==(const TFileStamp& other) const;
  };
  struct TFileContents {
    TFileStamp Stamp;
    std::optional<TRegKey> Root; // nothing when the file exists but is unreadable
  };

  static TFileStamp StampOf(const struct stat& info);
  // The file's latest version, locked against other writers while it is changed.
  struct TLockedVersion {
    TFileLock Lock;
    TRegKey Root;
    QByteArray Saved; // the file form of the version read
  };

  TFileContents Load() const;
  void Refresh();
  std::optional<TLockedVersion> LockLatest();
  [[nodiscard]] bool SaveIfChanged(const TLockedVersion& version);

  QString FFileName;
  // Recursive: an update holds it from its beginning to its end, and the same thread's reads
  // and writes go on meanwhile.
  std::recursive_mutex FMutex;
  int FUpdateDepth = 0;
  std::optional<TLockedVersion> FUpdate; // while an update is open and its version locked
  TFileStamp FStamp;
  TRegKey FRoot;
  bool FLoaded = false;
};

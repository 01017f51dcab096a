// The index GTK's gtk-update-icon-cache writes beside a theme's index.theme (icon-theme.cache):
// for each icon name, the theme's folders that hold it and the kinds of file there. With it an
// icon is found without asking the file system about every folder of the theme.
#pragma once

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace ThemeImages {

class TIconThemeCache {
public:
  // What a folder holds of one icon (the cache's own flags).
  enum TFileKind : uint16_t { Xpm = 1, Svg = 2, Png = 4 };

  // Opens root/icon-theme.cache when it is at least as new as the theme folder, as GTK trusts it;
  // otherwise, or when the file is not a cache of the version GTK writes, the cache is not valid.
  explicit TIconThemeCache(const QString& root);

  bool IsValid() const { return FData != nullptr; }
  // The folders the cache lists, relative to the theme folder ("48x48/apps").
  const QStringList& Directories() const { return FDirectories; }
  // The folders that hold the icon with the kinds of file each holds; empty when none does or the
  // cache is not valid. A damaged cache gives what it can read within the file, never more.
  QHash<QString, uint16_t> Find(const QString& iconName) const;

private:
  bool Holds(uint64_t offset, uint64_t length) const { return offset <= FSize && length <= FSize - offset; }
  uint16_t Read16(uint64_t offset) const;
  uint32_t Read32(uint64_t offset) const;
  // The zero-terminated text at offset, or nullptr when it does not end inside the file.
  const char* Text(uint64_t offset) const;
  QStringList ReadDirectories() const;

  QFile FFile;
  const uchar* FData = nullptr;
  uint32_t FSize = 0;
  QStringList FDirectories;
};

} // namespace ThemeImages

// Theme icons as they were rendered, kept in one file between runs: a start that shows the icons
// it showed last time neither searches the icon themes nor renders their SVG files. The file
// carries a stamp of what its pictures were made from (the program and the installed icon themes);
// a file with another stamp, or damaged, is ignored as a whole and written afresh.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>

#include <mutex>
#include <optional>

namespace ThemeImages {

class TRenderedImageStore {
public:
  // Reads the file when it carries the stamp; otherwise the store starts empty.
  TRenderedImageStore(const QString& filePath, const QByteArray& stamp);

  // The picture kept under the key (a null image when the icon was looked for and not found), or
  // nothing when the store does not know the key.
  std::optional<QImage> Find(const QString& key);
  void Insert(const QString& key, const QImage& image);
  // Writes the pictures asked for or added in this run, once something was added since the file
  // was read or last written; false only when writing failed.
  bool Save();

private:
  void Read();

  QString FFilePath;
  QByteArray FStamp;
  std::mutex FMutex;
  QHash<QString, QImage> FImages;
  QSet<QString> FUsed;
  bool FAdded = false;
};

} // namespace ThemeImages

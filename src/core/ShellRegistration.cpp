#include "core/ShellRegistration.h"

#include "platform/DeverirRegistry.h"

#include "ProductInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString ClassesKey = u"\\SOFTWARE\\Classes\\"_s;
const QStringList WorkspaceExtensions = {u".qbi"_s, u".qcharts"_s};
const QStringList UrlSchemes = {u"deverir"_s, u"deverir+biworkspace"_s, u"deverirbi"_s};

// The desktop's names for what the program opens: one file type per workspace extension, one
// scheme handler per URL scheme.
const QStringList WorkspaceMimeTypes = {u"application/x-deverir-qbi"_s, u"application/x-deverir-qcharts"_s};

QStringList SchemeMimeTypes()
{
  QStringList types;
  for (const QString& scheme : UrlSchemes)
    types.append(u"x-scheme-handler/"_s + scheme);
  return types;
}

QString ExecutablePath() { return QCoreApplication::applicationFilePath(); }

// Opens the key below "SOFTWARE\Classes\", creating it, for the writes of fill; a key that
// cannot be opened is passed over.
void WithClassesKey(const QString& subKey, const std::function<void(TDeverirRegistry&)>& fill)
{
  TDeverirRegistry key;
  if (key.OpenKey(ClassesKey + subKey, true))
    fill(key);
}

// keepPresent: a value already there, whoever wrote it, stays as it is.
void WriteText(TDeverirRegistry& key, const QString& name, const QString& data, bool keepPresent)
{
  if (!keepPresent || !key.ValueExists(name))
    key.WriteString(name, data);
}

QString QuotedCommand(const QString& executable, const QString& arguments)
{
  return u'"' + executable + u"\" "_s + arguments;
}

void RegisterApplicationKey(const QString& executable, bool force)
{
  const QString appKey = u"Applications\\"_s + GetRegisteredExeName();
  WithClassesKey(appKey, [&](TDeverirRegistry& key) {
    WriteText(key, QString(), GetFriendlyAppName(), false);
    WriteText(key, u"ApplicationIcon"_s, executable + u",0"_s, !force);
  });
  WithClassesKey(appKey + u"\\DefaultIcon"_s,
                 [&](TDeverirRegistry& key) { WriteText(key, QString(), executable + u",1"_s, !force); });
  WithClassesKey(appKey + u"\\shell\\open"_s,
                 [&](TDeverirRegistry& key) { WriteText(key, u"FriendlyAppName"_s, GetFriendlyAppName(), false); });
  WithClassesKey(appKey + u"\\shell\\open\\command"_s, [&](TDeverirRegistry& key) {
    WriteText(key, QString(), QuotedCommand(executable, u"\"%1\""_s), !force);
  });
}

void RegisterOpenWithListEntry(const QString& extension)
{
  WithClassesKey(extension + u"\\OpenWithList\\"_s + GetRegisteredExeName(), [](TDeverirRegistry&) {});
}

void RegisterUrlProtocol(const QString& executable, const QString& scheme, bool force)
{
  WithClassesKey(scheme, [&](TDeverirRegistry& key) {
    WriteText(key, QString(), u"URL:"_s + scheme, false);
    WriteText(key, u"URL Protocol"_s, QString(), false);
  });
  WithClassesKey(scheme + u"\\shell\\open\\command"_s, [&](TDeverirRegistry& key) {
    WriteText(key, QString(), QuotedCommand(executable, u"-uri \"%1\""_s), !force);
  });
}

QString DataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

QString ApplicationsFolder() { return DataHome() + u"/applications"_s; }

QString MimeFolder() { return DataHome() + u"/mime"_s; }

enum class TDesktopFileWrite { Unchanged, Written, Failed };

// Replaces the file only when its content differs, so that a registration at every start
// leaves the desktop's caches alone.
TDesktopFileWrite WriteFileIfChanged(const QString& path, const QByteArray& content)
{
  QFile current(path);
  if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
    return TDesktopFileWrite::Unchanged;
  current.close();
  QSaveFile file(path);
  const bool written = QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
                       file.write(content) == content.size() && file.commit();
  return written ? TDesktopFileWrite::Written : TDesktopFileWrite::Failed;
}

// The value of the "Exec" key of the file's [Desktop Entry] group; empty when there is none.
QString ReadDesktopExec(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return {};
  bool inEntry = false;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  for (const QString& line : lines) {
    if (line.startsWith(u'['))
      inEntry = line.trimmed() == u"[Desktop Entry]"_s;
    const qsizetype equals = line.indexOf(u'=');
    if (inEntry && equals > 0 && line.left(equals).trimmed() == u"Exec"_s)
      return line.mid(equals + 1).trimmed();
  }
  return {};
}

struct TDesktopEntry {
  QString FileName;
  QString Arguments; // after the executable, with the desktop's field code for what it opens
  QStringList MimeTypes;
  bool Hidden; // not offered as an application of its own
};

// The entry's command, like the registry's command values, is kept unless forced; its name
// and types are always written.
TDesktopFileWrite WriteDesktopEntry(const TDesktopEntry& entry, const QString& executable, bool force)
{
  const QString path = ApplicationsFolder() + u'/' + entry.FileName;
  QString exec = force ? QString() : ReadDesktopExec(path);
  if (exec.isEmpty())
    exec = DesktopExecArgument(executable) + u' ' + entry.Arguments;
  QString text = u"[Desktop Entry]\nType=Application\nName="_s + GetFriendlyAppName() + u"\nExec="_s + exec +
                 u"\nMimeType="_s + entry.MimeTypes.join(u';') + u";\n"_s;
  if (entry.Hidden)
    text += u"NoDisplay=true\n"_s;
  return WriteFileIfChanged(path, text.toUtf8());
}

QByteArray MimePackage()
{
  QString text = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 u"<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"_s;
  for (qsizetype i = 0; i < WorkspaceMimeTypes.size(); ++i)
    text += u"  <mime-type type=\""_s + WorkspaceMimeTypes[i] + u"\">\n    <glob pattern=\"*"_s +
            WorkspaceExtensions[i] + u"\"/>\n  </mime-type>\n"_s;
  text += u"</mime-info>\n"_s;
  return text.toUtf8();
}

// The desktop reads its caches, not our files: the tools rebuild them where they are installed.
// They run on their own, so that the program never waits for them.
void RefreshDesktopCache(const QString& tool, const QString& folder)
{
  const QString program = QStandardPaths::findExecutable(tool);
  if (!program.isEmpty())
    QProcess::startDetached(program, {folder});
}

// True when the entry is in place, written now or before.
bool RegisterDesktopEntry(const TDesktopEntry& entry, const QString& executable, bool force)
{
  const TDesktopFileWrite write = WriteDesktopEntry(entry, executable, force);
  if (write == TDesktopFileWrite::Written)
    RefreshDesktopCache(u"update-desktop-database"_s, ApplicationsFolder());
  return write != TDesktopFileWrite::Failed;
}

bool RegisterWorkspaceFileTypes()
{
  const TDesktopFileWrite write = WriteFileIfChanged(MimeFolder() + u"/packages/deverir-dravent.xml"_s, MimePackage());
  if (write == TDesktopFileWrite::Written)
    RefreshDesktopCache(u"update-mime-database"_s, MimeFolder());
  return write != TDesktopFileWrite::Failed;
}

} // namespace

QString GetRegisteredExeName() { return u"DeverirDravent"_s + QString::number(ProductVersionMajor) + u".exe"_s; }

QString GetFriendlyAppName() { return ApplicationTitle.toString() + u' ' + QString::number(ProductVersionMajor); }

bool RegisterOpenWithList(bool force)
{
  const QString executable = ExecutablePath();
  if (executable.isEmpty())
    return false;
  TDeverirRegistryUpdate update;
  RegisterApplicationKey(executable, force);
  for (const QString& extension : WorkspaceExtensions)
    RegisterOpenWithListEntry(extension);
  const bool stored = update.Commit();
  const bool types = RegisterWorkspaceFileTypes();
  return RegisterDesktopEntry({u"deverir-dravent.desktop"_s, u"%f"_s, WorkspaceMimeTypes, false}, executable, force) &&
         stored && types;
}

bool RegisterUrlProtocols(bool force)
{
  const QString executable = ExecutablePath();
  if (executable.isEmpty())
    return false;
  TDeverirRegistryUpdate update;
  for (const QString& scheme : UrlSchemes)
    RegisterUrlProtocol(executable, scheme, force);
  const bool stored = update.Commit();
  return RegisterDesktopEntry({u"deverir-dravent-uri.desktop"_s, u"-uri %u"_s, SchemeMimeTypes(), true}, executable,
                              force) &&
         stored;
}

QString DesktopExecArgument(const QString& text)
{
  QString quoted;
  for (const QChar c : text) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
      quoted += u'\\';
    quoted += c;
    if (c == u'%')
      quoted += u'%';
  }
  // The file's own escapes come on top of the quoting: its reader undoes them first.
  QString escaped;
  for (const QChar c : quoted) {
    if (c == u'\\')
      escaped += u"\\\\"_s;
    else if (c == u'\n')
      escaped += u"\\n"_s;
    else if (c == u'\t')
      escaped += u"\\t"_s;
    else if (c == u'\r')
      escaped += u"\\r"_s;
    else
      escaped += c;
  }
  return u'"' + escaped + u'"';
}

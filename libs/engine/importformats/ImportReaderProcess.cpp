// The import reader process run from the module: started through posix_spawn with its output on
// a pipe, each frame awaited within a bound, killed when the reader is done with it.
#include "ImportReaderProcess.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

using namespace Qt::StringLiterals;
using namespace Engine;

namespace ImportFormats {

namespace {

// What a frame's bytes are read in at most.
constexpr qsizetype FramePiece = 1024 * 1024;

// dladdr, given this function's own address, names the shared library that holds it, so the reader
// program is found beside the module whatever the working directory is. Without an answer the bare
// file name is used.
QString ReaderProgram()
{
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&ReaderProgram), &info) || !info.dli_fname)
    return QString::fromLatin1(ImportReaderFileName);
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + u'/' +
         QString::fromLatin1(ImportReaderFileName);
}

} // namespace

bool TReaderProcess::Start(const char* kind, const QString& path, const QStringList& more, int silenceMs,
                           QString& error)
{
  FPath = path;
  FSilenceMs = silenceMs;
  int pipe[2];
  // Both ends are close-on-exec so that they do not leak into the child; the adddup2 below gives
  // it the writing end again as its standard output, where the flag is not set.
  if (pipe2(pipe, O_CLOEXEC) != 0) {
    error = ImportPlaceText(path, {}, u"the file's reader cannot be started"_s);
    return false;
  }
  const QByteArray program = QFile::encodeName(ReaderProgram());
  // The file's name in the file system's encoding, what follows it (a sheet's name) in UTF-8.
  QByteArrayList texts{program, kind, QFile::encodeName(path)};
  for (const QString& argument : more)
    texts.append(argument.toUtf8());
  // These pointers lead into the byte arrays of texts, so texts must be complete before this loop
  // and stay unchanged until the process is started.
  std::vector<char*> argv;
  for (QByteArray& text : texts)
    argv.push_back(text.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  const int status = posix_spawn(&FPid, program.constData(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to give up its writing end: while it held one, the pipe would never report its
  // end after the child had died. FPipe is set on failure too, so that Stop closes it.
  close(pipe[1]);
  FPipe = pipe[0];
  if (status != 0) {
    // After a failed start the process id is not defined, and Stop would send its signal to
    // whatever it held.
    FPid = -1;
    error = ImportPlaceText(path, {}, u"the file's reader %1 cannot be started"_s.arg(QString::fromLocal8Bit(program)));
    return false;
  }
  return true;
}

// Collects the exit status once the pipe has ended; a crash on a bad memory access, for example,
// is reported as signal 11. FPid is cleared with it, so that Stop cannot signal an id the system
// may have given to another process.
QString TReaderProcess::EndText()
{
  int status = 0;
  if (FPid > 0 && waitpid(FPid, &status, 0) == FPid) {
    FPid = -1;
    if (WIFSIGNALED(status))
      return u"the file is damaged: reading it stopped on signal %1"_s.arg(WTERMSIG(status));
  }
  return u"the file is damaged: reading it ended without an answer"_s;
}

bool TReaderProcess::ReadBytes(char* data, qsizetype size, QString& error)
{
  while (size > 0) {
    pollfd ready{FPipe, POLLIN, 0};
    // The bound starts anew with each piece that arrives, so it limits silence and not the whole
    // reading: a long table may take any time while bytes keep coming.
    const int polled = poll(&ready, 1, FSilenceMs);
    if (polled < 0 && errno == EINTR)
      continue;
    if (polled == 0) {
      Stop();
      error = ImportPlaceText(
        FPath, {}, u"the file is damaged: reading it made no progress in %1 seconds"_s.arg(FSilenceMs / 1000));
      return false;
    }
    const ssize_t got = polled > 0 ? read(FPipe, data, size_t(size)) : -1;
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0) {
      error = ImportPlaceText(FPath, {}, EndText());
      return false;
    }
    data += got;
    size -= got;
  }
  return true;
}

// Takes one frame, which must carry the expected tag. Stop closes the pipe, so after a refused,
// unexpected or silent answer each later call fails at the check of FPipe without waiting.
bool TReaderProcess::Read(TReaderFrame expected, QVariant& payload, QString& error)
{
  if (FPipe < 0) {
    error = ImportPlaceText(FPath, {}, u"the file is damaged"_s);
    return false;
  }
  uchar length[4];
  if (!ReadBytes(reinterpret_cast<char*>(length), 4, error))
    return false;
  const quint32 size = quint32(length[0]) << 24 | quint32(length[1]) << 16 | quint32(length[2]) << 8 | length[3];
  // The length comes from a process that may have gone wrong, so it is checked before any memory
  // is taken for it.
  if (size > ReaderFrameLimit) {
    error = ImportPlaceText(FPath, {}, u"the file is damaged"_s);
    Stop();
    return false;
  }
  // The frame grows as its bytes come: a length is held only as far as the bytes behind it.
  QByteArray frame;
  // A frame of 2.5 MiB, for example, grows by 1 MiB, 1 MiB and 0.5 MiB, each part filled before
  // the next is added.
  while (frame.size() < qsizetype(size)) {
    const qsizetype at = frame.size();
    frame.resize(at + qMin(qsizetype(size) - at, FramePiece));
    if (!ReadBytes(frame.data() + at, frame.size() - at, error)) {
      Stop();
      return false;
    }
  }
  QDataStream stream(frame);
  quint8 tag = 0;
  stream >> tag >> payload;
  // An error frame may come in place of any expected one, so it is looked for before the tags are
  // compared; otherwise its reason would be lost.
  if (tag == FrameError) {
    const QStringList fault = payload.toStringList();
    error = ImportPlaceText(FPath, fault.value(0), fault.value(1));
    Stop();
    return false;
  }
  if (tag != expected || stream.status() != QDataStream::Ok) {
    error = ImportPlaceText(FPath, {}, u"the file is damaged"_s);
    Stop();
    return false;
  }
  return true;
}

// May be called repeatedly, as the id and the pipe are reset once dealt with. The waitpid after
// the kill keeps the child from staying behind as a zombie.
void TReaderProcess::Stop()
{
  if (FPid > 0) {
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
  }
  if (FPipe >= 0) {
    close(FPipe);
    FPipe = -1;
  }
}

bool TProcessTableReader::Open(const char* kind, const QString& path, const QStringList& more, int silenceMs,
                               bool workbook, QString& error)
{
  QVariant sheets;
  QVariant rows;
  QVariant names;
  // The order of these calls is the order of the frames, and the first failure ends the chain with
  // its reason in error.
  if (!FProcess.Start(kind, path, more, silenceMs, error) || (workbook && !FProcess.Read(FrameSheets, sheets, error)) ||
      !FProcess.Read(FrameRowCount, rows, error) || !FProcess.Read(FrameRow, names, error))
    return false;
  FRows = rows.toLongLong();
  QStringList texts;
  for (const QVariant& name : names.toList())
    texts.append(name.toString());
  FFields = UniqueFieldNames(texts);
  // A workbook's row count includes the names' row, already read here: of 11 rows ten records
  // follow, numbered 2 to 11. A table's count holds records only, numbered from 1.
  FRow = workbook ? 1 : 0;
  return true;
}

TImportTableReader::TNext TProcessTableReader::Next(TImportRecord& record)
{
  // The announced count ends the table, so the closing frame is not read. After a failure FEnded
  // keeps later calls from reading on.
  if (FEnded || FRow >= FRows)
    return End;
  QVariant values;
  QString error;
  if (!FProcess.Read(FrameRow, values, error)) {
    FEnded = true;
    return Fail(error);
  }
  record.Values = values.toList();
  // Each record gets exactly one value per field: a shorter row is filled up with empty values, a
  // longer one cut.
  record.Values.resize(FFields.size());
  record.Problem.clear();
  record.Number = ++FRow;
  return Record;
}

} // namespace ImportFormats

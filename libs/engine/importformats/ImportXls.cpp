// .xls workbooks (BIFF): libfreexl reads them in the reader process beside this module
// (XlsReaderProtocol.h), one process per file opened, and its rows come over a pipe as they are
// asked for. A file that makes the library crash, hang or run out of memory ends that process
// and is refused here with a message; the program goes on. The first row holds the field names.
#include "ImportFormatReaders.h"
#include "XlsReaderProtocol.h"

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

extern char** environ;

using namespace Qt::StringLiterals;
using namespace Engine;

namespace ImportFormats {

namespace {

// How long the reader process may stay silent: loading a large workbook takes a few seconds.
constexpr int AnswerTimeoutMs = 60000;

QString ReaderProgram()
{
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&ReaderProgram), &info) || !info.dli_fname)
    return QString::fromLatin1(XlsReaderFileName);
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + u'/' +
         QString::fromLatin1(XlsReaderFileName);
}

// One run of the reader process: started with the file (and the sheet), read frame by frame,
// ended at the latest when this is destroyed.
class TXlsProcess {
public:
  ~TXlsProcess() { Stop(); }
  bool Start(const QString& path, const QString* sheet, QString& error);
  // The next frame; false with the reason in error when the process ends or falls silent first,
  // or answers with an error frame.
  bool Read(TXlsFrame expected, QVariant& payload, QString& error);

private:
  bool ReadBytes(char* data, qsizetype size, QString& error);
  // Why the process ended without its answer.
  QString EndText();
  void Stop();

  QString FPath;
  pid_t FPid = -1;
  int FPipe = -1;
};

bool TXlsProcess::Start(const QString& path, const QString* sheet, QString& error)
{
  FPath = path;
  int pipe[2];
  if (pipe2(pipe, O_CLOEXEC) != 0) {
    error = ImportPlaceText(path, {}, u"the .xls reader cannot be started"_s);
    return false;
  }
  const QByteArray program = QFile::encodeName(ReaderProgram());
  const QByteArray file = QFile::encodeName(path);
  const QByteArray sheetName = sheet ? sheet->toUtf8() : QByteArray();
  char* arguments[] = {const_cast<char*>(program.constData()), const_cast<char*>(file.constData()),
                       sheet ? const_cast<char*>(sheetName.constData()) : nullptr, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  const int status = posix_spawn(&FPid, program.constData(), &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe[1]);
  FPipe = pipe[0];
  if (status != 0) {
    FPid = -1;
    error = ImportPlaceText(path, {}, u"the .xls reader %1 cannot be started"_s.arg(QString::fromLocal8Bit(program)));
    return false;
  }
  return true;
}

QString TXlsProcess::EndText()
{
  int status = 0;
  if (FPid > 0 && waitpid(FPid, &status, 0) == FPid) {
    FPid = -1;
    if (WIFSIGNALED(status))
      return u"the file is damaged: reading it stopped on signal %1"_s.arg(WTERMSIG(status));
  }
  return u"the file is damaged: reading it ended without an answer"_s;
}

bool TXlsProcess::ReadBytes(char* data, qsizetype size, QString& error)
{
  while (size > 0) {
    pollfd ready{FPipe, POLLIN, 0};
    const int polled = poll(&ready, 1, AnswerTimeoutMs);
    if (polled < 0 && errno == EINTR)
      continue;
    if (polled == 0) {
      Stop();
      error =
        ImportPlaceText(FPath, {}, u"reading the file did not finish in %1 seconds"_s.arg(AnswerTimeoutMs / 1000));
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

bool TXlsProcess::Read(TXlsFrame expected, QVariant& payload, QString& error)
{
  if (FPipe < 0) {
    error = ImportPlaceText(FPath, {}, u"the file is damaged"_s);
    return false;
  }
  uchar length[4];
  if (!ReadBytes(reinterpret_cast<char*>(length), 4, error))
    return false;
  const quint32 size = quint32(length[0]) << 24 | quint32(length[1]) << 16 | quint32(length[2]) << 8 | length[3];
  QByteArray frame(size <= XlsFrameLimit ? qsizetype(size) : 0, Qt::Uninitialized);
  if (size > XlsFrameLimit || !ReadBytes(frame.data(), frame.size(), error)) {
    if (error.isEmpty())
      error = ImportPlaceText(FPath, {}, u"the file is damaged"_s);
    Stop();
    return false;
  }
  QDataStream stream(frame);
  quint8 tag = 0;
  stream >> tag >> payload;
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

void TXlsProcess::Stop()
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

class TXlsReader final : public TImportTableReader {
public:
  bool Open(const QString& path, const QString& sheet, QString& error);
  QStringList FieldNames() const override { return FFields; }
  TNext Next(TImportRecord& record) override;
  qint64 Position() const override { return FRow; }
  qint64 Size() const override { return FRows; }

private:
  TXlsProcess FProcess;
  qint64 FRows = 0;
  qint64 FRow = 0;
  QStringList FFields;
  bool FEnded = false;
};

bool TXlsReader::Open(const QString& path, const QString& sheet, QString& error)
{
  QVariant sheets;
  QVariant rows;
  QVariant names;
  if (!FProcess.Start(path, &sheet, error) || !FProcess.Read(FrameSheets, sheets, error) ||
      !FProcess.Read(FrameRowCount, rows, error) || !FProcess.Read(FrameRow, names, error))
    return false;
  FRows = rows.toLongLong();
  QStringList texts;
  for (const QVariant& name : names.toList())
    texts.append(name.toString());
  FFields = UniqueFieldNames(texts);
  FRow = 1;
  return true;
}

TImportTableReader::TNext TXlsReader::Next(TImportRecord& record)
{
  if (FEnded || FRow >= FRows)
    return End;
  QVariant values;
  QString error;
  if (!FProcess.Read(FrameRow, values, error)) {
    FEnded = true;
    return Fail(error);
  }
  record.Values = values.toList();
  record.Values.resize(FFields.size());
  record.Problem.clear();
  record.Number = ++FRow;
  return Record;
}

} // namespace

std::unique_ptr<TImportTableReader> OpenXlsReader(const QString& path, const QString& sheet, QString& error)
{
  auto reader = std::make_unique<TXlsReader>();
  if (!reader->Open(path, sheet, error))
    return nullptr;
  return reader;
}

bool XlsSheets(const QString& path, QStringList& sheets, QString& error)
{
  TXlsProcess process;
  QVariant names;
  if (!process.Start(path, nullptr, error) || !process.Read(FrameSheets, names, error))
    return false;
  sheets = names.toStringList();
  return true;
}

} // namespace ImportFormats

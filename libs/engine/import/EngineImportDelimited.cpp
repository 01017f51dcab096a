// CSV and text files: delimited (with quotes, doubled quotes and line breaks inside quotes) or
// cut at fixed positions, read chunk by chunk.
#include "import/EngineImportOpeners.h"

#include "import/EngineImportText.h"

#include <QHash>

#include <utility>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

class TDelimitedReader final : public TImportTableReader {
public:
  bool Open(const QString& path, const TTextFormat& format, QString& error);
  QStringList FieldNames() const override { return FFields; }
  TNext Next(TImportRecord& record) override;
  qint64 Position() const override { return FChunks.Position(); }
  qint64 Size() const override { return FChunks.Size(); }

private:
  enum TParse { Complete, NeedMore, AtEnd, Broken };
  // Where the delimited parse stands inside the row being read.
  enum TFieldState { FieldStart, InQuotes, AfterQuotes };
  // The next row's values; AtEnd after the last; Broken with FError set.
  TParse ReadRow(QStringList& values);
  // Both parses go on from where the last NeedMore left them: what was read is kept in the row's
  // state and dropped from the buffer, so a row is scanned once however many chunks it spans.
  TParse ParseDelimited(QStringList& values);
  TParse ParseFixed(QStringList& values);
  // Appends the next piece of the file to the buffer; false at its end or on a decoding error.
  bool Fill();
  // Moves past a row that ends at end and spans lines line breaks.
  void FinishRow(qsizetype end, qint64 lines);
  bool SkipTo(qint64 row);

  QString FPath;
  TTextFormat FFormat;
  TTextChunks FChunks;
  QString FBuffer;
  qsizetype FPos = 0;
  bool FEof = false;
  // Rows read so far, and the line the buffer's position is on.
  qint64 FRow = 0;
  qint64 FLine = 1;
  QStringList FFields;
  std::optional<QStringList> FPending;
  // The row being read, kept between rows so that its list is not allocated again for each.
  QStringList FValues;
  // The delimited row in progress: its values so far, the field being read, the line breaks
  // inside its quotes and the length of the quoted value open.
  QStringList FRowValues;
  QString FField;
  TFieldState FFieldState = FieldStart;
  qint64 FRowLines = 0;
  qsizetype FQuotedLength = 0;
  // A fixed-width row in progress: how far past the position no line break was found.
  qsizetype FScanned = 0;
};

// A quoted value longer than this is taken for a quote that is never closed: the rest of the file
// is not held in memory waiting for it.
constexpr qsizetype QuotedValueLimit = 64 * 1024 * 1024;

bool TDelimitedReader::Fill()
{
  if (FEof)
    return false;
  FBuffer.remove(0, FPos);
  FPos = 0;
  const std::optional<QString> text = FChunks.Next();
  if (!text) {
    FEof = true;
    return false;
  }
  FBuffer += *text;
  return true;
}

void TDelimitedReader::FinishRow(qsizetype end, qint64 lines)
{
  FLine += lines;
  FPos = end;
  ++FRow;
}

TDelimitedReader::TParse TDelimitedReader::ParseDelimited(QStringList& values)
{
  const qsizetype size = FBuffer.size();
  const QChar* d = FBuffer.constData();
  const QChar delimiter(FFormat.FieldDelimiter);
  const QChar qualifier(FFormat.TextQualifier);
  qsizetype p = FPos;
  const auto pause = [this, &p] {
    FPos = p;
    return NeedMore;
  };
  for (;;) {
    if (FFieldState == FieldStart) {
      if (p >= size && !FEof)
        return pause();
      FQuotedLength = 0;
      const bool quoted = FFormat.TextQualifier && p < size && d[p] == qualifier;
      p += quoted ? 1 : 0;
      FFieldState = quoted ? InQuotes : AfterQuotes;
    }
    if (FFieldState == InQuotes) {
      const qsizetype close = FBuffer.indexOf(qualifier, p);
      const qsizetype end = close < 0 ? size : close;
      const QStringView quoted(d + p, end - p);
      FRowLines += quoted.count(u'\n');
      FField.append(quoted);
      FQuotedLength += end - p;
      p = end;
      if (FQuotedLength > QuotedValueLimit || (close < 0 && FEof))
        return Broken;
      // A qualifier at the buffer's end may be the first of a doubled one.
      if (close < 0 || (close + 1 >= size && !FEof))
        return pause();
      if (close + 1 < size && d[close + 1] == qualifier) {
        FField.append(qualifier);
        p = close + 2;
        continue;
      }
      p = close + 1;
      FFieldState = AfterQuotes;
    }
    const qsizetype start = p;
    while (p < size && d[p] != delimiter && d[p] != u'\n' && d[p] != u'\r')
      ++p;
    FField.append(d + start, p - start);
    if (p >= size && !FEof)
      return pause();
    if (p < size && d[p] == delimiter) {
      FRowValues.append(std::exchange(FField, {}));
      FFieldState = FieldStart;
      ++p;
      continue;
    }
    if (p < size && d[p] == u'\r') {
      if (p + 1 >= size && !FEof)
        return pause();
      const bool crlf = p + 1 < size && d[p + 1] == u'\n';
      FRowLines += crlf ? 1 : 0;
      p += crlf ? 2 : 1;
    } else if (p < size) {
      ++FRowLines;
      ++p;
    }
    FRowValues.append(std::exchange(FField, {}));
    values.swap(FRowValues);
    FRowValues.clear();
    FFieldState = FieldStart;
    FinishRow(p, std::exchange(FRowLines, 0));
    return Complete;
  }
}

TDelimitedReader::TParse TDelimitedReader::ParseFixed(QStringList& values)
{
  qsizetype end = FBuffer.indexOf(u'\n', FPos + FScanned);
  if (end < 0 && !FEof) {
    FScanned = FBuffer.size() - FPos;
    return NeedMore;
  }
  FScanned = 0;
  if (end < 0)
    end = FBuffer.size();
  QStringView line = QStringView(FBuffer).mid(FPos, end - FPos);
  if (line.endsWith(u'\r'))
    line.chop(1);
  values.clear();
  qsizetype from = 0;
  for (const int position : FFormat.BreakPositions) {
    values.append(line.mid(from, qMax<qsizetype>(0, position - from)).trimmed().toString());
    from = qMax<qsizetype>(from, position);
  }
  values.append(line.mid(qMin(from, line.size())).trimmed().toString());
  FinishRow(qMin(end + 1, FBuffer.size()), end < FBuffer.size() ? 1 : 0);
  return Complete;
}

TDelimitedReader::TParse TDelimitedReader::ReadRow(QStringList& values)
{
  if (FPos >= FBuffer.size() && !Fill()) {
    if (!FChunks.Error().isEmpty()) {
      FError = FChunks.Error();
      return Broken;
    }
    return AtEnd;
  }
  for (;;) {
    const TParse parse = FFormat.FixedWidth ? ParseFixed(values) : ParseDelimited(values);
    if (parse == Broken) {
      FError = ImportPlaceText(FPath, u"line %1"_s.arg(FLine),
                               FQuotedLength > QuotedValueLimit
                                 ? u"a quoted value is not closed"_s
                                 : u"the file ends inside a quoted value that opens on this line: its closing quote "
                                   u"is missing"_s);
      return Broken;
    }
    if (parse != NeedMore)
      return parse;
    if (!Fill()) {
      if (!FChunks.Error().isEmpty()) {
        FError = FChunks.Error();
        return Broken;
      }
    }
  }
}

bool TDelimitedReader::SkipTo(qint64 row)
{
  QStringList values;
  while (FRow < row) {
    const TParse parse = ReadRow(values);
    if (parse == Broken)
      return false;
    if (parse == AtEnd)
      break;
  }
  return true;
}

bool TDelimitedReader::Open(const QString& path, const TTextFormat& format, QString& error)
{
  FPath = path;
  FFormat = format;
  if (!FChunks.Open(path, format.CodePage, error))
    return false;
  if (!FFormat.FixedWidth && !FFormat.FieldDelimiter) {
    Fill();
    FFormat.FieldDelimiter = GuessFieldDelimiter(FBuffer.left(64 * 1024), FFormat.TextQualifier);
  }
  const qint64 namesRow = qMax(0, FFormat.FieldNameRow);
  const qint64 firstData = FFormat.FirstDataRow > 0 ? FFormat.FirstDataRow : namesRow + 1;
  QStringList values;
  if (namesRow > 0) {
    if (!SkipTo(namesRow - 1) || ReadRow(values) == Broken) {
      error = FError;
      return false;
    }
    FFields = UniqueFieldNames(values);
  }
  if (!SkipTo(firstData - 1)) {
    error = FError;
    return false;
  }
  if (namesRow == 0) {
    const TParse parse = ReadRow(values);
    if (parse == Broken) {
      error = FError;
      return false;
    }
    if (parse == Complete)
      FPending = values;
    FFields = UniqueFieldNames(QStringList(values.size(), QString()));
  }
  if (FFields.isEmpty()) {
    error = ImportPlaceText(path, {}, u"the file holds no fields"_s);
    return false;
  }
  return true;
}

TImportTableReader::TNext TDelimitedReader::Next(TImportRecord& record)
{
  QStringList& values = FValues;
  for (;;) {
    if (FPending) {
      values = std::exchange(FPending, std::nullopt).value();
    } else {
      if (FFormat.LastDataRow > 0 && FRow >= FFormat.LastDataRow)
        return End;
      const TParse parse = ReadRow(values);
      if (parse == Broken)
        return Failed;
      if (parse == AtEnd)
        return End;
    }
    // A blank line is no row.
    if (!(values.size() == 1 && values.first().isEmpty()))
      break;
  }
  record.Number = FRow;
  record.Problem.clear();
  FitRecordValues(values, FFields.size(), record);
  return Record;
}

} // namespace

QStringList UniqueFieldNames(const QStringList& names)
{
  QStringList unique;
  QHash<QString, int> taken;
  for (qsizetype i = 0; i < names.size(); ++i) {
    QString name = names.at(i).trimmed();
    if (name.isEmpty())
      name = u"F%1"_s.arg(i + 1);
    QString candidate = name;
    for (int n = 2; taken.contains(candidate.toCaseFolded()); ++n)
      candidate = u"%1_%2"_s.arg(name, QString::number(n));
    taken.insert(candidate.toCaseFolded(), 1);
    unique.append(candidate);
  }
  return unique;
}

void FitRecordValues(const QStringList& values, qsizetype fieldCount, TImportRecord& record)
{
  record.Values.clear();
  record.Values.reserve(fieldCount);
  for (qsizetype i = 0; i < fieldCount; ++i)
    record.Values.append(i < values.size() ? QVariant(values.at(i)) : QVariant());
  for (qsizetype i = fieldCount; i < values.size(); ++i)
    if (!values.at(i).isEmpty()) {
      record.Problem = u"the row has %1 values, the table has %2 fields"_s.arg(values.size()).arg(fieldCount);
      break;
    }
}

char16_t GuessFieldDelimiter(const QString& sample, char16_t qualifier)
{
  static constexpr char16_t Candidates[] = {u',', u';', u'\t', u'|'};
  // The candidates' counts per line, outside quotes; the last line may be cut short.
  QList<std::array<int, 4>> lines(1, {0, 0, 0, 0});
  bool quoted = false;
  for (const QChar c : sample) {
    if (qualifier && c == QChar(qualifier)) {
      quoted = !quoted;
    } else if (!quoted && c == u'\n') {
      lines.append({0, 0, 0, 0});
    } else if (!quoted) {
      for (int k = 0; k < 4; ++k)
        lines.back()[k] += c == QChar(Candidates[k]);
    }
  }
  if (lines.size() > 1)
    lines.removeLast();
  char16_t best = u',';
  qsizetype bestLines = 0;
  int bestCount = 0;
  for (int k = 0; k < 4; ++k) {
    QHash<int, qsizetype> frequency;
    for (const auto& counts : lines)
      if (counts[k] > 0)
        ++frequency[counts[k]];
    for (auto it = frequency.cbegin(); it != frequency.cend(); ++it)
      if (it.value() > bestLines || (it.value() == bestLines && it.key() > bestCount)) {
        best = Candidates[k];
        bestLines = it.value();
        bestCount = it.key();
      }
  }
  return best;
}

std::unique_ptr<TImportTableReader> OpenDelimitedReader(const QString& path, const TTextFormat& format,
                                                        QString& error)
{
  auto reader = std::make_unique<TDelimitedReader>();
  if (!reader->Open(path, format, error))
    return nullptr;
  return reader;
}

} // namespace Engine

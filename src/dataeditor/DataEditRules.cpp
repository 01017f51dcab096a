/*
 * Works out the data editor's button states, prompts, titles, settings keys, widths and time parts
 * from plain arguments, with no widgets and no state kept between calls. Most functions stand
 * alone. The JSON view functions depend on one another: the text is built from blocks, the end
 * offsets noted on the way are what the lookups later search, and all of them rely on the same
 * heading and blank line layout.
 */
#include "dataeditor/DataEditRules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

std::array<bool, KNavigateBtnCount> NavigatorButtonsEnabled(const TNavigatorState& state)
{
  std::array<bool, KNavigateBtnCount> enabled{};
  // Without an enabled, active dataset Stop is the sole button offered.
  if (!state.Enabled || !state.Active) {
    enabled[nbStop] = true;
    return enabled;
  }
  enabled[nbFirst] = enabled[nbPrior] = !state.Bof;
  enabled[nbNext] = enabled[nbLast] = !state.Eof;
  const bool canModify = state.CanModify;
  // A record still being inserted blocks Append, Delete and Refresh until it is posted or
  // cancelled. Post and Cancel are also offered with cached changes, even when no edit is open.
  const bool inserting = canModify && state.Inserting;
  enabled[nbAppend] = enabled[nbDelete] = canModify && !inserting;
  enabled[nbPost] = enabled[nbCancel] = canModify && (state.Editing || state.CachedChanges);
  enabled[nbRefresh] = !inserting;
  enabled[nbStop] = !enabled[nbRefresh] && !inserting;
  return enabled;
}

QString NavigatorDefaultHint(TKNavigateBtn button)
{
  // Looked up by the button's numeric value, so the texts must stay in the enum's order.
  static const char* const hints[KNavigateBtnCount] = {
    "First Record",  "Previous Record", "Next Record",   "Last Record", "Insert Record", "Append Record",
    "Delete Record", "Apply Update",    "Cancel Update", "Refresh",     "Stop",
  };
  return QString::fromLatin1(hints[button]);
}

QStringList NavigatorCollectionHints(TShownRowsKind kind)
{
  // Any kind other than Elements gets the document wording. The list keeps the button order of
  // NavigatorDefaultHint.
  const bool element = kind == TShownRowsKind::Elements;
  return {QStringLiteral("First record"),
          QStringLiteral("Previous record"),
          QStringLiteral("Next record"),
          QStringLiteral("Last record"),
          element ? QStringLiteral("Insert Element") : QStringLiteral("Insert Document"),
          element ? QStringLiteral("Add Element") : QStringLiteral("Add Document"),
          element ? QStringLiteral("Delete Elements") : QStringLiteral("Delete Documents"),
          QStringLiteral("Apply Changes"),
          QStringLiteral("Discard Changes"),
          QStringLiteral("Refresh"),
          QStringLiteral("Stop")};
}

bool NavigatorPostsFirst(TKNavigateBtn button, int row, int rows)
{
  // With no valid row any move answers true. Otherwise a move does so only if it can leave the
  // row: of 5 rows, Next answers true on row 3 and false on row 4, the last. Delete, Cancel,
  // Refresh and Stop answer false.
  const bool noRecord = row < 0 || row >= rows;
  switch (button) {
  case nbFirst:
  case nbPrior:
    return noRecord || row > 0;
  case nbNext:
  case nbLast:
    return noRecord || row < rows - 1;
  case nbInsert:
  case nbAppend:
  case nbPost:
    return true;
  default:
    return false;
  }
}

int DataEditBoxNumber(const QString& text)
{
  // The pattern turns away signs and spaces that toInt would accept, such as "+5". "0" and a
  // number too large for int pass it but are caught below, so the result is at least 1.
  static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
  if (!digits.match(text).hasMatch())
    return 1;
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok && value > 0 ? value : 1;
}

TPendingRecordsPrompt PendingRecordsPrompt(int pendingRecords, bool commit)
{
  // Zero takes the plural wording, like any count but 1.
  const bool one = pendingRecords == 1;
  const QString verb = commit ? QStringLiteral("commit") : QStringLiteral("apply");
  TPendingRecordsPrompt prompt;
  prompt.Caption = one ? QStringLiteral("Pending Record") : QStringLiteral("Pending Records");
  prompt.Message = (one ? QStringLiteral("There is 1 pending record.")
                        : QStringLiteral("There are %1 pending records.").arg(pendingRecords)) +
                   QStringLiteral(" Do you want to %1 these changes to the database?").arg(verb);
  if (commit) {
    prompt.YesButton =
      one ? QStringLiteral("Commit 1 Record") : QStringLiteral("Commit %1 Records").arg(pendingRecords);
    prompt.NoButton = QStringLiteral("Rollback");
  } else {
    prompt.YesButton = one ? QStringLiteral("Apply Changes to 1 Record")
                           : QStringLiteral("Apply Changes to %1 Records").arg(pendingRecords);
    prompt.NoButton = QStringLiteral("Discard");
  }
  return prompt;
}

TDeleteRecordsConfirmation DeleteRecordsConfirmation(int count, TShownRowsKind kind, const QString& documentId,
                                                     bool byMetaField)
{
  switch (kind) {
  case TShownRowsKind::Documents:
    // Tested before the count, because this wording names neither a number nor an id.
    if (byMetaField)
      return {QStringLiteral("Delete"),
              count == 1 ? QStringLiteral("Are you sure you want to delete documents with this meta field data?")
                         : QStringLiteral("Are you sure you want to delete documents with these meta field data?")};
    if (count == 1)
      return {QStringLiteral("Delete a Document"),
              QStringLiteral("Are you sure you want to delete document with _id \"%1\"?").arg(documentId)};
    return {QStringLiteral("Delete %1 Documents").arg(count),
            QStringLiteral("Are you sure you want to delete %1 documents?").arg(count)};
  case TShownRowsKind::Elements:
    if (count == 1)
      return {QStringLiteral("Delete an Element"), QStringLiteral("Are you sure you want to delete an element?")};
    return {QStringLiteral("Delete %1 Elements").arg(count),
            QStringLiteral("Are you sure you want to delete %1 elements?").arg(count)};
  case TShownRowsKind::Records:
    break;
  }
  // Records arrive here by leaving the switch, so the function has an answer for any kind.
  if (count == 1)
    return {QStringLiteral("Delete a Record"), QStringLiteral("Are you sure you want to delete a record?")};
  return {QStringLiteral("Delete %1 Records").arg(count),
          QStringLiteral("Are you sure you want to delete %1 records?").arg(count)};
}

namespace {

// The line naming the record (1-based) at the head of its block.
QString JsonViewHeading(int record) { return QStringLiteral("// %1\n").arg(record); }

} // namespace

QString JsonViewText(const QStringList& documents, QList<int>* ends)
{
  if (documents.isEmpty())
    return QStringLiteral("// No Document");
  QString text;
  // Each entry of ends is the text's length after that block, so it lies one past the block's last
  // character. "{}" and "[]" give blocks of 8 and 9 characters and ends of 8 and 17. Entries are
  // appended, so the caller should pass an empty list.
  for (qsizetype row = 0; row < documents.size(); ++row) {
    text += JsonViewBlock(int(row), documents.at(row));
    if (ends)
      ends->append(int(text.size()));
  }
  return text;
}

QString JsonViewBlock(int row, const QString& document)
{
  // The blank line between records belongs to the later block, so a block's text depends on
  // whether its row is the first.
  return (row > 0 ? QStringLiteral("\n") : QString()) + JsonViewHeading(row + 1) + document + u'\n';
}

int JsonViewRecordAt(const QList<int>& ends, int position)
{
  // Finds the first block ending after position; ends must be ascending. With ends 8 and 17,
  // position 7 is in record 1 and position 8, the blank line, already in record 2. A position past
  // the text gives the last record, and empty ends give 0.
  const auto after = std::upper_bound(ends.cbegin(), ends.cend(), position);
  return after == ends.cend() ? int(ends.size()) : int(after - ends.cbegin()) + 1;
}

int JsonViewDocumentStart(const QList<int>& ends, int record)
{
  if (record < 1 || record > ends.size())
    return -1;
  // Skips the blank line and the heading, whose length grows with the number of digits. With ends
  // 8 and 17, record 2 starts at 8 + 1 + 5 = 14.
  return record == 1 ? int(JsonViewHeading(1).size()) : ends.at(record - 2) + 1 + int(JsonViewHeading(record).size());
}

TGoToRowPrompt GoToRowPrompt(TShownRowsKind kind, int count)
{
  const auto prompt = [count](const QString& caption, const QString& row) {
    return TGoToRowPrompt{caption, QStringLiteral("%1 (%2 - %3)").arg(row).arg(1).arg(count)};
  };
  switch (kind) {
  case TShownRowsKind::Documents:
    return prompt(QStringLiteral("Go to Document"), QStringLiteral("Document"));
  case TShownRowsKind::Elements:
    return prompt(QStringLiteral("Go To Element"), QStringLiteral("Element"));
  case TShownRowsKind::Records:
    break;
  }
  return prompt(QStringLiteral("Go to Record"), QStringLiteral("Record"));
}

QString PostProgressCaption(int finished, int total)
{
  // Rounded down so that 100 is not shown early: 199 of 200 gives 99. Nothing to post counts as
  // finished.
  const int percent = total > 0 ? int(std::floor(double(finished) / total * 100)) : 100;
  return QStringLiteral("%1% -- ").arg(percent);
}

QString DataTabTitle(const QString& object, const QString& schema, const QString& connection, const QString& kind)
{
  QString title = object;
  if (!schema.isEmpty())
    title += QStringLiteral(" @") + schema;
  // Both values go in with a single arg call, so a "%2" inside a connection name is not taken for
  // a placeholder. Object and schema are joined on without formatting for the same reason.
  return title + QStringLiteral(" (%1) - %2").arg(connection, kind);
}

QString ColumnSettingsKey(const QString& columnName)
{
  // The percent sign is escaped too, which keeps the key reversible: a column named "a%2Fb"
  // becomes "a%252Fb" and does not collide with "a/b", which becomes "a%2Fb".
  QString key;
  for (const QChar c : columnName) {
    if (c == u'%')
      key += QStringLiteral("%25");
    else if (c == u'\\')
      key += QStringLiteral("%5C");
    else if (c == u'/')
      key += QStringLiteral("%2F");
    else
      key += c;
  }
  return key;
}

QString ColumnNameOfSettingsKey(const QString& key)
{
  QString name;
  for (qsizetype i = 0; i < key.size(); ++i) {
    // Near the end the piece is shorter than three characters and matches no code, so a stray "%"
    // is kept as it is. Decoded text is not scanned again: "%252F" gives "%2F", not a slash.
    const QStringView code = QStringView(key).mid(i, 3);
    if (code.compare(QStringLiteral("%25"), Qt::CaseInsensitive) == 0)
      name += u'%';
    else if (code.compare(QStringLiteral("%5C"), Qt::CaseInsensitive) == 0)
      name += u'\\';
    else if (code.compare(QStringLiteral("%2F"), Qt::CaseInsensitive) == 0)
      name += u'/';
    else {
      name += key.at(i);
      continue;
    }
    i += 2;
  }
  return name;
}

// The scale is pixels per point and must not be zero. Thousandths keep the round trip exact for
// usual widths: 100 pixels at 1.5 give 66667, which MilliPtToColumnWidth turns back into 100.
int ColumnWidthToMilliPt(int pixels, double scale) { return int(std::lround(pixels * 1000.0 / scale)); }

int MilliPtToColumnWidth(int milliPt, double scale) { return int(std::lround(milliPt / 1000.0 * scale)); }

namespace {

// The digits from position on, up to the first other character.
QString DigitsFrom(const QString& text, qsizetype position)
{
  qsizetype end = position;
  while (end < text.size() && text.at(end).isDigit())
    ++end;
  return text.mid(position, end - position);
}

} // namespace

TExEditorTimeParts CollectionDateTimeParts(const QString& text)
{
  TExEditorTimeParts parts;
  if (text.isEmpty())
    return parts;
  // Set for any non-empty text, with or without a fraction; empty text keeps the default parts.
  parts.FSPrecision = 3;
  const qsizetype point = text.indexOf(u'.');
  if (point >= 0) {
    // Stops at the first non-digit, which leaves off a zone suffix. Zeros are then added on the
    // right, as these are decimals: "10:20:30.5Z" gives "5", then "500". Longer fractions are not
    // cut.
    parts.FractionalSeconds = DigitsFrom(text, point + 1);
    if (!parts.FractionalSeconds.isEmpty() && parts.FractionalSeconds.size() < 3)
      parts.FractionalSeconds = parts.FractionalSeconds.leftJustified(3, u'0');
  }
  return parts;
}

TExEditorTimeParts TimestampParts(const QString& text, int precision)
{
  TExEditorTimeParts parts;
  parts.FSPrecision = precision;
  // Expects date, time and zone as separate words; repeated spaces do no harm. The point is sought
  // in the second word alone, so dots in the date are ignored. A time of "10:20:30.25" followed by
  // "+02:00" gives the fraction "25", not padded, and that zone.
  const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
  if (words.size() > 1) {
    const qsizetype point = words.at(1).indexOf(u'.');
    if (point >= 0)
      parts.FractionalSeconds = words.at(1).mid(point + 1).trimmed();
  }
  if (words.size() > 2)
    parts.TimeZone = words.at(2).trimmed();
  return parts;
}

/*
 * Holds lists of byte strings in two layers: a base that builds searching, name-value access,
 * delimited text and file loading on a few virtual calls, and a concrete list that adds sorting,
 * duplicate rules, object ownership and change events. Loaded bytes are decoded, re-encoded to the
 * system code page and cut into items by a byte cursor. Bulk operations hold an update open, and
 * the shared update count lets just the outermost one announce itself. In the concrete list an
 * item edit checks its arguments first, then calls Changing, edits and calls Changed, so a refused
 * edit raises no event.
 */
#include "core/AnsiStrings.h"

#include "core/KestrEncoding.h"

#include <QCollator>
#include <QFile>

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Holds an update open for the length of a scope, also when an error leaves it.
class TUpdateScope {
public:
  explicit TUpdateScope(TAnsiStrings& strings) : FStrings(strings) { FStrings.BeginUpdate(); }
  ~TUpdateScope() { FStrings.EndUpdate(); }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
  TAnsiStrings& FStrings;
};

QCollator MakeCollator(Qt::CaseSensitivity sensitivity)
{
  QCollator collator;
  collator.setCaseSensitivity(sensitivity);
  return collator;
}

int AnsiCompare(const QByteArray& a, const QByteArray& b, Qt::CaseSensitivity sensitivity)
{
  // Each thread builds its two collators once and keeps them, since comparisons run many times in
  // a search or sort and a collator is not shared between threads.
  thread_local const QCollator Insensitive = MakeCollator(Qt::CaseInsensitive);
  thread_local const QCollator Sensitive = MakeCollator(Qt::CaseSensitive);
  const QCollator& collator = sensitivity == Qt::CaseInsensitive ? Insensitive : Sensitive;
  const int order = collator.compare(BytesToString(a, AnsiCodePage()), BytesToString(b, AnsiCodePage()));
  // The collator promises just a sign, so the result is brought down to -1, 0 or 1.
  return std::clamp(order, -1, 1);
}

QString IndexError(int index) { return u"List index out of bounds (%1)"_s.arg(index); }

struct TPreamble {
  int CodePage;
  QByteArray Mark;
};

const std::array<TPreamble, 3>& Preambles()
{
  static const std::array<TPreamble, 3> Marks = {{{CP_UTF8, QByteArray("\xEF\xBB\xBF")},
                                                  {CP_UTF16LE, QByteArray("\xFF\xFE")},
                                                  {CP_UTF16BE, QByteArray("\xFE\xFF")}}};
  return Marks;
}

// An empty result means the code page has no mark in the table, and EncodingOf then skips nothing.
QByteArray PreambleOf(int codePage)
{
  for (const TPreamble& preamble : Preambles())
    if (preamble.CodePage == codePage)
      return preamble.Mark;
  return {};
}

// With an encoding given, only its own mark is skipped; without one, a mark chooses the encoding.
std::pair<int, qsizetype> EncodingOf(const QByteArray& bytes, int given, int fallback)
{
  if (given != NoEncoding) {
    const QByteArray mark = PreambleOf(given);
    return {given, !mark.isEmpty() && bytes.startsWith(mark) ? mark.size() : 0};
  }
  // For example, bytes EF BB BF 61 with no encoding given yield CP_UTF8 and a mark size of 3, so
  // decoding starts at 61.
  for (const TPreamble& preamble : Preambles())
    if (bytes.startsWith(preamble.Mark))
      return {preamble.CodePage, preamble.Mark.size()};
  return {fallback, 0};
}

// Zero is left out so that skipping blanks stops at the end of the text. Bytes from 0x80 up are no
// blanks either, whether char is signed (they are negative) or unsigned (they exceed the space).
bool IsAnsiBlank(char c) { return c >= 1 && c <= ' '; }

// Reads from bytes, as the toolkit reads zero-terminated text: the end reads as a zero byte.
class TByteCursor {
public:
  explicit TByteCursor(const QByteArray& text) : FText(text) {}
  // An embedded zero byte looks the same as the end, so the parsing loops stop there too.
  char Peek(qsizetype ahead = 0) const { return FAt + ahead < FText.size() ? FText.at(FAt + ahead) : '\0'; }
  // Clamped to the size, so a skip past the end leaves the cursor at the end.
  void Skip(qsizetype count = 1) { FAt = std::min(FAt + count, FText.size()); }
  void SkipBlanks()
  {
    while (IsAnsiBlank(Peek()))
      Skip();
  }
  qsizetype At() const { return FAt; }
  QByteArray From(qsizetype start) const { return FText.mid(start, FAt - start); }
  // Near the end the slice is shorter than what and so does not match. An empty what matches
  // everywhere, which callers must rule out themselves.
  bool StartsWith(const QByteArray& what) const { return FText.mid(FAt, what.size()) == what; }

  // A field in quotes: doubled quotes become one; an unclosed field runs to the end.
  QByteArray QuotedField(char quote)
  {
    Skip();
    QByteArray field;
    while (Peek() != '\0') {
      const char c = Peek();
      Skip();
      if (c != quote) {
        field += c;
      } else if (Peek() == quote) {
        field += quote;
        Skip();
      } else {
        break;
      }
    }
    return field;
  }

private:
  // A reference, not a copy: the text must outlive the cursor and stay unchanged while it is read.
  const QByteArray& FText;
  qsizetype FAt = 0;
};

// The inverse of QuotedField: a"b becomes "a""b".
QByteArray Quoted(const QByteArray& s, char quote)
{
  QByteArray doubled = s;
  doubled.replace(quote, QByteArray(2, quote));
  return quote + doubled + quote;
}

} // namespace

int AnsiCodePage() { return CP_UTF8; }

// TAnsiStrings

void TAnsiStrings::Assign(const TAnsiStrings& source)
{
  // Without this test, assigning a list to itself would clear the items before they could be
  // copied.
  if (&source == this)
    return;
  const TUpdateScope update(*this);
  Clear();
  FDefaultEncoding = source.FDefaultEncoding;
  FEncoding = source.FEncoding;
  FNameValueSeparator = source.FNameValueSeparator;
  FQuoteChar = source.FQuoteChar;
  FDelimiter = source.FDelimiter;
  FLineBreak = source.FLineBreak;
  FStrictDelimiter = source.FStrictDelimiter;
  FWriteBOM = source.FWriteBOM;
  // Goes through AddObject, so the object pointers are shared with the source; the objects
  // themselves are not cloned.
  AddStrings(source);
}

int TAnsiStrings::GetCapacity() const { return GetCount(); }

// The base stores no objects: reading gives null and PutObject does nothing, so the shared
// algorithms also work for lists that hold strings alone.
TAnsiListObject* TAnsiStrings::GetObject(int index) const { return nullptr; }

void TAnsiStrings::Put(int index, const QByteArray& s)
{
  // Read before Delete, because the object's slot disappears with the item; InsertObject then puts
  // it back beside the new string.
  TAnsiListObject* object = GetObject(index);
  const TUpdateScope update(*this);
  Delete(index);
  InsertObject(index, s, object);
}

void TAnsiStrings::PutObject(int index, TAnsiListObject* object) {}

void TAnsiStrings::SetCapacity(int capacity) {}

int TAnsiStrings::CompareStrings(const QByteArray& a, const QByteArray& b) const
{
  return AnsiCompare(a, b, Qt::CaseInsensitive);
}

int TAnsiStrings::Add(const QByteArray& s)
{
  const int index = GetCount();
  Insert(index, s);
  return index;
}

int TAnsiStrings::AddObject(const QByteArray& s, TAnsiListObject* object)
{
  const int index = Add(s);
  PutObject(index, object);
  return index;
}

void TAnsiStrings::Exchange(int index1, int index2)
{
  const TUpdateScope update(*this);
  // The first item's string and object are kept aside because the two calls that follow overwrite
  // them. Objects are set separately, as Put leaves an item's object in place.
  const QByteArray string1 = Get(index1);
  TAnsiListObject* object1 = GetObject(index1);
  Put(index1, Get(index2));
  PutObject(index1, GetObject(index2));
  Put(index2, string1);
  PutObject(index2, object1);
}

int TAnsiStrings::IndexOf(const QByteArray& s) const
{
  // A linear search using the virtual comparison, so a derived list's letter-case setting decides
  // what counts as equal.
  for (int i = 0; i < GetCount(); ++i)
    if (CompareStrings(Get(i), s) == 0)
      return i;
  return -1;
}

void TAnsiStrings::InsertObject(int index, const QByteArray& s, TAnsiListObject* object)
{
  Insert(index, s);
  PutObject(index, object);
}

// Both indexes are checked before anything moves, so a refused move loses no item.
void TAnsiStrings::Move(int fromIndex, int toIndex)
{
  if (fromIndex == toIndex)
    return;
  const QByteArray s = Get(fromIndex);
  if (toIndex < 0 || toIndex >= GetCount())
    throw EStringListError(IndexError(toIndex));
  const TUpdateScope update(*this);
  TAnsiListObject* object = GetObject(fromIndex);
  // Detached first, so that a list owning its objects does not free this one.
  PutObject(fromIndex, nullptr);
  Delete(fromIndex);
  // The target index counts in the list after the removal, so it is where the item ends up: moving
  // 0 to 2 in a, b, c, d gives b, c, a, d.
  InsertObject(toIndex, s, object);
}

void TAnsiStrings::Append(const QByteArray& s) { Add(s); }

void TAnsiStrings::AddStrings(const TAnsiStrings& strings)
{
  const TUpdateScope update(*this);
  for (int i = 0; i < strings.GetCount(); ++i)
    AddObject(strings.Get(i), strings.GetObject(i));
}

void TAnsiStrings::AddStrings(const QList<QByteArray>& strings)
{
  const TUpdateScope update(*this);
  for (const QByteArray& s : strings)
    Add(s);
}

void TAnsiStrings::AddStrings(const QList<QByteArray>& strings, const QList<TAnsiListObject*>& objects)
{
  // Checked before the first item is added, so lists of unequal length leave this list as it was.
  if (strings.size() != objects.size())
    throw EArgumentOutOfRangeError(u"Length of Strings and Objects arrays must be equal"_s);
  const TUpdateScope update(*this);
  for (qsizetype i = 0; i < strings.size(); ++i)
    AddObject(strings.at(i), objects.at(i));
}

qsizetype TAnsiStrings::SeparatorAt(const QByteArray& s) const { return s.indexOf(FNameValueSeparator); }

int TAnsiStrings::IndexOfName(const QByteArray& name) const
{
  for (int i = 0; i < GetCount(); ++i) {
    const QByteArray s = Get(i);
    const qsizetype separator = SeparatorAt(s);
    // Items without a separator are passed over, while "=x" counts as having an empty name. The
    // first matching item wins.
    if (separator >= 0 && CompareStrings(s.left(separator), name) == 0)
      return i;
  }
  return -1;
}

// Compares pointers, so null finds the first item that carries no object.
int TAnsiStrings::IndexOfObject(const TAnsiListObject* object) const
{
  for (int i = 0; i < GetCount(); ++i)
    if (GetObject(i) == object)
      return i;
  return -1;
}

// Compares bytes exactly, unlike IndexOf: "A" and "a" differ here even in a list that ignores
// case. Objects and settings play no part.
bool TAnsiStrings::Equals(const TAnsiStrings& other) const
{
  if (GetCount() != other.GetCount())
    return false;
  for (int i = 0; i < GetCount(); ++i)
    if (Get(i) != other.Get(i))
      return false;
  return true;
}

QList<QByteArray> TAnsiStrings::ToStringArray() const
{
  QList<QByteArray> strings;
  for (int i = 0; i < GetCount(); ++i)
    strings.append(Get(i));
  return strings;
}

QList<TAnsiListObject*> TAnsiStrings::ToObjectArray() const
{
  QList<TAnsiListObject*> objects;
  for (int i = 0; i < GetCount(); ++i)
    objects.append(GetObject(i));
  return objects;
}

void TAnsiStrings::BeginUpdate()
{
  // The hook runs while the count is still 0, because Changing stays silent once an update is
  // open.
  if (FUpdateCount == 0)
    SetUpdateState(true);
  ++FUpdateCount;
}

void TAnsiStrings::EndUpdate()
{
  // An unbalanced end would otherwise silence the list's events for good.
  if (FUpdateCount == 0)
    return;
  // Lowered before the hook runs, for the same reason: Changed announces itself just when the
  // count is back at 0.
  --FUpdateCount;
  if (FUpdateCount == 0)
    SetUpdateState(false);
}

void TAnsiStrings::SetUpdateState(bool updating) {}

QByteArray TAnsiStrings::GetTextStr() const
{
  QByteArray text;
  for (int i = 0; i < GetCount(); ++i)
    text += Get(i) + FLineBreak;
  return text;
}

void TAnsiStrings::SetTextStr(const QByteArray& text)
{
  const TUpdateScope update(*this);
  Clear();
  TByteCursor cursor(text);
  // The default line break is read leniently; a different one must match exactly. With "\n" set,
  // the text "a\r\nb" gives "a\r" and "b".
  const bool crLf = FLineBreak == "\r\n";
  while (cursor.Peek() != '\0') {
    const qsizetype start = cursor.At();
    if (crLf) {
      // Any of CR, LF and CR LF ends a line.
      while (cursor.Peek() != '\0' && cursor.Peek() != '\r' && cursor.Peek() != '\n')
        cursor.Skip();
      Add(cursor.From(start));
      // Taking an optional CR and then an optional LF makes CR LF one break. "a\r\n\r\nb" gives a,
      // an empty item and b, while a break at the very end adds no further item.
      if (cursor.Peek() == '\r')
        cursor.Skip();
      if (cursor.Peek() == '\n')
        cursor.Skip();
    } else {
      // An empty line break matches at every position, so without the isEmpty test the cursor
      // would never advance and the outer loop would not end. With it, the whole text becomes one
      // item.
      while (cursor.Peek() != '\0' && (FLineBreak.isEmpty() || !cursor.StartsWith(FLineBreak)))
        cursor.Skip();
      Add(cursor.From(start));
      if (cursor.Peek() != '\0')
        cursor.Skip(FLineBreak.size());
    }
  }
}

QByteArray TAnsiStrings::DelimitedText() const { return DelimitedText(FDelimiter, FQuoteChar); }

void TAnsiStrings::SetDelimitedText(const QByteArray& text) { SetDelimitedText(text, FDelimiter, FQuoteChar); }

QByteArray TAnsiStrings::CommaText() const { return DelimitedText(',', '"'); }

void TAnsiStrings::SetCommaText(const QByteArray& text) { SetDelimitedText(text, ',', '"'); }

QByteArray TAnsiStrings::DelimitedText(char delimiter, char quote) const
{
  // A single empty item would come out as empty text, which reads back as no items at all; a pair
  // of quotes keeps the two apart.
  if (GetCount() == 1 && Get(0).isEmpty())
    return QByteArray(2, quote);
  QList<QByteArray> fields;
  for (int i = 0; i < GetCount(); ++i) {
    const QByteArray s = Get(i);
    // Blanks need quotes just in the non-strict mode, where SetDelimitedText treats them as
    // separators. An empty item among others stays bare: a, empty, b gives a,,b.
    const bool needsQuotes = std::any_of(s.begin(), s.end(), [&](char c) {
      return c == '\0' || c == quote || c == delimiter || (!FStrictDelimiter && IsAnsiBlank(c));
    });
    fields.append(needsQuotes ? Quoted(s, quote) : s);
  }
  return fields.join(delimiter);
}

void TAnsiStrings::SetDelimitedText(const QByteArray& text, char delimiter, char quote)
{
  const TUpdateScope update(*this);
  Clear();
  TByteCursor cursor(text);
  if (!FStrictDelimiter)
    cursor.SkipBlanks();
  while (cursor.Peek() != '\0') {
    if (cursor.Peek() == quote) {
      Add(cursor.QuotedField(quote));
    } else {
      const qsizetype start = cursor.At();
      // In non-strict mode a blank ends a field as a delimiter does: with a comma as delimiter, "a
      // b,c" gives a, b and c. In strict mode it gives "a b" and c.
      while (cursor.Peek() != '\0' && cursor.Peek() != delimiter && (FStrictDelimiter || !IsAnsiBlank(cursor.Peek())))
        cursor.Skip();
      Add(cursor.From(start));
    }
    if (!FStrictDelimiter)
      cursor.SkipBlanks();
    if (cursor.Peek() == delimiter) {
      // A delimiter as the last byte stands for one more, empty item, which the outer loop would
      // not see: "a," gives a and an empty item.
      if (cursor.Peek(1) == '\0')
        Add({});
      cursor.Skip();
      if (!FStrictDelimiter)
        cursor.SkipBlanks();
    }
  }
}

// An item without a separator has no name and gives an empty result, the same as an item that
// begins with the separator.
QByteArray TAnsiStrings::Names(int index) const
{
  const QByteArray s = Get(index);
  const qsizetype separator = SeparatorAt(s);
  return separator < 0 ? QByteArray() : s.left(separator);
}

QByteArray TAnsiStrings::Values(const QByteArray& name) const
{
  const int index = IndexOfName(name);
  return index < 0 ? QByteArray() : ValueFromIndex(index);
}

// The item found is rewritten with the name as given here, so in a list that ignores case, setting
// key to 2 turns "KEY=1" into "key=2". Replacing goes through Put, which a sorted TAnsiStringList
// refuses.
void TAnsiStrings::SetValue(const QByteArray& name, const QByteArray& value)
{
  const int index = IndexOfName(name);
  if (value.isEmpty()) {
    if (index >= 0)
      Delete(index);
  } else if (index < 0) {
    Add(name + FNameValueSeparator + value);
  } else {
    Put(index, name + FNameValueSeparator + value);
  }
}

QByteArray TAnsiStrings::ValueFromIndex(int index) const
{
  // A negative index gives an empty value instead of an error; an index past the end is left to
  // Get.
  if (index < 0)
    return {};
  const QByteArray s = Get(index);
  const qsizetype separator = SeparatorAt(s);
  // Cut at the first separator, so "a=b=c" has the value "b=c".
  return separator < 0 ? QByteArray() : s.mid(separator + 1);
}

void TAnsiStrings::SetValueFromIndex(int index, const QByteArray& value)
{
  if (value.isEmpty()) {
    if (index >= 0)
      Delete(index);
  } else if (index < 0) {
    // A negative index stands for a new item, which gets a value and an empty name.
    Add(FNameValueSeparator + value);
  } else {
    Put(index, Names(index) + FNameValueSeparator + value);
  }
}

void TAnsiStrings::LoadFromFile(const QString& fileName, int encoding)
{
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EFileStreamError(u"Cannot open file \"%1\". %2"_s.arg(fileName, file.errorString()));
  LoadFromStream(file, encoding);
}

void TAnsiStrings::LoadFromStream(QIODevice& stream, int encoding)
{
  const TUpdateScope update(*this);
  const QByteArray bytes = stream.readAll();
  // With no encoding given, FF FE 61 00 is taken as UTF-16 little-endian with a mark of 2 bytes,
  // and the one item stored is the byte 61.
  const auto [codePage, markSize] = EncodingOf(bytes, encoding, FDefaultEncoding);
  SetEncoding(codePage);
  const QString text = BytesToString(bytes.mid(markSize), codePage);
  // The lines are re-encoded before splitting because SetTextStr searches for line breaks byte by
  // byte and stops at a zero byte, which UTF-16 text is full of.
  SetTextStr(StringToBytes(text, AnsiCodePage()));
}

void TAnsiStrings::SaveToFile(const QString& fileName) const
{
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EFileStreamError(u"Cannot create file \"%1\". %2"_s.arg(fileName, file.errorString()));
  SaveToStream(file);
}

void TAnsiStrings::SaveToStream(QIODevice& stream) const
{
  const QByteArray text = GetTextStr();
  // A failed write returns -1 and a partial one a smaller count; both differ from the size and
  // raise the error.
  if (stream.write(text) != text.size())
    throw EFileStreamError(u"Stream write error"_s);
}

void TAnsiStrings::SetEncoding(int encoding) { FEncoding = encoding == NoEncoding ? AnsiCodePage() : encoding; }

void TAnsiStrings::SetDefaultEncoding(int encoding)
{
  // NoEncoding is turned into a real code page, since EncodingOf returns this value as its last
  // resort and BytesToString then decodes with it.
  FDefaultEncoding = encoding == NoEncoding ? AnsiCodePage() : encoding;
}

// TAnsiStringList

TAnsiStringList::~TAnsiStringList()
{
  // The handlers go first, so that nothing done while the objects are being deleted can call back
  // with a half-destroyed list.
  FOnChange = nullptr;
  FOnChanging = nullptr;
  if (FOwnsObject)
    FreeObjects(ToObjectArray());
}

void TAnsiStringList::Assign(const TAnsiStrings& source)
{
  TAnsiStrings::Assign(source);
  if (const auto* list = dynamic_cast<const TAnsiStringList*>(&source)) {
    FCaseSensitive = list->FCaseSensitive;
    FDuplicates = list->FDuplicates;
    FSorted = list->FSorted;
  }
}

QByteArray TAnsiStringList::Get(int index) const
{
  CheckIndex(index);
  return FList.at(index).FString;
}

TAnsiListObject* TAnsiStringList::GetObject(int index) const
{
  CheckIndex(index);
  return FList.at(index).FObject;
}

void TAnsiStringList::Put(int index, const QByteArray& s)
{
  // Overwriting a string could break the order that Find's binary search depends on, so a sorted
  // list refuses it.
  CheckUnsorted();
  CheckIndex(index);
  Changing();
  FList[index].FString = s;
  Changed();
}

// Allowed on a sorted list, as the order depends on the strings alone. The pointer replaced is not
// deleted, even by an owning list; Move relies on this to detach an object.
void TAnsiStringList::PutObject(int index, TAnsiListObject* object)
{
  CheckIndex(index);
  Changing();
  FList[index].FObject = object;
  Changed();
}

void TAnsiStringList::SetCapacity(int capacity)
{
  if (capacity < GetCount())
    throw EStringListError(u"List capacity out of bounds (%1)"_s.arg(capacity));
  // The list keeps its own capacity figure, which InsertItem compares with the count to decide
  // when to grow.
  FCapacity = capacity;
  FList.reserve(capacity);
}

int TAnsiStringList::CompareStrings(const QByteArray& a, const QByteArray& b) const
{
  return AnsiCompare(a, b, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// The base builds AddObject on Add; here it is the other way round. Both must stay overridden
// together, or they would call each other without end. The same holds for Insert and InsertObject.
int TAnsiStringList::Add(const QByteArray& s) { return AddObject(s, nullptr); }

int TAnsiStringList::AddObject(const QByteArray& s, TAnsiListObject* object)
{
  int index = GetCount();
  // Find sets the index even when it finds nothing, so a new string goes to its sorted place; an
  // unsorted list appends at the count.
  if (FSorted && Find(s, index)) {
    // The index of the item already there is returned, and the object passed in is not stored.
    if (FDuplicates == dupIgnore)
      return index;
    if (FDuplicates == dupError)
      throw EStringListError(u"String list does not allow duplicates"_s);
  }
  InsertItem(index, s, object);
  return index;
}

void TAnsiStringList::Clear()
{
  if (FList.isEmpty())
    return;
  Changing();
  // Collected before the list is emptied, but deleted afterwards, so the list no longer refers to
  // an object while its destructor runs.
  const QList<TAnsiListObject*> owned = FOwnsObject ? ToObjectArray() : QList<TAnsiListObject*>();
  FList.clear();
  FList.squeeze();
  FCapacity = 0;
  FreeObjects(owned);
  Changed();
}

void TAnsiStringList::Delete(int index)
{
  CheckIndex(index);
  Changing();
  TAnsiListObject* owned = FOwnsObject ? FList.at(index).FObject : nullptr;
  // The item leaves the list before its object is deleted, in the same order as in Clear.
  FList.removeAt(index);
  delete owned;
  Changed();
}

void TAnsiStringList::Exchange(int index1, int index2)
{
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  // Whole items are swapped, so each object travels with its string.
  FList.swapItemsAt(index1, index2);
  Changed();
}

int TAnsiStringList::IndexOf(const QByteArray& s) const
{
  if (!FSorted)
    return TAnsiStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

void TAnsiStringList::Insert(int index, const QByteArray& s) { InsertObject(index, s, nullptr); }

void TAnsiStringList::InsertObject(int index, const QByteArray& s, TAnsiListObject* object)
{
  CheckUnsorted();
  // An index equal to the count is valid and appends.
  if (index < 0 || index > GetCount())
    throw EStringListError(IndexError(index));
  InsertItem(index, s, object);
}

void TAnsiStringList::Move(int fromIndex, int toIndex)
{
  // The base would delete the item and only then have InsertObject refuse the sorted list, losing
  // the item; checking here prevents that.
  CheckUnsorted();
  TAnsiStrings::Move(fromIndex, toIndex);
}

// Halves the range until low passes high. Looking for d in a, c, e: c is smaller, so low becomes
// 2; e is larger, so high becomes 1; the index is 2, where d belongs. The list must be ordered by
// the current CompareStrings.
bool TAnsiStringList::Find(const QByteArray& s, int& index) const
{
  bool found = false;
  int low = 0;
  int high = GetCount() - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int comparison = CompareStrings(FList.at(middle).FString, s);
    if (comparison < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (comparison == 0) {
        found = true;
        // With duplicates accepted any equal item will do; otherwise the search goes on to the
        // first one.
        if (FDuplicates == dupAccept)
          low = middle;
      }
    }
  }
  index = low;
  return found;
}

void TAnsiStringList::Sort()
{
  CustomSort([](TAnsiStringList& list, int index1, int index2) {
    return list.CompareStrings(list.FList.at(index1).FString, list.FList.at(index2).FString);
  });
}

// Compare receives indexes and must leave the list unchanged. Equal items may change places, since
// quicksort is not stable. The whole sort raises one Changing and one Changed.
void TAnsiStringList::CustomSort(const TSortCompare& compare)
{
  if (FSorted || GetCount() < 2)
    return;
  Changing();
  QuickSort(0, GetCount() - 1, compare);
  Changed();
}

void TAnsiStringList::SetSorted(bool sorted)
{
  if (FSorted == sorted)
    return;
  // Sorted before the flag is set, because CustomSort does nothing on a list already marked
  // sorted. Switching the flag off leaves the items in their order.
  if (sorted)
    Sort();
  FSorted = sorted;
}

void TAnsiStringList::SetCaseSensitive(bool caseSensitive)
{
  if (FCaseSensitive == caseSensitive)
    return;
  FCaseSensitive = caseSensitive;
  if (FSorted) {
    // The order depends on letter case, so the items must be sorted anew. The detour through false
    // is needed because SetSorted ignores an unchanged value and CustomSort skips a sorted list.
    SetSorted(false);
    SetSorted(true);
  }
}

void TAnsiStringList::SetUpdateState(bool updating)
{
  if (updating)
    Changing();
  else
    Changed();
}

void TAnsiStringList::Changed()
{
  if (UpdateCount() == 0 && FOnChange)
    FOnChange(*this);
}

void TAnsiStringList::Changing()
{
  if (UpdateCount() == 0 && FOnChanging)
    FOnChanging(*this);
}

// Does no checks of its own: callers must pass an index from 0 to the count and, for a sorted
// list, the place Find gave.
void TAnsiStringList::InsertItem(int index, const QByteArray& s, TAnsiListObject* object)
{
  Changing();
  if (GetCount() == FCapacity)
    Grow();
  FList.insert(index, {s, object});
  Changed();
}

void TAnsiStringList::CheckIndex(int index) const
{
  if (index < 0 || index >= GetCount())
    throw EStringListError(IndexError(index));
}

void TAnsiStringList::CheckUnsorted() const
{
  if (FSorted)
    throw EStringListError(u"Operation not allowed on sorted list"_s);
}

void TAnsiStringList::Grow()
{
  // From empty, the capacity goes 4, 8, 12, 28, 44, 60, 76, 95: small fixed steps first, then a
  // quarter more each time.
  int delta = 4;
  if (FCapacity > 64)
    delta = FCapacity / 4;
  else if (FCapacity > 8)
    delta = 16;
  SetCapacity(FCapacity + delta);
}

// Quicksort with the middle item as pivot; the pivot's index follows the pivot when it moves.
void TAnsiStringList::QuickSort(int left, int right, const TSortCompare& compare)
{
  int i;
  do {
    i = left;
    int j = right;
    int pivot = (left + right) / 2;
    do {
      while (compare(*this, i, pivot) < 0)
        ++i;
      while (compare(*this, j, pivot) > 0)
        --j;
      if (i <= j) {
        if (i != j)
          FList.swapItemsAt(i, j);
        // Compare works on indexes, so the pivot must be followed. In c, a, b the pivot a is at 1;
        // swapping 0 and 1 gives a, c, b, and the pivot index becomes 0.
        if (pivot == i)
          pivot = j;
        else if (pivot == j)
          pivot = i;
        ++i;
        --j;
      }
    } while (i <= j);
    if (left < j)
      QuickSort(left, j, compare);
    // Just the left part is sorted by recursion; the right part is handled by another pass of the
    // outer loop.
    left = i;
  } while (i < right);
}

void TAnsiStringList::FreeObjects(const QList<TAnsiListObject*>& objects)
{
  // Items without an object contribute null pointers, which delete ignores.
  for (TAnsiListObject* object : objects)
    delete object;
}

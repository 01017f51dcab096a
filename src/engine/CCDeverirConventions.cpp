/*
 * Converts between Qt types and the core library's C interface in both directions. On the way in,
 * texts become UTF-8 bytes and lists become library vectors; on the way out, texts are decoded
 * into QString and vectors are poured into the caller's lists. The TCCVector template owns its
 * handle and reaches the matching C entries through TVectorEntries, which is specialised for each
 * kind. The remaining routines parse misc-list and comma texts, the latter with small scanners
 * that advance a shared position.
 */
#include "engine/CCDeverirConventions.h"

#include "core/KestrEncoding.h"
#include "engine/LibCC.h"

#include <QStringView>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Borrows a library text for the span of one conversion: the library keeps ownership.
QByteArray Borrowed(const char* text, qsizetype length) { return QByteArray::fromRawData(text, length); }

QString Utf8ToString(const char* text, qsizetype length) { return BytesToString(Borrowed(text, length), CP_UTF8); }

// Left undefined on purpose of the type check: a vector kind without a specialisation fails to
// compile.
template <TCCVectorKind Kind>
struct TVectorEntries;

template <>
struct TVectorEntries<TCCVectorKind::Ptr> {
  static TDeverirHandle Create() { return LibCC::ptrVectorCreate(); }
  static void Free(TDeverirHandle vector) { LibCC::ptrVectorFree(vector); }
  static void AppendAll(TDeverirHandle vector, const QList<TDeverirHandle>& items)
  {
    for (TDeverirHandle item : items)
      LibCC::ptrVectorAppend(vector, item);
  }
};

template <>
struct TVectorEntries<TCCVectorKind::Str> {
  static TDeverirHandle Create() { return LibCC::strVectorCreate(); }
  static void Free(TDeverirHandle vector) { LibCC::strVectorFree(vector); }
  // One encoded text at a time: the vector keeps its own copy of each.
  static void AppendAll(TDeverirHandle vector, const QStringList& items)
  {
    for (const QString& item : items)
      LibCC::strVectorAppend(vector, TCCTextArg(item));
  }
};

template <>
struct TVectorEntries<TCCVectorKind::Int> {
  static TDeverirHandle Create() { return LibCC::intVectorCreate(); }
  static void Free(TDeverirHandle vector) { LibCC::intVectorFree(vector); }
  static void AppendAll(TDeverirHandle vector, const QList<int32_t>& items)
  {
    for (int32_t item : items)
      LibCC::intVectorAppend(vector, item);
  }
};

// Covers tabs, line breaks and NUL, but not blanks with higher codes such as the no-break space,
// which stay part of an item.
bool IsBlankOrNul(QChar c) { return c.unicode() <= 32; }

qsizetype SkipBlanks(const QString& text, qsizetype pos)
{
  while (pos < text.size() && IsBlankOrNul(text[pos]))
    ++pos;
  return pos;
}

// A double-quoted item starting at pos: two quotes in a row stand for one, and a missing closing
// quote takes the rest of the text. pos ends after the closing quote.
QString QuotedItem(const QString& text, qsizetype& pos)
{
  QString item;
  ++pos;
  while (pos < text.size()) {
    const QChar c = text[pos++];
    // A quote is judged by the character after it: the quoted item "a""b" reads as a"b, because
    // the second of the two inner quotes is taken and skipped at once.
    if (c != u'"')
      item += c;
    else if (pos < text.size() && text[pos] == u'"')
      item += text[pos++];
    else
      break;
  }
  return item;
}

// Gives an empty item and leaves pos in place when it starts on a comma; SplitCommaText then steps
// over that comma, so its loop still advances. A quote inside a plain item is an ordinary
// character.
QString PlainItem(const QString& text, qsizetype& pos)
{
  const qsizetype start = pos;
  while (pos < text.size() && !IsBlankOrNul(text[pos]) && text[pos] != u',')
    ++pos;
  return text.mid(start, pos - start);
}

// Comma text: every comma ends an item (so two commas in a row, or a comma at the end, give an
// empty item); blanks outside quotes separate items too, but a run of them gives no empty item.
QStringList SplitCommaText(const QString& text)
{
  QStringList items;
  qsizetype pos = SkipBlanks(text, 0);
  // Each pass starts on a character that is not blank. For example, 1,,2 3, gives the five items
  // 1, empty, 2, 3 and empty.
  while (pos < text.size()) {
    items.append(text[pos] == u'"' ? QuotedItem(text, pos) : PlainItem(text, pos));
    pos = SkipBlanks(text, pos);
    if (pos < text.size() && text[pos] == u',') {
      pos = SkipBlanks(text, pos + 1);
      // The loop ends here, so the empty item after a final comma has to be added now.
      if (pos == text.size())
        items.append(QString());
    }
  }
  return items;
}

QStringView TrimBlanks(QStringView item)
{
  while (!item.isEmpty() && IsBlankOrNul(item.front()))
    item = item.sliced(1);
  while (!item.isEmpty() && IsBlankOrNul(item.back()))
    item.chop(1);
  return item;
}

// A decimal integer with an optional sign and nothing else: no blanks, no other base.
std::optional<int64_t> DecimalNumber(QStringView text)
{
  QStringView digits = text;
  if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-'))
    digits = digits.sliced(1);
  const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  // all_of is true for an empty range, so a lone sign needs the separate test.
  if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isDigit))
    return std::nullopt;
  // Digits alone do not guarantee a value: a number beyond 64 bits clears ok and counts as no
  // number.
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok, 10);
  return ok ? std::optional<int64_t>(value) : std::nullopt;
}

TStringItem MiscListItem(const QString& item)
{
  // Splitting at the last colon lets names hold colons: a:b:5 gives the name a:b and the value 5.
  // A plain 7 gives an empty name and 7, and a:x gives a and -1.
  const qsizetype colon = item.lastIndexOf(u':');
  const QString valueText = colon < 0 ? item : item.mid(colon + 1);
  return {colon < 0 ? QString() : item.left(colon), DecimalNumber(valueText).value_or(-1)};
}

} // namespace

TCCTextArg::TCCTextArg(const QString& text) : FBytes(StringToBytes(text, CP_UTF8)) {}

TCCTextResult::~TCCTextResult() { LibCC::freeString(FText); }

// qstrlen returns 0 for nil, so a nil text needs no check of its own.
QString TCCTextResult::Text() const { return Utf8ToString(FText, qstrlen(FText)); }

QString TCCTextResult::Text(int32_t byteLength) const
{
  // The length comes from the caller, so nil must be caught here before it is paired with a
  // positive length. byteLength must not exceed the library's buffer.
  if (FText == nullptr || byteLength <= 0)
    return {};
  return Utf8ToString(FText, byteLength);
}

// This constructor copies the bytes, so the result outlives the library's buffer.
QByteArray TCCTextResult::Bytes() const { return QByteArray(FText); }

template <TCCVectorKind Kind>
TCCVector<Kind> TCCVector<Kind>::Create()
{
  return TCCVector(TVectorEntries<Kind>::Create());
}

template <TCCVectorKind Kind>
TCCVector<Kind> TCCVector<Kind>::Of(const TList& items)
{
  // Owned before the first append, so that a failure on the way still frees it.
  TCCVector vector = Create();
  vector.Append(items);
  return vector;
}

template <TCCVectorKind Kind>
void TCCVector<Kind>::Append(const TList& items)
{
  TVectorEntries<Kind>::AppendAll(FHandle, items);
}

template <TCCVectorKind Kind>
TCCVector<Kind>::~TCCVector()
{
  TVectorEntries<Kind>::Free(FHandle);
}

// The source is left at 0, so that two destructors do not free the same vector.
template <TCCVectorKind Kind>
TCCVector<Kind>::TCCVector(TCCVector&& other) noexcept : FHandle(std::exchange(other.FHandle, 0))
{}

template <TCCVectorKind Kind>
TCCVector<Kind>& TCCVector<Kind>::operator=(TCCVector&& other) noexcept
{
  // The former vector moves into other and is freed when that object is destroyed. Assigning a
  // vector to itself changes nothing.
  std::swap(FHandle, other.FHandle);
  return *this;
}

// TVectorEntries is known only in this file, so the members must be instantiated here. A new kind
// needs a line here and its extern counterpart in the header.
template class TCCVector<TCCVectorKind::Ptr>;
template class TCCVector<TCCVectorKind::Str>;
template class TCCVector<TCCVectorKind::Int>;

void PourPtrVector(TDeverirHandle vector, QList<TDeverirHandle>& list)
{
  const int64_t count = LibCC::ptrVectorCount(vector);
  for (int64_t index = 0; index < count; ++index)
    list.append(LibCC::ptrVectorItem(vector, index));
}

void PourPtrVector(TDeverirHandle vector, QList<TDeverirHandle>& list, TCCNilHandle nilHandle)
{
  const int64_t count = LibCC::ptrVectorCount(vector);
  for (int64_t index = 0; index < count; ++index) {
    const TDeverirHandle item = LibCC::ptrVectorItem(vector, index);
    // Keep preserves positions: the handles 5, 0, 9 stay three entries, while Skip gives 5, 9 and
    // moves the 9 to index 1.
    if (item != 0 || nilHandle == TCCNilHandle::Keep)
      list.append(item);
  }
}

void PourStrVector(TDeverirHandle vector, QStringList& list, TCCNilText nilText)
{
  const int64_t count = LibCC::strVectorCount(vector);
  for (int64_t index = 0; index < count; ++index) {
    const char* item = LibCC::strVectorItem(vector, index);
    if (item != nullptr || nilText == TCCNilText::Empty)
      list.append(Utf8ToString(item, qstrlen(item)));
  }
}

void PourIntVector(TDeverirHandle vector, QList<int32_t>& list)
{
  const int64_t count = LibCC::intVectorCount(vector);
  for (int64_t index = 0; index < count; ++index)
    list.append(LibCC::intVectorItem(vector, index));
}

TCCDictVectors TCCDictVectors::Of(const QMap<int32_t, TDeverirHandle>& dictionary)
{
  TCCDictVectors vectors{TCCIntVector::Create(), TCCPtrVector::Create()};
  // QMap runs in ascending key order, and appending both halves in one pass keeps their indexes
  // equal: 3 to A and 1 to B become the keys 1, 3 and the values B, A.
  for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
    LibCC::intVectorAppend(vectors.Keys.Handle(), it.key());
    LibCC::ptrVectorAppend(vectors.Values.Handle(), it.value());
  }
  return vectors;
}

QList<QStringList> ParallelStrVectorRows(const QList<TDeverirHandle>& vectors)
{
  QList<QStringList> rows;
  // An empty list has no first vector to ask for a count, so it gives no rows.
  const int64_t count = vectors.isEmpty() ? 0 : LibCC::strVectorCount(vectors.first());
  for (int64_t index = 0; index < count; ++index) {
    QStringList row;
    for (TDeverirHandle vector : vectors) {
      const char* item = LibCC::strVectorItem(vector, index);
      row.append(Utf8ToString(item, qstrlen(item)));
    }
    rows.append(row);
  }
  return rows;
}

TColor CCColorToColor(int32_t rgb)
{
  // Made unsigned so that the shifts bring in zeros when the top bit is set.
  const auto bits = static_cast<uint32_t>(rgb);
  // Each argument still carries the higher channels, so RGB has to keep only the low byte of each.
  // 0xFF8040 becomes 0x4080FF.
  return RGB(int(bits >> 16), int(bits >> 8), int(bits));
}

void AddItemToStrings(void* context, const char* text, int64_t data)
{
  if (context == nullptr)
    return;
  // The cast cannot be checked: a context that is not nil must point to a TStringItems.
  static_cast<TStringItems*>(context)->append({Utf8ToString(text, qstrlen(text)), data});
}

void MiscListTextToStrings(const QString& text, TStringItems& list)
{
  list.clear();
  // Splitting an empty text would give one empty part, and so a false line with the value -1.
  if (text.isEmpty())
    return;
  for (const QString& item : text.split(QChar(7)))
    list.append(MiscListItem(item));
}

bool TCCSet::Contains(int member) const
{
  // The range test comes first because it guards the array index. Member 70 is bit 6 of word 1.
  return member >= 0 && member < 256 && (Words[member / 64] >> (member % 64) & 1) != 0;
}

// The 1 must be 64 bits wide, since shifting a plain int cannot reach the upper bits of a word.
void TCCSet::Include(int member) { Words[member / 64] |= uint64_t(1) << (member % 64); }

TCCSet CommaTextToSet(const QString& text, TCCSetItems items)
{
  TCCSet set;
  for (const QString& item : SplitCommaText(text)) {
    // A view into item, valid for this pass only. Trimming matters for quoted items, as plain ones
    // hold no blanks: a quoted " 5 " reads as 5 when trimmed and as 0 when taken as it stands.
    const QStringView read = items == TCCSetItems::Trimmed ? TrimBlanks(item) : QStringView(item);
    // Without this an empty item would read as 0 and add member 0. The text 3,,300 gives only
    // member 3 when trimmed, but 0 and 3 when items are taken as they stand.
    if (items == TCCSetItems::Trimmed && read.isEmpty())
      continue;
    // Text that is no number, or one too large for 64 bits, selects member 0, whereas a readable
    // 300 or -1 is dropped by the range test below.
    const int64_t member = DecimalNumber(read).value_or(0);
    if (member >= 0 && member <= 255)
      set.Include(static_cast<int>(member));
  }
  return set;
}

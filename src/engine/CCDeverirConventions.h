// How the facade's members adapt the program's types to the core library's C interface: texts
// as UTF-8, returned texts copied and released, lists as the library's vectors, lists filled
// through the item callback, and the two text forms in which the library returns named values
// and sets. Every temporary here is released when it goes out of scope, on every path. Nothing
// here holds a lock or state of its own; all of it may run on any thread.
#pragma once

#include "DeverirAbi.h"

#include "core/ColorRoutines.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// A text argument: the UTF-8 bytes of a program text, alive until the entry has returned.
//   LibCC::entry(FCCHandle, TCCTextArg(name))
// An empty text reaches the library as a pointer to an empty NUL-terminated text, never as nil.
// Byte strings (QByteArray) need no such step: their constData() passes unchanged.
class TCCTextArg {
public:
  explicit TCCTextArg(const QString& text);
  TCCTextArg(const TCCTextArg&) = delete;
  TCCTextArg& operator=(const TCCTextArg&) = delete;

  operator const char*() const { return FBytes.constData(); }
  // The byte length, for the entries that take one right after the pointer.
  int64_t Length() const { return FBytes.size(); }

private:
  QByteArray FBytes;
};

// A text that an entry hands out through a char** argument:
//   TCCTextResult text;
//   LibCC::entry(FCCHandle, ..., text.Out());
//   return text.Text();
// The library's buffer is released with freeString when this goes out of scope, also when the
// entry left it nil.
class TCCTextResult {
public:
  TCCTextResult() = default;
  ~TCCTextResult();
  TCCTextResult(const TCCTextResult&) = delete;
  TCCTextResult& operator=(const TCCTextResult&) = delete;

  char** Out() { return &FText; }
  // Whether the entry handed out a text at all (the members that fill a text only then).
  bool Returned() const { return FText != nullptr; }
  // The UTF-8 text up to its first NUL; nil gives an empty text.
  QString Text() const;
  // Exactly byteLength bytes decoded from UTF-8, NUL characters included, for the entries that
  // report the length themselves; nil or a negative length gives an empty text.
  QString Text(int32_t byteLength) const;
  // The bytes up to the first NUL as they are, without any code-page conversion.
  QByteArray Bytes() const;

private:
  char* FText = nullptr;
};

enum class TCCVectorKind { Ptr, Str, Int };

template <TCCVectorKind Kind>
struct TCCVectorItems;
template <>
struct TCCVectorItems<TCCVectorKind::Ptr> {
  using TList = QList<TDeverirHandle>;
};
template <>
struct TCCVectorItems<TCCVectorKind::Str> {
  using TList = QStringList;
};
template <>
struct TCCVectorItems<TCCVectorKind::Int> {
  using TList = QList<int32_t>;
};

// A vector of the core library that the facade owns for one call, freed when it goes out of
// scope. Three ways to get one:
//   TCCStrVector::Of(list)   a list argument: a new vector with the list's items in order;
//   TCCStrVector::Create()   an empty vector for the entry to fill;
//   TCCStrVector vector;     nil, for an entry that creates the vector and hands it out
//                            through vector.Out(); the facade frees it all the same.
// A vector the library keeps for itself is read with the Pour routines and never wrapped here.
template <TCCVectorKind Kind>
class TCCVector {
public:
  using TList = typename TCCVectorItems<Kind>::TList;

  TCCVector() = default;
  static TCCVector Create();
  static TCCVector Of(const TList& items);
  ~TCCVector();
  TCCVector(TCCVector&& other) noexcept;
  TCCVector& operator=(TCCVector&& other) noexcept;
  TCCVector(const TCCVector&) = delete;
  TCCVector& operator=(const TCCVector&) = delete;

  TDeverirHandle Handle() const { return FHandle; }
  // Appends the items in list order. For an entry that takes two lists, both vectors are
  // created first and then filled in parameter order:
  //   TCCPtrVector first = TCCPtrVector::Create(), second = TCCPtrVector::Create();
  //   first.Append(firstList);
  //   second.Append(secondList);
  void Append(const TList& items);
  // Only for a nil vector: the entry stores its new vector here.
  TDeverirHandle* Out() { return &FHandle; }

private:
  explicit TCCVector(TDeverirHandle handle) : FHandle(handle) {}

  TDeverirHandle FHandle = 0;
};

using TCCPtrVector = TCCVector<TCCVectorKind::Ptr>;
using TCCStrVector = TCCVector<TCCVectorKind::Str>;
using TCCIntVector = TCCVector<TCCVectorKind::Int>;

extern template class TCCVector<TCCVectorKind::Ptr>;
extern template class TCCVector<TCCVectorKind::Str>;
extern template class TCCVector<TCCVectorKind::Int>;

// What a nil text of a string vector becomes; each member that reads one says which.
enum class TCCNilText { Skip, Empty };

// Append a vector's items, in index order, to the caller's list, keeping what it already holds.
// A nil vector adds nothing. The vector is only read: whoever owns it frees it.
void PourPtrVector(TDeverirHandle vector, QList<TDeverirHandle>& list);
// What a nil handle of a pointer vector becomes: a list of objects skips it, a list that keeps
// the vector's positions keeps it.
enum class TCCNilHandle { Keep, Skip };
void PourPtrVector(TDeverirHandle vector, QList<TDeverirHandle>& list, TCCNilHandle nilHandle);
void PourStrVector(TDeverirHandle vector, QStringList& list, TCCNilText nilText);
void PourIntVector(TDeverirHandle vector, QList<int32_t>& list);

// A dictionary from an enumeration to a handle as the library takes it: two vectors filled pair
// by pair in the enumeration's order, the keys as 32-bit values and each handle at its key's
// index.
//   const TCCDictVectors dict = TCCDictVectors::Of(handles);
//   LibCC::entry(FCCHandle, dict.Keys.Handle(), dict.Values.Handle());
struct TCCDictVectors {
  TCCIntVector Keys;
  TCCPtrVector Values;

  static TCCDictVectors Of(const QMap<int32_t, TDeverirHandle>& dictionary);
  template <class TEnum>
  static TCCDictVectors Of(const QMap<TEnum, TDeverirHandle>& dictionary)
  {
    QMap<int32_t, TDeverirHandle> ordinals;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
      ordinals.insert(static_cast<int32_t>(it.key()), it.value());
    return Of(ordinals);
  }
};

// The rows of string vectors that describe the same items (a name, a type and a further text per
// field): the count comes from the first vector, and row i holds item i of every vector in the
// order given. A nil or missing item reads as an empty text, so that the columns stay aligned.
// The vectors are only read.
QList<QStringList> ParallelStrVectorRows(const QList<TDeverirHandle>& vectors);

// A colour as the library hands it out, 0xRRGGBB, as the program's TColor with red in the low
// byte; the top byte is dropped.
TColor CCColorToColor(int32_t rgb);

// One line of a string list and the value attached to it: a handle, an enumeration value or a
// number, as the member that fills the list says.
struct TStringItem {
  QString Text;
  int64_t Object = 0;

  bool operator==(const TStringItem&) const = default;
};
using TStringItems = QList<TStringItem>;

// The item callback of the members that fill a string list: the library calls it once per item
// before its entry returns, with the list that the member passed as the context. A nil context
// adds nothing. The text is read only during the call.
//   list.clear();
//   LibCC::entry(FCCHandle, ..., &list, AddItemToStrings);
void AddItemToStrings(void* context, const char* text, int64_t data);

// Replaces the list's lines with the named values of a misc-list text: items separated by the
// character 7, each "name:value" split at its last ":" (an item without one is all value), the
// value a decimal 64-bit integer or -1 when it is not one.
void MiscListTextToStrings(const QString& text, TStringItems& list);

// A set of a core-library enumeration with up to 256 members: member n is bit (n mod 64) of
// word (n div 64).
struct TCCSet {
  std::array<uint64_t, 4> Words{};

  bool Contains(int member) const;
  // member from 0 to 255.
  void Include(int member);
  bool operator==(const TCCSet&) const = default;
};
static_assert(sizeof(TCCSet) == 32, "a set of the core library is 32 bytes");

// How the items of a set text are read: trimmed of blanks and skipping empty items (every set
// member but one), or as they stand, where an empty item reads as member 0.
enum class TCCSetItems { Trimmed, AsTheyStand };

// The set that a comma text names: items separated by commas and, outside double quotes, by
// characters up to code 32; each item a decimal number, 0 when it is not one; numbers outside
// 0 to 255 are ignored.
TCCSet CommaTextToSet(const QString& text, TCCSetItems items = TCCSetItems::Trimmed);

// String lists whose items are 8-bit byte strings, for texts that arrive and are handled as bytes.
// They keep the contract of the toolkit's UTF-16 string list: the same operations, defaults, error
// texts and ordering rules. Comparisons decode the bytes from the system's 8-bit encoding (UTF-8
// on Linux) and compare them in the user's locale. A list is used by one thread at a time.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>
#include <utility>

class QIODevice;

// An index out of bounds, a refused duplicate, or a change in place of a sorted list.
class EStringListError : public std::runtime_error {
public:
  explicit EStringListError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class EArgumentOutOfRangeError : public std::out_of_range {
public:
  explicit EArgumentOutOfRangeError(const QString& message) : std::out_of_range(message.toStdString()) {}
};

// A file that cannot be opened or created, or a stream that cannot be written.
class EFileStreamError : public std::runtime_error {
public:
  explicit EFileStreamError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// What an item may carry beside its string; a list that owns its objects deletes them.
class TAnsiListObject {
public:
  virtual ~TAnsiListObject() = default;
};

// Encodings are code page numbers (KestrEncoding); 0 stands for none.
inline constexpr int NoEncoding = 0;
// The system's 8-bit encoding, what the toolkit calls ANSI.
int AnsiCodePage();

class TAnsiStrings {
public:
  TAnsiStrings() = default;
  virtual ~TAnsiStrings() = default;
  TAnsiStrings(const TAnsiStrings&) = delete;
  TAnsiStrings& operator=(const TAnsiStrings&) = delete;

  // Copies the settings, then every string with its object, in place of this list's items.
  virtual void Assign(const TAnsiStrings& source);

  virtual QByteArray Get(int index) const = 0;
  virtual int GetCapacity() const;
  virtual int GetCount() const = 0;
  virtual TAnsiListObject* GetObject(int index) const;
  virtual void Put(int index, const QByteArray& s);
  virtual void PutObject(int index, TAnsiListObject* object);
  virtual void SetCapacity(int capacity);
  // Negative, zero or positive; ignores letter case.
  virtual int CompareStrings(const QByteArray& a, const QByteArray& b) const;
  virtual int Add(const QByteArray& s);
  virtual int AddObject(const QByteArray& s, TAnsiListObject* object);
  virtual void Clear() = 0;
  virtual void Delete(int index) = 0;
  virtual void Exchange(int index1, int index2);
  virtual int IndexOf(const QByteArray& s) const;
  virtual void Insert(int index, const QByteArray& s) = 0;
  virtual void InsertObject(int index, const QByteArray& s, TAnsiListObject* object);
  virtual void Move(int fromIndex, int toIndex);

  void Append(const QByteArray& s);
  void AddStrings(const TAnsiStrings& strings);
  void AddStrings(const QList<QByteArray>& strings);
  void AddStrings(const QList<QByteArray>& strings, const QList<TAnsiListObject*>& objects);
  int IndexOfName(const QByteArray& name) const;
  int IndexOfObject(const TAnsiListObject* object) const;
  bool Equals(const TAnsiStrings& other) const;
  QList<QByteArray> ToStringArray() const;
  QList<TAnsiListObject*> ToObjectArray() const;

  // Changes between these two announce themselves once, when the outermost update ends.
  void BeginUpdate();
  void EndUpdate();

  // Every string followed by the line break, the last one too.
  QByteArray GetTextStr() const;
  void SetTextStr(const QByteArray& text);
  QByteArray DelimitedText() const;
  void SetDelimitedText(const QByteArray& text);
  // The delimited text with "," and the double quote, whatever the list's own settings.
  QByteArray CommaText() const;
  void SetCommaText(const QByteArray& text);

  // Name and value are the parts before and after the first name-value separator.
  QByteArray Names(int index) const;
  QByteArray Values(const QByteArray& name) const;
  // An empty value deletes the item.
  void SetValue(const QByteArray& name, const QByteArray& value);
  QByteArray ValueFromIndex(int index) const;
  void SetValueFromIndex(int index, const QByteArray& value);

  // Loading decodes by the byte-order mark, or by the given or default encoding, and stores the
  // lines in the system's 8-bit encoding; saving writes the text's bytes as they are, with no mark.
  void LoadFromFile(const QString& fileName, int encoding = NoEncoding);
  void LoadFromStream(QIODevice& stream, int encoding = NoEncoding);
  void SaveToFile(const QString& fileName) const;
  void SaveToStream(QIODevice& stream) const;

  int Encoding() const { return FEncoding; }
  void SetEncoding(int encoding);
  int DefaultEncoding() const { return FDefaultEncoding; }
  void SetDefaultEncoding(int encoding);
  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char delimiter) { FDelimiter = delimiter; }
  QByteArray LineBreak() const { return FLineBreak; }
  void SetLineBreak(const QByteArray& lineBreak) { FLineBreak = lineBreak; }
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char quoteChar) { FQuoteChar = quoteChar; }
  char NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(char separator) { FNameValueSeparator = separator; }
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool strict) { FStrictDelimiter = strict; }
  // Kept and copied for the contract's sake; saving never writes a mark.
  bool WriteBOM() const { return FWriteBOM; }
  void SetWriteBOM(bool writeBOM) { FWriteBOM = writeBOM; }

protected:
  virtual void SetUpdateState(bool updating);
  int UpdateCount() const { return FUpdateCount; }

private:
  // The name-value separator's position in s, or -1.
  qsizetype SeparatorAt(const QByteArray& s) const;
  QByteArray DelimitedText(char delimiter, char quote) const;
  void SetDelimitedText(const QByteArray& text, char delimiter, char quote);

  int FEncoding = NoEncoding;
  int FDefaultEncoding = AnsiCodePage();
  char FDelimiter = ',';
  QByteArray FLineBreak = "\r\n";
  char FQuoteChar = '"';
  char FNameValueSeparator = '=';
  bool FStrictDelimiter = false;
  int FUpdateCount = 0;
  bool FWriteBOM = true;
};

enum TDuplicates { dupIgnore = 0, dupAccept = 1, dupError = 2 };

class TAnsiStringList : public TAnsiStrings {
public:
  using TNotifyEvent = std::function<void(TAnsiStringList& sender)>;
  // Compares the items at two indexes: negative, zero or positive.
  using TSortCompare = std::function<int(TAnsiStringList& list, int index1, int index2)>;

  TAnsiStringList() = default;
  explicit TAnsiStringList(bool ownsObjects) : FOwnsObject(ownsObjects) {}
  ~TAnsiStringList() override;

  void Assign(const TAnsiStrings& source) override;

  QByteArray Get(int index) const override;
  int GetCapacity() const override { return FCapacity; }
  int GetCount() const override { return static_cast<int>(FList.size()); }
  TAnsiListObject* GetObject(int index) const override;
  void Put(int index, const QByteArray& s) override;
  void PutObject(int index, TAnsiListObject* object) override;
  void SetCapacity(int capacity) override;
  int CompareStrings(const QByteArray& a, const QByteArray& b) const override;
  int Add(const QByteArray& s) override;
  int AddObject(const QByteArray& s, TAnsiListObject* object) override;
  void Clear() override;
  void Delete(int index) override;
  void Exchange(int index1, int index2) override;
  int IndexOf(const QByteArray& s) const override;
  void Insert(int index, const QByteArray& s) override;
  void InsertObject(int index, const QByteArray& s, TAnsiListObject* object) override;
  void Move(int fromIndex, int toIndex) override;

  // Binary search of a sorted list: whether s is there, and the index of the first match or of
  // the place where s belongs.
  bool Find(const QByteArray& s, int& index) const;
  // Neither does anything on a list marked sorted or with fewer than two items.
  virtual void Sort();
  virtual void CustomSort(const TSortCompare& compare);

  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates duplicates) { FDuplicates = duplicates; }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool sorted);
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool caseSensitive);
  bool OwnsObjects() const { return FOwnsObject; }
  void SetOwnsObjects(bool ownsObjects) { FOwnsObject = ownsObjects; }
  void SetOnChange(TNotifyEvent onChange) { FOnChange = std::move(onChange); }
  void SetOnChanging(TNotifyEvent onChanging) { FOnChanging = std::move(onChanging); }

protected:
  void SetUpdateState(bool updating) override;
  virtual void Changed();
  virtual void Changing();
  void InsertItem(int index, const QByteArray& s, TAnsiListObject* object);

private:
  struct TAnsiStringItem {
    QByteArray FString;
    TAnsiListObject* FObject = nullptr;
  };

  void CheckIndex(int index) const;
  void CheckUnsorted() const;
  void Grow();
  void QuickSort(int left, int right, const TSortCompare& compare);
  void FreeObjects(const QList<TAnsiListObject*>& objects);

  QList<TAnsiStringItem> FList;
  int FCapacity = 0;
  bool FSorted = false;
  TDuplicates FDuplicates = dupIgnore;
  bool FCaseSensitive = false;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
  bool FOwnsObject = false;
};

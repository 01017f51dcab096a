// The rows of the key/value grid: lines of a key, "=" and a value, each with optional editing
// properties, and the inspector that fills them with the attributes a set of objects shares and
// writes every edit back into all of them.
//
// Keys are looked up without regard to case; a key never holds "=", and with unique keys no two
// lines share one. Colour attributes read and write as "#RRGGBB" ("TColor") or "#RRGGBBAA"
// ("TColorAlpha").
#pragma once

#include "core/ColorRoutines.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

enum class TEditStyle { esSimple, esEllipsis, esPickList };

// How a row is edited in place.
struct TItemProp {
  QString EditMask;
  TEditStyle EditStyle = TEditStyle::esSimple;
  QStringList PickList;
  int MaxLength = 0;
  bool ReadOnly = false;
  // Shown in the key column instead of the key when set.
  QString KeyDesc;
  // The attribute's default, written back by the colour reset.
  int DefaultValue = 0;
  // Copies everything but the default.
  void Assign(const TItemProp& source);
};

class TValueListStrings {
public:
  int Count() const { return FLines.size(); }
  QString Line(int index) const { return FLines.at(index); }
  QString Key(int index) const;
  QString Value(int index) const;
  // The first line with that key, or -1.
  int IndexOfKey(const QString& key) const;

  bool KeyUnique() const { return FKeyUnique; }
  void SetKeyUnique(bool value) { FKeyUnique = value; }
  // Empty when the key may stand on that line (-1: a new line), else why not.
  QString KeyError(const QString& key, int line) const;

  // Empty when done, else the reason the key was refused.
  QString Insert(int index, const QString& key, const QString& value);
  QString Append(const QString& key, const QString& value) { return Insert(Count(), key, value); }
  QString Put(int index, const QString& key, const QString& value);
  void Delete(int index);
  // The line at from goes to to, with its properties.
  void Move(int from, int to);
  void Clear();
  // Orders the lines by their text, each keeping its properties.
  void Sort();

  // The line's properties, made when first asked for.
  TItemProp& ItemProp(int index);
  // The line's properties when it has any.
  const TItemProp* FindItemProp(int index) const;
  // The properties of the line with that key; nullptr and the message when there is none.
  TItemProp* ItemPropByKey(const QString& key, QString& error);

private:
  QStringList FLines;
  std::vector<std::unique_ptr<TItemProp>> FItemProps;
  bool FKeyUnique = false;
};

// What the inspector reads of an attribute; enumerations list their value names from the lowest.
enum class TAttributeKind { Integer, Char, Enumeration, Float, WChar, String, WString, Other };

struct TAttributeInfo {
  QString Name;
  TAttributeKind Kind = TAttributeKind::Other;
  QString TypeName;
  QStringList EnumNames;
  int Default = 0;
};

// An object the inspector edits. Values travel as int (integers, characters), QString (strings,
// enumeration value names) or double.
class IAttributeObject {
public:
  virtual ~IAttributeObject() = default;
  virtual QString ClassName() const = 0;
  // In declaration order.
  virtual QList<TAttributeInfo> Attributes() const = 0;
  virtual QVariant Attribute(const QString& name) const = 0;
  // False with a message when the object refuses the value.
  virtual bool SetAttribute(const QString& name, const QVariant& value, QString& error) = 0;
};

QString ColorAttributeText(uint32_t value, bool withAlpha);
// Red in the low byte; an empty or unreadable text gives 0; with alpha missing digits count as F.
uint32_t ParseColorAttribute(const QString& text, bool withAlpha);

// The attributes the edited objects share as rows of key and value, one type record per row.
class TValueListAttributes {
public:
  TValueListStrings& Strings() { return FStrings; }
  const TValueListStrings& Strings() const { return FStrings; }
  const QList<IAttributeObject*>& EditingObjects() const { return FObjects; }
  TAttributeInfo RowType(int row) const { return FTypes.value(row); }

  void AddObject(IAttributeObject* object, bool sorted = true);
  void RemoveObject(IAttributeObject* object);
  void BeginUpdate() { ++FUpdateCounter; }
  void EndUpdate();
  void RefreshProperties();
  void RefreshPropertiesValues();
  void Clear();

  // A line of plain text typed into the grid; attribute rows keep their type records.
  QString InsertLine(int index, const QString& key, const QString& value);
  void DeleteLine(int index);
  // The row at from goes to to, with its properties and type record.
  void MoveLine(int from, int to);

  // The value over all objects; empty when they differ.
  QString GetAttributeText(const TAttributeInfo& type, const QString& key) const;
  // Writes the text into every object, last to first; a refusal goes to OnSetAttributeError and
  // the others are still written. Then every row shows what the objects hold.
  void ApplyAttribute(const TAttributeInfo& type, const QString& key, const QString& value);

  std::function<bool(const QString& key)> OnAllowShowKey;
  std::function<QString(const QString& key)> OnKeyLocalization;
  std::function<QString(const QString& typeName, const QString& name)> OnEnumToDisplay;
  std::function<QString(const QString& typeName, const QString& text)> OnDisplayToEnum;
  std::function<void(const QString& key, const QString& value, const QString& error)> OnSetAttributeError;
  std::function<void(const QString& key, int count)> OnBeforeSetAttribute;
  std::function<void(const QString& key, int count)> OnAfterSetAttribute;

private:
  void AddObjectAttributes(IAttributeObject* object, bool sorted);
  QString ObjectText(const IAttributeObject* object, const TAttributeInfo& type, const QString& key) const;
  bool WriteObject(IAttributeObject* object, const TAttributeInfo& type, const QString& key, const QString& value,
                   QString& error) const;

  TValueListStrings FStrings;
  QList<TAttributeInfo> FTypes;
  QList<IAttributeObject*> FObjects;
  QStringList FClassTypes;
  int FUpdateCounter = 0;
};

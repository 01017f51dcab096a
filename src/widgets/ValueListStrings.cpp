/*
 * Keeps lines of "key=value" text with optional editing properties, converts colours to and from
 * text, and fills such lines from the attributes of a set of objects. The first object supplies
 * the rows and later ones narrow them; GetAttributeText finds the value the objects share, and
 * ApplyAttribute writes an edited text to them before the rows are read again. FLines and
 * FItemProps must keep one entry per line, while FTypes follows the same row numbers but may be
 * shorter. A value of FUpdateCounter above zero holds refreshes back until the update ends.
 */
#include "widgets/ValueListStrings.h"

#include <QLocale>

#include <algorithm>
#include <numeric>

// Takes everything from source except the default value, which is saved around the plain
// assignment because it belongs to this item.
void TItemProp::Assign(const TItemProp& source)
{
  const int defaultValue = DefaultValue;
  *this = source;
  DefaultValue = defaultValue;
}

// The first equals sign divides the line: "a=b=c" has the key "a" and the value "b=c". A line
// without one has an empty key.
QString TValueListStrings::Key(int index) const
{
  const QString& line = FLines.at(index);
  const qsizetype equals = line.indexOf(QLatin1Char('='));
  return equals < 0 ? QString() : line.left(equals);
}

QString TValueListStrings::Value(int index) const
{
  const QString& line = FLines.at(index);
  // Without an equals sign indexOf gives -1, so mid starts at 0 and the whole line is the value.
  return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

int TValueListStrings::IndexOfKey(const QString& key) const
{
  for (int index = 0; index < Count(); ++index)
    if (Key(index).compare(key, Qt::CaseInsensitive) == 0)
      return index;
  return -1;
}

// line is the line being edited, which may keep its own key; -1 stands for a new line. Keys
// differing in case alone count as equal, and empty keys may repeat even when keys are unique.
QString TValueListStrings::KeyError(const QString& key, int line) const
{
  if (key.contains(QLatin1Char('=')))
    return QStringLiteral("Key may not contain equals sign (\"=\")");
  if (FKeyUnique && !key.isEmpty()) {
    const int owner = IndexOfKey(key);
    if (owner >= 0 && owner != line)
      return QStringLiteral("A key with the name of \"%1\" already exists").arg(key);
  }
  return {};
}

QString TValueListStrings::Insert(int index, const QString& key, const QString& value)
{
  const QString error = KeyError(key, -1);
  if (!error.isEmpty())
    return error;
  // A negative index inserts at the front, one past the end appends.
  index = std::clamp(index, 0, Count());
  FLines.insert(index, key + QLatin1Char('=') + value);
  // The null entry keeps the two lists aligned; ItemProp creates the object when it is first asked
  // for.
  FItemProps.insert(FItemProps.begin() + index, nullptr);
  return {};
}

// On an error the line stays as it was. The editing properties are kept either way.
QString TValueListStrings::Put(int index, const QString& key, const QString& value)
{
  const QString error = KeyError(key, index);
  if (error.isEmpty())
    FLines[index] = key + QLatin1Char('=') + value;
  return error;
}

void TValueListStrings::Delete(int index)
{
  FLines.removeAt(index);
  FItemProps.erase(FItemProps.begin() + index);
}

void TValueListStrings::Move(int from, int to)
{
  if (from == to)
    return;
  FLines.move(from, to);
  // The unique pointers are rotated to match FLines.move. With A B C D, moving 1 to 3 rotates the
  // last three to give A C D B; moving 3 to 1 gives A D B C.
  auto first = FItemProps.begin();
  if (from < to)
    std::rotate(first + from, first + from + 1, first + to + 1);
  else
    std::rotate(first + to, first + from, first + from + 1);
}

void TValueListStrings::Clear()
{
  FLines.clear();
  FItemProps.clear();
}

void TValueListStrings::Sort()
{
  // Row numbers are sorted rather than the lines, so that the properties can follow their lines.
  // Whole lines are compared, and lines equal but for case keep their order.
  std::vector<int> order(Count());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [this](int a, int b) { return FLines.at(a).compare(FLines.at(b), Qt::CaseInsensitive) < 0; });
  QStringList lines;
  std::vector<std::unique_ptr<TItemProp>> props;
  for (int index : order) {
    lines << FLines.at(index);
    props.push_back(std::move(FItemProps[index]));
  }
  FLines = lines;
  FItemProps = std::move(props);
}

// Throws on an index out of range. The object lives on the heap, so the reference outlasts moves
// and inserts of lines, but not the deletion of its own line.
TItemProp& TValueListStrings::ItemProp(int index)
{
  std::unique_ptr<TItemProp>& prop = FItemProps.at(index);
  if (!prop)
    prop = std::make_unique<TItemProp>();
  return *prop;
}

const TItemProp* TValueListStrings::FindItemProp(int index) const { return FItemProps.at(index).get(); }

// error is written on failure alone; an earlier text in it is not cleared on success.
TItemProp* TValueListStrings::ItemPropByKey(const QString& key, QString& error)
{
  const int index = IndexOfKey(key);
  if (index < 0) {
    error = QStringLiteral("Key \"%1\" not found").arg(key);
    return nullptr;
  }
  return &ItemProp(index);
}

// The lowest byte comes first: 0x112233 gives "#332211", and 0x80112233 with alpha gives
// "#33221180".
QString ColorAttributeText(uint32_t value, bool withAlpha)
{
  const int bytes = withAlpha ? 4 : 3;
  QString text = QStringLiteral("#");
  for (int byte = 0; byte < bytes; ++byte)
    text += QStringLiteral("%1").arg((value >> (8 * byte)) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
  return text;
}

// Reverses ColorAttributeText; the leading "#" is optional and surplus digits are cut off. With
// alpha, missing digits are filled with F, so "#332211" reads as 0xFF112233. Without alpha, fewer
// than six digits give 0, as does a pair that is not hexadecimal in either form.
uint32_t ParseColorAttribute(const QString& text, bool withAlpha)
{
  QString digits = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
  if (withAlpha)
    digits = digits.left(8).leftJustified(8, QLatin1Char('F'));
  else if (digits.size() >= 6)
    digits = digits.left(6);
  else
    return 0;
  uint32_t value = 0;
  for (int byte = 0; byte < digits.size() / 2; ++byte) {
    bool ok = false;
    const uint32_t part = digits.mid(2 * byte, 2).toUInt(&ok, 16);
    if (!ok)
      return 0;
    value |= part << (8 * byte);
  }
  return value;
}

namespace {

bool IsSupportedAttribute(const TAttributeInfo& info) { return info.Kind != TAttributeKind::Other; }

bool HasAttribute(const IAttributeObject* object, const QString& name)
{
  const QList<TAttributeInfo> attributes = object->Attributes();
  return std::any_of(attributes.begin(), attributes.end(),
                     [&](const TAttributeInfo& info) { return info.Name.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace

void TValueListAttributes::AddObject(IAttributeObject* object, bool sorted)
{
  if (object && !FObjects.contains(object)) {
    FObjects.append(object);
    // During an update only the first object builds its rows at once; later ones wait for the
    // rebuild in EndUpdate. A null or repeated object adds nothing.
    if (FUpdateCounter == 0 || FObjects.size() == 1)
      AddObjectAttributes(object, sorted);
  }
  RefreshPropertiesValues();
}

void TValueListAttributes::RemoveObject(IAttributeObject* object)
{
  if (!object || !FObjects.removeOne(object))
    return;
  if (FUpdateCounter == 0) {
    RefreshProperties();
    RefreshPropertiesValues();
  }
}

void TValueListAttributes::EndUpdate()
{
  // Updates may nest, and the outermost end does the rebuilding. The counter stops at 0, so a
  // surplus call merely refreshes again.
  FUpdateCounter = std::max(0, FUpdateCounter - 1);
  if (FUpdateCounter == 0) {
    RefreshProperties();
    RefreshPropertiesValues();
  }
}

void TValueListAttributes::RefreshProperties()
{
  // Clear empties FObjects too, hence the copy. The objects go back one at a time because
  // AddObjectAttributes tells the first and second object by the list's size. The rows come out
  // sorted by name, whatever AddObject was told.
  const QList<IAttributeObject*> objects = FObjects;
  Clear();
  for (IAttributeObject* object : objects) {
    FObjects.append(object);
    AddObjectAttributes(object, true);
  }
}

void TValueListAttributes::Clear()
{
  FStrings.Clear();
  FTypes.clear();
  FObjects.clear();
  FClassTypes.clear();
}

QString TValueListAttributes::InsertLine(int index, const QString& key, const QString& value)
{
  const QString error = FStrings.Insert(index, key, value);
  // An empty type marks a plain line and keeps the later types on their rows. A line beyond the
  // last type needs no entry, since RefreshPropertiesValues stops at the end of FTypes.
  if (error.isEmpty() && index < FTypes.size())
    FTypes.insert(index, TAttributeInfo());
  return error;
}

void TValueListAttributes::DeleteLine(int index)
{
  FStrings.Delete(index);
  if (index < FTypes.size())
    FTypes.removeAt(index);
}

void TValueListAttributes::MoveLine(int from, int to)
{
  FStrings.Move(from, to);
  if (std::max(from, to) < FTypes.size())
    FTypes.move(from, to);
}

// The first object gives the rows; each later object of a new class keeps only the rows its
// class has too, and a second object drops the name, which no two objects share.
void TValueListAttributes::AddObjectAttributes(IAttributeObject* object, bool sorted)
{
  if (FObjects.isEmpty()) {
    Clear();
    return;
  }
  QList<TAttributeInfo> attributes = object->Attributes();
  if (FObjects.size() == 1) {
    FStrings.Clear();
    FTypes.clear();
    if (sorted)
      std::stable_sort(attributes.begin(), attributes.end(), [](const TAttributeInfo& a, const TAttributeInfo& b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
      });
    for (const TAttributeInfo& info : attributes) {
      if (!IsSupportedAttribute(info) || (OnAllowShowKey && !OnAllowShowKey(info.Name)))
        continue;
      // A refused key gets no row, so its type is left out as well; otherwise the types after it
      // would stand one row too low.
      if (!FStrings.Append(info.Name, GetAttributeText(info, info.Name)).isEmpty())
        continue;
      TItemProp& prop = FStrings.ItemProp(FStrings.Count() - 1);
      if (OnKeyLocalization)
        prop.KeyDesc = OnKeyLocalization(info.Name);
      if (info.TypeName == u"TColor" || info.TypeName == u"TColorAlpha")
        prop.EditStyle = TEditStyle::esEllipsis;
      else if (info.Kind == TAttributeKind::Enumeration || info.TypeName == u"TFontName" ||
               info.TypeName == u"TSchemaName" || info.TypeName == u"TDefaultSchemaString")
        prop.EditStyle = TEditStyle::esPickList;
      prop.DefaultValue = info.Default;
      FTypes.append(info);
    }
    FClassTypes.append(object->ClassName());
    return;
  }
  if (FObjects.size() == 2) {
    const int nameRow = FStrings.IndexOfKey(QStringLiteral("Name"));
    if (nameRow >= 0)
      DeleteLine(nameRow);
  }
  // A class seen before has already narrowed the rows and cannot remove more.
  if (FClassTypes.contains(object->ClassName()))
    return;
  QStringList names;
  for (const TAttributeInfo& info : attributes)
    names << info.Name;
  // Runs from the bottom up so that a deletion does not shift rows still to be checked. Lines with
  // an empty key stay.
  for (int row = FStrings.Count() - 1; row >= 0; --row) {
    const QString key = FStrings.Key(row);
    if (!key.isEmpty() && !names.contains(key))
      DeleteLine(row);
  }
  FClassTypes.append(object->ClassName());
}

QString TValueListAttributes::ObjectText(const IAttributeObject* object, const TAttributeInfo& type,
                                         const QString& key) const
{
  const QVariant value = object->Attribute(key);
  switch (type.Kind) {
  case TAttributeKind::Integer:
    if (type.TypeName == u"TColor" || type.TypeName == u"TColorAlpha")
      return ColorAttributeText(value.toUInt(), type.TypeName == u"TColorAlpha");
    return QString::number(value.toLongLong());
  case TAttributeKind::Char:
  case TAttributeKind::WChar:
    // Character code 0 shows as empty text, which WriteObject turns back into 0.
    return value.toInt() ? QString(QChar(value.toInt())) : QString();
  case TAttributeKind::Enumeration:
    return OnEnumToDisplay ? OnEnumToDisplay(type.TypeName, value.toString()) : value.toString();
  case TAttributeKind::Float:
    // Uses the default locale's decimal sign, as WriteObject does when it reads the text back.
    return QLocale().toString(value.toDouble(), 'g', 15);
  case TAttributeKind::String:
  case TAttributeKind::WString:
  case TAttributeKind::Other:
    break;
  }
  return value.toString();
}

// Gives the text the objects share: "10" and "10" give "10", while "10" and "12" give an empty
// text. The comparison ends at the first object without the attribute, keeping what was found
// until then.
QString TValueListAttributes::GetAttributeText(const TAttributeInfo& type, const QString& key) const
{
  QString result;
  bool first = true;
  for (const IAttributeObject* object : FObjects) {
    if (!HasAttribute(object, key))
      break;
    const QString text = ObjectText(object, type, key);
    if (first) {
      result = text;
      first = false;
    } else if (text != result) {
      return {};
    }
  }
  return result;
}

// False means that the object refused the value or the kind is unsupported. An unknown enumeration
// name returns true with nothing written, so no error is reported and the next refresh shows the
// old value again.
bool TValueListAttributes::WriteObject(IAttributeObject* object, const TAttributeInfo& type, const QString& key,
                                       const QString& value, QString& error) const
{
  QVariant written;
  switch (type.Kind) {
  case TAttributeKind::Integer:
    if (type.TypeName == u"TColor" || type.TypeName == u"TColorAlpha")
      written = ParseColorAttribute(value, type.TypeName == u"TColorAlpha");
    else
      written = value.trimmed().toInt();
    break;
  case TAttributeKind::Char:
  case TAttributeKind::WChar:
    written = value.isEmpty() ? 0 : int(value.at(0).unicode());
    break;
  case TAttributeKind::Enumeration: {
    const QString name = OnDisplayToEnum ? OnDisplayToEnum(type.TypeName, value) : value;
    // A name the type does not know leaves the attribute as it is.
    if (!type.EnumNames.contains(name))
      return true;
    written = name;
    break;
  }
  case TAttributeKind::Float:
    written = QLocale().toDouble(value.trimmed());
    break;
  case TAttributeKind::String:
  case TAttributeKind::WString:
    written = value;
    break;
  case TAttributeKind::Other:
    error = QStringLiteral("TDeverirValueListEditor does not support %1 yet...").arg(type.TypeName);
    return false;
  }
  return object->SetAttribute(key, written, error);
}

void TValueListAttributes::ApplyAttribute(const TAttributeInfo& type, const QString& key, const QString& value)
{
  // Holds back refreshes that handlers or objects may set off during the writing, so that the rows
  // are not rebuilt halfway through.
  ++FUpdateCounter;
  if (OnBeforeSetAttribute)
    OnBeforeSetAttribute(key, FObjects.size());
  // Going backwards, an object that is removed while being written does not shift those still to
  // come. A failure is reported and the remaining objects are still written.
  for (qsizetype index = FObjects.size() - 1; index >= 0; --index) {
    QString error;
    if (!WriteObject(FObjects.at(index), type, key, value, error) && OnSetAttributeError)
      OnSetAttributeError(key, value, error);
  }
  if (OnAfterSetAttribute)
    OnAfterSetAttribute(key, FObjects.size());
  // Lowered before the refresh, which returns at once while the counter is above zero. Inside an
  // outer update the values therefore wait for EndUpdate.
  --FUpdateCounter;
  RefreshPropertiesValues();
}

void TValueListAttributes::RefreshPropertiesValues()
{
  if (FUpdateCounter > 0)
    return;
  // Rows past the last type and rows with an unnamed type are plain text and keep what was typed.
  // Each other row is put back under its own key.
  for (int row = 0; row < FStrings.Count() && row < FTypes.size(); ++row)
    if (!FTypes.at(row).Name.isEmpty())
      FStrings.Put(row, FStrings.Key(row), GetAttributeText(FTypes.at(row), FStrings.Key(row)));
}

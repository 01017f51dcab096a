/*
 * Shows one field's data format as a pane of editable controls and writes each accepted edit
 * straight into the formatting object. A single table drives it: the constructor builds one
 * control per row and keeps the row's index under the control's node, and later calls use that
 * index to find the property, the control kind and the limits. An edit either passes its check and
 * is written, or is refused with a message and the node gets the formatting's value again. A
 * property with no usable stored value shows the import's default.
 */
#include "import/EngineImportFormatPane.h"

#include "store/EngineCallbacks.h"
#include "import/EngineImportValueFormat.h"
#include "store/EngineObjectStore.h"

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

// The rows: caption, the formatting's property (TCMImportFieldDataFormattingProperty), the node's
// kind, a combo box's choices ("|" between them, valued from 0), and for a text the most
// characters it may have (the least as well for the decimal symbol).
struct TFormatRow {
  const char16_t* Caption;
  int32_t Property;
  TControlKind Kind;
  const char16_t* Choices = nullptr;
  bool ExactlyOne = false;
};

// Table order is display order, and the first row takes the default focus; the property numbers
// need not ascend. A choice's place in its list is the stored value, so DMY is stored as 1, and
// reordering the words would change what existing formats mean.
const TFormatRow FormatRows[] = {
  {u"Date Order", 0, TControlKind::ComboBox, u"MDY|DMY|YMD|YDM|DYM|MYD"},
  {u"Date Delimiter", 1, TControlKind::Edit},
  {u"Use Year Delimiter", 3, TControlKind::CheckBox},
  {u"Year Delimiter", 2, TControlKind::Edit},
  {u"Time Delimiter", 4, TControlKind::Edit},
  {u"Date Time Order", 6, TControlKind::ComboBox,
   u"Date Time|Time Date|Date Time Time Zone|Time Date Time Zone|Time Time Zone Date"},
  {u"Decimal Symbol", 5, TControlKind::Edit, nullptr, true},
  {u"Binary Data Encoding", 7, TControlKind::ComboBox, u"Text|Base64|Hexadecimal"},
};

QString RowCaption(const TFormatRow& row) { return LocaliseText(QString::fromUtf16(row.Caption)); }

// Without the null check, splitting an empty string would give a list of one empty choice instead
// of none.
QStringList RowChoices(const TFormatRow& row)
{
  return row.Choices ? QString::fromUtf16(row.Choices).split(u'|') : QStringList();
}

std::optional<TPropertyValue> Stored(TDeverirHandle formatting, int32_t property)
{
  const TDeverirHandle accessor = BeginAccess(formatting, TAccessKind::Read);
  if (!accessor)
    return std::nullopt;
  std::optional<TPropertyValue> value = ReadProperty(accessor, property, -1);
  EndAccess(accessor);
  return value;
}

// The stored value, else the one the import reads with.
template <class T>
T StoredAs(TDeverirHandle formatting, int32_t property)
{
  const std::optional<TPropertyValue> value = Stored(formatting, property);
  // The type must match exactly: a stored value of another type counts as absent and the default
  // is used.
  if (const T* typed = value ? std::get_if<T>(&*value) : nullptr)
    return *typed;
  const TValueMap defaults = ImportValueFormatDefaults();
  const auto standing = defaults.find(property);
  const T* typed = standing != defaults.end() ? std::get_if<T>(&standing->second) : nullptr;
  return typed ? *typed : T{};
}

// What the node of a row shows for the formatting's value.
TValueMap RowValue(const TFormatRow& row, TDeverirHandle formatting)
{
  switch (row.Kind) {
  case TControlKind::ComboBox: {
    const int32_t value = StoredAs<int32_t>(formatting, row.Property);
    // An index outside the choices yields an empty text here, while the number is still shown as
    // stored.
    return {{ComboProp::IntValue, int64_t(value)},
            {ComboProp::StringValue, LocaliseText(RowChoices(row).value(value))}};
  }
  case TControlKind::CheckBox:
    return {{CheckProp::Checked, StoredAs<bool>(formatting, row.Property)}};
  default:
    return {{EditProp::Text, StoredAs<QString>(formatting, row.Property)}};
  }
}

// Writes the node's value into the formatting; the reason when it cannot stand.
QString Apply(const TFormatRow& row, TDeverirHandle node, TDeverirHandle formatting)
{
  // The cases below leave by break, not by return, so that EndAccess runs after a refusal too.
  const TDeverirHandle accessor = BeginAccess(formatting, TAccessKind::ReadWrite);
  if (!accessor)
    return LocaliseText(u"The field's format is gone."_s);
  QString problem;
  switch (row.Kind) {
  case TControlKind::ComboBox: {
    const int64_t value = NodeValue<int64_t>(node, ComboProp::IntValue, -1);
    // A node without a value reads as -1 and is refused. Date Order has six choices, so 0 to 5
    // pass.
    const int64_t last = RowChoices(row).size() - 1;
    if (value < 0 || value > last)
      problem = LocaliseText(u"%1 must be one of its choices."_s).arg(RowCaption(row));
    else
      WriteProperty(accessor, row.Property, int32_t(value), -1);
    break;
  }
  case TControlKind::CheckBox:
    WriteProperty(accessor, row.Property, NodeValue<bool>(node, CheckProp::Checked, false), -1);
    break;
  default: {
    const QString text = NodeValue<QString>(node, EditProp::Text, QString());
    // The size counts UTF-16 units, so a character that needs a surrogate pair is refused as two.
    // The delimiters may be empty; the decimal symbol may not.
    if (row.ExactlyOne && text.size() != 1)
      problem = LocaliseText(u"%1 must be one character."_s).arg(RowCaption(row));
    else if (text.size() > 1)
      problem = LocaliseText(u"%1 must be at most one character."_s).arg(RowCaption(row));
    else
      WriteProperty(accessor, row.Property, text, -1);
    break;
  }
  }
  EndAccess(accessor);
  return problem;
}

} // namespace

// Keyed by the same property numbers as the rows. The enums are cast to int32_t because that is
// the type the combo box rows look up; left otherwise, they would fall back to 0.
TValueMap ImportValueFormatDefaults()
{
  const TImportValueFormat format;
  return {{0, int32_t(format.DateOrder)},     {1, format.DateDelimiter},          {2, format.YearDelimiter},
          {3, format.UseYearDelimiter},       {4, format.TimeDelimiter},          {5, format.DecimalSymbol},
          {6, int32_t(format.DateTimeOrder)}, {7, int32_t(format.BinaryEncoding)}};
}

TImportFormatPane::TImportFormatPane(TDeverirHandle context, TDeverirHandle owner, TDeverirHandle formatting,
                                     const QString& title)
    : TSettingsPane(context), FFormatting(formatting)
{
  BuildRoot(owner, title);
  const TDeverirHandle section = AddSection(LocaliseText(u"Field Data Format"_s));
  for (size_t i = 0; i < std::size(FormatRows); ++i) {
    const TFormatRow& row = FormatRows[i];
    TValueMap values = SettingNodeValues(row.Kind, RowCaption(row), QString(), 0, 0);
    // Merging adds only the keys not yet present, so it never overrides what the general node
    // values already set.
    values.merge(RowValue(row, formatting));
    FRows.emplace(AddControl(section, row.Kind, values), i);
  }
}

// Matches the localised caption, so callers must pass the text as RowCaption returns it.
TDeverirHandle TImportFormatPane::NodeOf(const QString& caption)
{
  const std::lock_guard lock(FLock);
  return RowNodeWithCaption(caption, [](size_t row) { return RowCaption(FormatRows[row]); });
}

void TImportFormatPane::Changed(TDeverirHandle node)
{
  const std::optional<size_t> row = RowOf(node);
  if (!row)
    return;
  // Apply has ended its access by the time it returns, so RowValue can open its own to read the
  // value back. The message is passed on after a success too, then empty.
  const QString message = Apply(FormatRows[*row], node, FFormatting);
  if (!message.isEmpty())
    PutBack(node, RowValue(FormatRows[*row], FFormatting));
  ShowMessage(message);
}

std::vector<std::pair<QString, int64_t>> TImportFormatPane::Choices(TDeverirHandle node)
{
  const std::optional<size_t> row = RowOf(node);
  return row ? LocalisedChoices(RowChoices(FormatRows[*row])) : std::vector<std::pair<QString, int64_t>>{};
}

TDeverirHandle TImportFormatPane::DefaultFocusNode() { return NodeOf(RowCaption(FormatRows[0])); }

} // namespace Engine

/*
 * Builds the settings tree of a parameter over a dirty copy and carries what the user edits into
 * that copy. One constructor makes the tree of a new parameter, the other shows an existing
 * definition with just its current value open to edits. An edit arrives in Changed by its node's
 * handle; a value is judged against FDefinition first and then written to FCopy. A refused value
 * leaves the copy as it was, puts the copy's text back into the node and raises FRefused until
 * TakeRefusal is asked.
 */
#include "services/EngineParameterPane.h"

#include "store/EngineCallbacks.h"
#include "services/EngineChartsFormService.h"

#include <iterator>

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

// A type without a case of its own reads as "Number", so a type that is no number needs a case
// here.
QString DataTypeText(TChartsFieldType type)
{
  switch (type) {
  case TChartsFieldType::String:
  case TChartsFieldType::StringBlob:
    return LocaliseText(u"Text"_s);
  case TChartsFieldType::Date:
  case TChartsFieldType::DateTime:
  case TChartsFieldType::DateTimeWithTimeZone:
    return LocaliseText(u"Date"_s);
  default:
    return LocaliseText(u"Number"_s);
  }
}

// Serves both the read-only "Allowed values" node and the end of the refusal message in
// ValueChanged.
QString AllowedValuesText(const TParameter& parameter)
{
  switch (parameter.AllowedValueType) {
  case TAllowedValueType::List: {
    QStringList values;
    for (const QVariant& value : parameter.AllowedValues)
      values.append(ParameterValueText(value));
    return LocaliseText(u"One of: %1"_s).arg(values.join(u", "_s));
  }
  case TAllowedValueType::Range:
    // An invalid bound is an open one: with only a minimum of 5 the text runs from 5 to "any".
    // Both texts go into one arg call, so a "%2" inside the first is not replaced.
    return LocaliseText(u"From %1 to %2"_s)
      .arg(parameter.Minimum.isValid() ? ParameterValueText(parameter.Minimum) : LocaliseText(u"any"_s),
           parameter.Maximum.isValid() ? ParameterValueText(parameter.Maximum) : LocaliseText(u"any"_s));
  case TAllowedValueType::Any:
    break;
  }
  return LocaliseText(u"Any value"_s);
}

// The data types a new parameter may take, by the choice's number.
const TChartsFieldType NewDataTypes[] = {TChartsFieldType::String, TChartsFieldType::Double};

} // namespace

TParameterPropertiesPane::TParameterPropertiesPane(TDeverirHandle context, TDeverirHandle copy)
    : TSettingsPane(context), FCopy(copy), FNew(true)
{
  // The copy may carry a name already; the definition takes it so that the Name node below starts
  // with it.
  FDefinition.Name = ReadText(copy, ParameterProp::Name);
  BuildRoot(copy, LocaliseText(u"Parameter"_s));
  const TDeverirHandle section = AddSection(LocaliseText(u"Parameter"_s));
  const auto edited = [&](TControlKind kind, const QString& caption, const QString& placeholder, TValueMap shown) {
    TValueMap values = SettingNodeValues(kind, caption, placeholder, 0, 0);
    values.insert(shown.begin(), shown.end());
    const TDeverirHandle node = AddControl(section, kind, values);
    // NodeOf searches these captions, so each control has to be entered here.
    FCaptions.emplace(node, caption);
    return node;
  };
  FName = edited(TControlKind::Edit, LocaliseText(u"Name"_s), QString(), {{EditProp::Text, FDefinition.Name}});
  FDataType = edited(TControlKind::ComboBox, LocaliseText(u"Data type"_s), QString(),
                     {{ComboProp::IntValue, int64_t(0)}, {ComboProp::StringValue, DataTypeText(NewDataTypes[0])}});
  FValue = edited(TControlKind::Edit, LocaliseText(u"Current value"_s), LocaliseText(u"No value"_s),
                  {{EditProp::Text, QString()}});
  FRemarks = edited(TControlKind::Memo, LocaliseText(u"Remarks"_s), QString(), {{MemoProp::Text, QString()}});
}

// The definition is moved into FDefinition, so the body reads the member and not the emptied
// argument.
TParameterPropertiesPane::TParameterPropertiesPane(TDeverirHandle context, TDeverirHandle copy, TParameter definition)
    : TSettingsPane(context), FCopy(copy), FDefinition(std::move(definition))
{
  BuildRoot(copy, LocaliseText(u"Parameter"_s));
  const TDeverirHandle section = AddSection(LocaliseText(u"Parameter"_s));
  const auto shown = [&](TControlKind kind, const QString& caption, const QString& text) {
    TValueMap values = SettingNodeValues(kind, caption, QString(), 0, 0);
    // Edit and memo controls number their text and read-only properties differently, hence the
    // choice by kind.
    values[kind == TControlKind::Memo ? MemoProp::Text : EditProp::Text] = text;
    values[kind == TControlKind::Memo ? MemoProp::ReadOnly : EditProp::ReadOnly] = true;
    FCaptions.emplace(AddControl(section, kind, values), caption);
  };
  shown(TControlKind::Edit, LocaliseText(u"Name"_s), FDefinition.Name);
  shown(TControlKind::Edit, LocaliseText(u"Data type"_s), DataTypeText(FDefinition.DataType));
  shown(TControlKind::Edit, LocaliseText(u"Allowed values"_s), AllowedValuesText(FDefinition));
  const QString caption = LocaliseText(u"Current value"_s);
  TValueMap values = SettingNodeValues(TControlKind::Edit, caption, LocaliseText(u"No value"_s), 0, 0);
  // The current value comes from the copy, which is what edits change, and not from the
  // definition.
  values[EditProp::Text] = ReadText(copy, ParameterProp::CurrentValue);
  FValue = AddControl(section, TControlKind::Edit, values);
  FCaptions.emplace(FValue, caption);
  shown(TControlKind::Memo, LocaliseText(u"Remarks"_s), FDefinition.Remarks);
}

// Captions are matched in their localised form. Where two are equal the lowest handle wins; 0
// means no such caption.
TDeverirHandle TParameterPropertiesPane::NodeOf(const QString& caption) const
{
  for (const auto& [node, each] : FCaptions)
    if (each == caption)
      return node;
  return 0;
}

std::vector<std::pair<QString, int64_t>> TParameterPropertiesPane::Choices(TDeverirHandle node)
{
  std::vector<std::pair<QString, int64_t>> choices;
  // FDataType stays 0 for an existing parameter, so FNew keeps a zero node from matching it.
  if (node == FDataType && FNew)
    for (size_t index = 0; index < std::size(NewDataTypes); ++index)
      choices.emplace_back(DataTypeText(NewDataTypes[index]), int64_t(index));
  return choices;
}

void TParameterPropertiesPane::Changed(TDeverirHandle node)
{
  if (node == FValue) {
    ValueChanged(node);
  } else if (node == FName && FNew) {
    FDefinition.Name = NodeValue<QString>(node, EditProp::Text, QString());
    WriteValue(FCopy, ParameterProp::Name, FDefinition.Name);
  } else if (node == FRemarks && FNew) {
    FDefinition.Remarks = NodeValue<QString>(node, MemoProp::Text, QString());
    WriteValue(FCopy, ParameterProp::Remarks, FDefinition.Remarks);
  } else if (node == FDataType && FNew) {
    const int64_t choice = NodeValue<int64_t>(node, ComboProp::IntValue, -1);
    // With two types only 0 and 1 pass; a missing choice reads as -1 and changes nothing.
    if (choice < 0 || size_t(choice) >= std::size(NewDataTypes))
      return;
    // The definition changes first, because the check of the standing value below goes by its
    // type.
    FDefinition.DataType = NewDataTypes[size_t(choice)];
    WriteValue(FCopy, ParameterProp::DataType, int32_t(FDefinition.DataType));
    // A value the new type does not take is dropped rather than kept unseen.
    const QString value = ReadText(FCopy, ParameterProp::CurrentValue);
    if (!value.isEmpty() && !AllowedParameterValue(FDefinition, value)) {
      WriteValue(FCopy, ParameterProp::CurrentValue, QString());
      WriteValue(FCopy, ParameterProp::DisplayCurrentValue, QString());
      PutBack(FValue, {{EditProp::Text, QString()}});
    }
  }
}

void TParameterPropertiesPane::ValueChanged(TDeverirHandle node)
{
  const QString text = NodeValue<QString>(node, EditProp::Text, QString());
  // A new parameter may start without a value.
  if (!(FNew && text.isEmpty()) && !AllowedParameterValue(FDefinition, text)) {
    // A later accepted value does not lower this flag; only TakeRefusal does.
    FRefused = true;
    // The refused text was not written, so the copy still holds the last accepted value.
    PutBack(node, {{EditProp::Text, ReadText(FCopy, ParameterProp::CurrentValue)}});
    ShowMessage(LocaliseText(u"Current value \"%1\" is not allowed: %2."_s).arg(text, AllowedValuesText(FDefinition)));
    return;
  }
  WriteValue(FCopy, ParameterProp::CurrentValue, text);
  WriteValue(FCopy, ParameterProp::DisplayCurrentValue, text);
  // Empties the message that an earlier refusal may have left.
  ShowMessage(QString());
}

} // namespace Engine

/*
 * Builds the node tree that shows a parameter's properties and handles edits to it. The
 * constructor places read-only nodes for the definition around one editable node for the current
 * value, and records each node's caption for NodeOf. When the editable node changes, its text is
 * checked against the definition and then either written to the parameter copy or replaced by the
 * copy's text, so that a refused text never reaches the copy.
 */
#include "EngineParameterPane.h"

#include "EngineCallbacks.h"
#include "EngineChartsFormService.h"

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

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
  // The remaining types all read as Number, so a new type that is not numeric needs a case of its
  // own above.
  default:
    return LocaliseText(u"Number"_s);
  }
}

QString AllowedValuesText(const TParameter& parameter)
{
  switch (parameter.AllowedValueType) {
  case TAllowedValueType::List: {
    QStringList values;
    for (const QVariant& value : parameter.AllowedValues)
      values.append(ParameterValueText(value));
    return LocaliseText(u"One of: %1"_s).arg(values.join(u", "_s));
  }
  // An invalid QVariant marks an open end: a minimum of 5 without a maximum reads "From 5 to any".
  case TAllowedValueType::Range:
    return LocaliseText(u"From %1 to %2"_s)
      .arg(parameter.Minimum.isValid() ? ParameterValueText(parameter.Minimum) : LocaliseText(u"any"_s),
           parameter.Maximum.isValid() ? ParameterValueText(parameter.Maximum) : LocaliseText(u"any"_s));
  case TAllowedValueType::Any:
    break;
  }
  return LocaliseText(u"Any value"_s);
}

} // namespace

TParameterPropertiesPane::TParameterPropertiesPane(TDeverirHandle context, TDeverirHandle copy, TParameter definition)
    : TSettingsPane(context), FCopy(copy), FDefinition(std::move(definition))
{
  BuildRoot(copy, LocaliseText(u"Parameter"_s));
  const TDeverirHandle section = AddSection(LocaliseText(u"Parameter"_s));
  // Adds a read-only node. Memo and edit nodes have their own property numbers for text and
  // read-only state, hence the choice by kind.
  const auto shown = [&](TControlKind kind, const QString& caption, const QString& text) {
    TValueMap values = SettingNodeValues(kind, caption, QString(), 0, 0);
    values[kind == TControlKind::Memo ? MemoProp::Text : EditProp::Text] = text;
    values[kind == TControlKind::Memo ? MemoProp::ReadOnly : EditProp::ReadOnly] = true;
    FCaptions.emplace(AddControl(section, kind, values), caption);
  };
  shown(TControlKind::Edit, LocaliseText(u"Name"_s), FDefinition.Name);
  shown(TControlKind::Edit, LocaliseText(u"Data type"_s), DataTypeText(FDefinition.DataType));
  shown(TControlKind::Edit, LocaliseText(u"Allowed values"_s), AllowedValuesText(FDefinition));
  const QString caption = LocaliseText(u"Current value"_s);
  TValueMap values = SettingNodeValues(TControlKind::Edit, caption, LocaliseText(u"No value"_s), 0, 0);
  // Taken from the copy rather than from FDefinition, because the copy is what Changed updates and
  // restores from.
  values[EditProp::Text] = ReadText(copy, ParameterProp::CurrentValue);
  FValue = AddControl(section, TControlKind::Edit, values);
  FCaptions.emplace(FValue, caption);
  shown(TControlKind::Memo, LocaliseText(u"Remarks"_s), FDefinition.Remarks);
}

// Compares with the captions as localised in the constructor, so the caller must pass the
// localised text; 0 when none matches.
TDeverirHandle TParameterPropertiesPane::NodeOf(const QString& caption) const
{
  for (const auto& [node, each] : FCaptions)
    if (each == caption)
      return node;
  return 0;
}

void TParameterPropertiesPane::Changed(TDeverirHandle node)
{
  if (node != FValue)
    return;
  const QString text = NodeValue<QString>(node, EditProp::Text, QString());
  if (!AllowedParameterValue(FDefinition, text)) {
    FRefused = true;
    // The copy has not been written on this path, so it still holds the text from before the
    // refused edit.
    PutBack(node, {{EditProp::Text, ReadText(FCopy, ParameterProp::CurrentValue)}});
    ShowMessage(LocaliseText(u"Current value \"%1\" is not allowed: %2."_s).arg(text, AllowedValuesText(FDefinition)));
    return;
  }
  // Both properties get the same text, so the displayed value stays in step with the current one.
  WriteValue(FCopy, ParameterProp::CurrentValue, text);
  WriteValue(FCopy, ParameterProp::DisplayCurrentValue, text);
  ShowMessage(QString());
}

} // namespace Engine

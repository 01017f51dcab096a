/*
 * Carries out the steps that settings panes share: building the root with its message label,
 * turning a setting into node properties, and writing values back. BuildRoot has to run before
 * sections are added or messages shown, since both use the nodes it makes. FLock guards the
 * message text, the row map and the compare-then-write steps; the notices here are posted after it
 * is released, so an answer that calls the pane again can take it.
 */
#include "store/EngineSettingsPane.h"

#include "store/EngineCallbacks.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Engine {

// Channels are stored as int32_t because ColourNodeValue reads exactly that type. The alpha of
// colour is dropped: 0x80336699 gives R 51, G 102, B 153 and A 1.0.
TValueMap ColourNodeValues(QRgb colour)
{
  return {{ColourProp::R, int32_t(qRed(colour))},
          {ColourProp::G, int32_t(qGreen(colour))},
          {ColourProp::B, int32_t(qBlue(colour))},
          {ColourProp::A, 1.0}};
}

std::optional<QRgb> ColourNodeValue(TDeverirHandle node)
{
  // A channel that is absent or held as another type reads as -1, which the range test refuses, so
  // a half-filled node gives no colour.
  const int32_t red = NodeValue<int32_t>(node, ColourProp::R, -1);
  const int32_t green = NodeValue<int32_t>(node, ColourProp::G, -1);
  const int32_t blue = NodeValue<int32_t>(node, ColourProp::B, -1);
  if (std::min({red, green, blue}) < 0 || std::max({red, green, blue}) > 255)
    return std::nullopt;
  return qRgb(red, green, blue);
}

TValueMap SettingNodeValues(TControlKind kind, const QString& caption, const QString& placeholder, int32_t minimum,
                            int32_t maximum)
{
  const bool wide = kind == TControlKind::Edit || kind == TControlKind::Memo;
  const bool atOnce =
    kind == TControlKind::CheckBox || kind == TControlKind::ComboBox || kind == TControlKind::ColorPicker;
  // A memo gets 4, 1 and 400 here, a check box 2, 0 and 0. The casts choose the value's
  // alternative, on which typed reads such as NodeValue depend.
  TValueMap values{{ControlProp::Description, caption},
                   {ControlProp::SizeType, int32_t(wide ? 4 : 2)},
                   {InputProp::DescriptionPosition, int32_t(kind == TControlKind::Memo ? 1 : 0)},
                   {InputProp::ChangeInterval, uint32_t(atOnce ? 0 : 400)}};
  switch (kind) {
  case TControlKind::Edit:
    values[EditProp::PlaceHolder] = placeholder;
    break;
  case TControlKind::Memo:
    values[MemoProp::PlaceHolder] = placeholder;
    values[MemoProp::ShowVerticalScrollBar] = true;
    break;
  case TControlKind::SpinEdit:
    values[SpinProp::Placeholder] = placeholder;
    values[SpinProp::MinVal] = minimum;
    values[SpinProp::MaxVal] = maximum;
    values[SpinProp::Increment] = int32_t(1);
    values[SpinProp::NumOfDecimal] = int32_t(0);
    break;
  case TControlKind::ComboBox:
    values[ComboProp::SelectionsType] = int32_t(0); // fixed: only the choices
    values[ComboProp::ValueType] = int32_t(0);      // the value is the choice's number
    values[ComboProp::FetchType] = int32_t(0);
    values[ComboProp::NeedFetch] = true;
    break;
  case TControlKind::ColorPicker:
    values[ColourProp::WithOpacity] = false;
    break;
  default:
    break;
  }
  return values;
}

TSettingsPane::~TSettingsPane() { DestroyControlTree(FRoot); }

void TSettingsPane::Detach()
{
  // Unregistered first; then taking the lock alone waits for calls that share FHostLock, so a
  // thread that already holds it must not call this.
  RegisterControlPane(FContext, FRoot, nullptr);
  const std::unique_lock lock(FHostLock);
  ForgetHost();
}

void TSettingsPane::BuildRoot(TDeverirHandle owner, const QString& caption)
{
  FRoot = CreateControlRoot(TControlKind::ScrollBox, owner, {{ControlProp::Description, caption}});
  FMessage = AddControl(FRoot, TControlKind::Label,
                        {{LabelProp::ColorStyle, ControlColorStyleError}, {ControlProp::Description, QString()}});
}

TDeverirHandle TSettingsPane::AddSection(const QString& caption)
{
  return AddControl(
    FRoot, TControlKind::Section,
    {{ControlProp::Description, caption}, {ContainerProp::Expandable, true}, {ContainerProp::Expanded, true}});
}

bool TSettingsPane::Show(TDeverirHandle node, const TValueMap& values)
{
  bool differs = false;
  // A property the node does not hold counts as different. One difference is enough to write the
  // whole map; an empty map writes nothing.
  for (const auto& [property, value] : values)
    differs = differs || ReadControl(node, property) != value;
  if (differs)
    WriteControl(node, values);
  return differs;
}

void TSettingsPane::Notice(const char* name, TDeverirHandle node) { PostControlNotice(FContext, name, FRoot, node); }

QString TSettingsPane::Message()
{
  const std::lock_guard lock(FLock);
  return FMessageText;
}

void TSettingsPane::ShowMessage(const QString& message)
{
  {
    const std::lock_guard lock(FLock);
    // The same text again ends here, with no refresh and no scroll.
    if (FMessageText == message)
      return;
    FMessageText = message;
    WriteControl(FMessage, {{ControlProp::Description, message}});
  }
  Notice("CMControlRefresh", FMessage);
  if (!message.isEmpty())
    Notice("CMControlScroll", FMessage);
}

void TSettingsPane::PutBack(TDeverirHandle node, const TValueMap& values)
{
  bool wrote = false;
  {
    const std::lock_guard lock(FLock);
    wrote = Show(node, values);
    const TControlKind kind = ControlKindOf(node);
    // The mark is cleared even when the values already matched; these two kinds are left without
    // it.
    if (kind != TControlKind::CheckBox && kind != TControlKind::ColorPicker)
      WriteControl(node, {{InputProp::IsModified, false}});
  }
  if (wrote)
    Notice("CMControlRefresh", node);
}

std::optional<size_t> TSettingsPane::RowOf(TDeverirHandle node)
{
  const std::lock_guard lock(FLock);
  if (const auto it = FRows.find(node); it != FRows.end())
    return it->second;
  return std::nullopt;
}

std::vector<std::pair<QString, int64_t>> TSettingsPane::LocalisedChoices(const QStringList& texts)
{
  std::vector<std::pair<QString, int64_t>> choices;
  // The value is the position, not the text, so translation does not change it: two choices get 0
  // and 1.
  for (qsizetype i = 0; i < texts.size(); ++i)
    choices.emplace_back(LocaliseText(texts.at(i)), int64_t(i));
  return choices;
}

} // namespace Engine

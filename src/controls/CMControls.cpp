/*
 * Copies properties of control nodes into the caches of their wrappers. Labels, inputs and images
 * run the base fetch first, then add their own values. A table row instead uses KindOf to choose a
 * wrapper class for each cell and has that wrapper fetch itself.
 */
#include "controls/CMControls.h"

#include "engine/CCDeverir.h"

int32_t TCMControlBase::KindOf(TDeverirHandle handle)
{
  // The type is checked first because property numbers restart in every branch, so pnKind could
  // name something else on another object.
  if (!handle || TCCDeverir::getObjectType(handle) != CMObjectTypeControl)
    return -1;
  TCMControlBase probe;
  probe.setCCHandle(handle);
  const TCMUnsafeAccess access(probe);
  return probe.readInt(pnKind, -1);
}

void TCMControlBase::fetchProperties()
{
  Description_Cache = Description();
  Enabled_Cache = Enabled();
}

void TCMControlLabel::fetchProperties()
{
  TCMControlBase::fetchProperties();
  ColorStyle_Cache = ColorStyle();
}

void TCMControlComboBox::fetchProperties()
{
  TCMControlBase::fetchProperties();
  // Both values are copied whatever the type; ValueType_Cache tells which one counts.
  IntValue_Cache = IntValue();
  StringValue_Cache = StringValue();
  ValueType_Cache = ValueType();
}

void TCMControlEdit::fetchProperties()
{
  TCMControlBase::fetchProperties();
  Text_Cache = Text();
}

void TCMControlCheckBox::fetchProperties()
{
  TCMControlBase::fetchProperties();
  Checked_Cache = Checked();
}

void TCMControlAdvancedComboBoxItem::fetchProperties()
{
  IndentLevel_Cache = GetUIntProperty(pnIndentLevel);
  Selectable_Cache = GetBoolProperty(pnSelectable);
  IsSeparator_Cache = GetBoolProperty(pnIsSeparator);
  if (GetIntProperty(pnImage) == ImageNone)
    ImageIndex_Cache = -1;
  EditHint_Cache = GetStringProperty(pnEditHint);
  ItemHint_Cache = GetStringProperty(pnItemHint);
}

void TCMControlImage::fetchProperties()
{
  TCMControlBase::fetchProperties();
  ImagePath_Cache = ImagePath();
  ImageType_Cache = ImageType();
}

void TCMControlTabularViewRow::fetchProperties()
{
  // Destroys the wrappers of the previous fetch, so pointers to them must not be kept across
  // calls.
  CellTexts_Cache.clear();
  const uint32_t count = CellCount();
  CellTexts_Cache.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    TCell cell;
    cell.Handle = GetCell(int32_t(i));
    cell.Kind = KindOf(cell.Handle);
    switch (cell.Kind) {
    case ControlKindLabel:
      cell.Wrapper = std::make_unique<TCMControlLabel>();
      break;
    case ControlKindCheckBox:
      cell.Wrapper = std::make_unique<TCMControlCheckBox>();
      break;
    case ControlKindEdit:
      cell.Wrapper = std::make_unique<TCMControlEdit>();
      break;
    case ControlKindComboBox:
      cell.Wrapper = std::make_unique<TCMControlComboBox>();
      break;
    case ControlKindImage:
      // Without images the cell keeps its Kind of 17 but gets no wrapper.
      if (FWithImages)
        cell.Wrapper = std::make_unique<TCMControlImage>();
      break;
    default:
      break;
    }
    if (cell.Wrapper) {
      cell.Wrapper->setCCHandle(cell.Handle);
      const TCMReadAccess access(*cell.Wrapper);
      cell.Wrapper->fetchProperties();
    }
    // Added even without a wrapper, so that index equals column: a label, a slider and an edit
    // give three entries, the middle one with a nil Wrapper.
    CellTexts_Cache.push_back(std::move(cell));
  }
}

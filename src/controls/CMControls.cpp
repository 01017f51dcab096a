#include "controls/CMControls.h"

#include "engine/LibCC.h"

int32_t TCMControlBase::KindOf(TDeverirHandle handle)
{
  if (!handle || LibCC::getObjectType(handle) != CMObjectTypeControl)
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

// The wrappers of the core library's control nodes: one class per kind of node, their
// properties named by the core library's numbers (which restart in every branch: 9 is the
// vertical alignment of a container and the description position of an input). Every read and
// write runs inside a bracket the caller holds; fetchProperties fills a class's caches.
//
// A wrapper belongs to the widget that shows its node; wrappers are not entered in the wrapper
// registry, so several may stand for one node.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMObject.h"

#include <cstdint>
#include <memory>
#include <vector>

enum TCMControlKind : int32_t {
  ControlKindPanel = 0,
  ControlKindSection = 1,
  ControlKindScrollBox = 2,
  ControlKindSpace = 3,
  ControlKindLabel = 4,
  ControlKindComboBox = 5,
  ControlKindAdvancedComboBox = 6,
  ControlKindEdit = 7,
  ControlKindPasswordEdit = 8,
  ControlKindMemo = 9,
  ControlKindCheckBox = 10,
  ControlKindRadioButton = 11,
  ControlKindColorPicker = 12,
  ControlKindSpinEdit = 13,
  ControlKindSlider = 14,
  ControlKindButton = 15,
  ControlKindTextLink = 16,
  ControlKindImage = 17,
  ControlKindItemPicker = 18,
  ControlKindListBox = 19,
  ControlKindSpeedButton = 20,
  ControlKindPngSpeedButton = 21,
  ControlKindTabularView = 24,
  ControlKindGridView = 27,
};

// The core library's object type of control nodes.
constexpr int32_t CMObjectTypeControl = 199;

enum TCMControlSizeType : int32_t {
  ControlSizeTypeTiny = 0,
  ControlSizeTypeSmall = 1,
  ControlSizeTypeNormal = 2,
  ControlSizeTypeLarge = 3,
  ControlSizeTypeMax = 4,
  ControlSizeTypeAuto = 5,
};

enum TCMControlContainerDirection : int32_t {
  ControlContainerDirectionVertical = 0,
  ControlContainerDirectionHorizontal = 1,
};

// Where the children of a side-by-side container stand within its height.
enum TCMControlContainerVerticalAlignment : int32_t {
  ControlContainerVerticalAlignmentTop = 0,
  ControlContainerVerticalAlignmentCenter = 1,
  ControlContainerVerticalAlignmentBottom = 2,
};

enum TCMControlSpaceStyle : int32_t {
  ControlSpaceStyleNone = 0,
  ControlSpaceStyleSeparator = 1,
};

enum TCMControlInputDescriptionPosition : int32_t {
  ControlInputDescriptionPositionLeft = 0,
  ControlInputDescriptionPositionTop = 1,
  ControlInputDescriptionPositionBottom = 2,
  ControlInputDescriptionPositionRight = 3,
};

enum TCMControlColorStyle : int32_t {
  ControlColorStyleDefault = 0,
  ControlColorStyleHint = 1,
  ControlColorStyleWarning = 2,
  ControlColorStyleError = 3,
  ControlColorStyleTitle = 4,
};

// Where a combo box's choices come from: the control service (fetched), or the box itself.
enum TCMControlComboBoxFetchType : int32_t {
  ControlComboBoxFetchTypeDefault = 0,
  ControlComboBoxFetchTypeFontName = 1,
  ControlComboBoxFetchTypeFontNameWithDefault = 2,
  ControlComboBoxFetchTypeFontSize = 3,
};

// An input's change interval that waits for a flush instead of a pause.
constexpr uint32_t ControlChangeIntervalFlush = 0xFFFFFFFFu;

class TCMControlBase : public TCMObject {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/Control.tbl"
#include "PropertyEnumerators.inc"
  };

  // The kind of a raw node handle, read in an unsafe bracket of its own; -1 for a handle that is
  // no control node.
  static int32_t KindOf(TDeverirHandle handle);

  bool Enabled() { return GetBoolProperty(pnEnabled); }
  QString Description() { return GetStringProperty(pnDescription); }
  uint32_t IndentLevel() { return GetUIntProperty(pnIndentLevel); }
  TCMControlSizeType SizeType() { return TCMControlSizeType(GetIntProperty(pnSizeType)); }
  QString TourHintID() { return GetStringProperty(pnTourHintID); }

  void fetchProperties() override;

  QString Description_Cache;
  bool Enabled_Cache = false;
};

class TCMControlContainer : public TCMControlBase {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/Container.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMControlContainerDirection Direction() { return TCMControlContainerDirection(GetIntProperty(pnDirection)); }
  TCMControlContainerVerticalAlignment VerticalAlignment()
  {
    return TCMControlContainerVerticalAlignment(GetIntProperty(pnVerticalAlignment));
  }
  uint32_t ChildrenCount() { return readListCount(pnChildren); }
  TDeverirHandle GetChild(int32_t index) { return readObject(pnChildren, index); }
  uint32_t MenuItemsCount() { return readListCount(pnMenuItems); }
  TDeverirHandle GetMenuItem(int32_t index) { return readObject(pnMenuItems, index); }
};

// An item of a node's menu; its sub-items make a submenu.
class TCMControlMenuItem : public TCMObject {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/MenuItem.tbl"
#include "PropertyEnumerators.inc"
  };
  QString Description() { return GetStringProperty(pnDescription); }
  bool Enabled() { return GetBoolProperty(pnEnabled); }
  bool Checked() { return GetBoolProperty(pnChecked); }
  uint32_t SubItemsCount() { return readListCount(pnSubItems); }
  TDeverirHandle GetSubItem(int32_t index) { return readObject(pnSubItems, index); }
};

class TCMControlPanel : public TCMControlContainer {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/Panel.tbl"
#include "PropertyEnumerators.inc"
  };
  bool ShowBorder() { return GetBoolProperty(pnShowBorder); }
};

class TCMControlSection : public TCMControlPanel {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/Section.tbl"
#include "PropertyEnumerators.inc"
  };
  bool Expandable() { return GetBoolProperty(pnExpandable); }
  bool Expanded() { return GetBoolProperty(pnExpanded); }
  void SetExpanded(bool value) { SetBoolProperty(pnExpanded, value); }
  // The image of the title bar, one of TCMControlImageType.
  int32_t ImageType() { return GetIntProperty(pnImageType); }
};

class TCMControlScrollBox : public TCMControlContainer {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/ScrollBox.tbl"
#include "PropertyEnumerators.inc"
  };
  uint32_t PagesCount() { return readListCount(pnPages); }
  QString GetPage(int32_t index) { return readString(pnPages, index); }
  int32_t ActivePageIndex() { return GetIntProperty(pnActivePageIndex); }
  void SetActivePageIndex(int32_t value) { SetIntProperty(pnActivePageIndex, value); }
};

class TCMControlSpace : public TCMControlBase {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/Space.tbl"
#include "PropertyEnumerators.inc"
  };
  uint32_t SpaceLevel() { return GetUIntProperty(pnSpaceLevel); }
  TCMControlSpaceStyle Style() { return TCMControlSpaceStyle(GetIntProperty(pnStyle)); }
  void fetchProperties() override {}
};

class TCMControlLabel : public TCMControlBase {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/Label.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMControlColorStyle ColorStyle() { return TCMControlColorStyle(GetIntProperty(pnColorStyle)); }
  void fetchProperties() override;
  TCMControlColorStyle ColorStyle_Cache = ControlColorStyleDefault;
};

class TCMControlInput : public TCMControlBase {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/Input.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMControlInputDescriptionPosition DescriptionPosition()
  {
    return TCMControlInputDescriptionPosition(GetIntProperty(pnDescriptionPosition));
  }
  uint32_t ChangeInterval() { return GetUIntProperty(pnChangeInterval); }
  bool IsMultiple() { return GetBoolProperty(pnIsMultiple); }
  bool MarkModifiedOnChange() { return GetBoolProperty(pnMarkModifiedOnChange); }
  bool IsModified() { return GetBoolProperty(pnIsModified); }
  void SetIsModified(bool value) { SetBoolProperty(pnIsModified, value); }
};

class TCMControlComboBox : public TCMControlInput {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/ComboBox.tbl"
#include "PropertyEnumerators.inc"
  };
  // 1: free text is allowed beside the choices.
  int32_t SelectionsType() { return GetIntProperty(pnSelectionsType); }
  // 0: the value is IntValue; 1: StringValue.
  int32_t ValueType() { return GetIntProperty(pnValueType); }
  QString StringValue() { return GetStringProperty(pnStringValue); }
  void SetStringValue(const QString& value) { SetStringProperty(pnStringValue, value); }
  int64_t IntValue() { return GetInt64Property(pnIntValue); }
  void SetIntValue(int64_t value) { SetInt64Property(pnIntValue, value); }
  int32_t FetchType() { return GetIntProperty(pnFetchType); }
  bool NeedFetch() { return GetBoolProperty(pnNeedFetch); }
  void fetchProperties() override;
  int64_t IntValue_Cache = 0;
  QString StringValue_Cache;
  int32_t ValueType_Cache = 0;
};

// An entry of an advanced combo box, read once when the entry was fetched; nothing is written back.
class TCMControlAdvancedComboBoxItem : public TCMObject {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/AdvancedComboBoxItem.tbl"
#include "PropertyEnumerators.inc"
  };
  // The only image an entry names: none.
  static constexpr int32_t ImageNone = 0;
  void fetchProperties() override;
  uint32_t IndentLevel_Cache = 0;
  bool Selectable_Cache = false;
  bool IsSeparator_Cache = false;
  // -1: no image.
  int32_t ImageIndex_Cache = 0;
  QString EditHint_Cache;
  QString ItemHint_Cache;
};

// What an edit's tool opens, and where the tool shows.
enum TCMControlEditTool : int32_t {
  ControlEditToolNone = 0,
  ControlEditToolDateTime = 1,
  ControlEditToolDate = 2,
  ControlEditToolTime = 3,
  ControlEditToolFilePath = 4,
  ControlEditToolFolderPath = 5,
  ControlEditToolImage = 6,
  ControlEditToolCustom = 7,
};
enum TCMControlEditToolPosition : int32_t {
  ControlEditToolPositionRight = 0,
  ControlEditToolPositionInside = 1,
};

class TCMControlEdit : public TCMControlInput {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/Edit.tbl"
#include "PropertyEnumerators.inc"
  };
  bool ReadOnly() { return GetBoolProperty(pnReadOnly); }
  QString Text() { return GetStringProperty(pnText); }
  void SetText(const QString& value) { SetStringProperty(pnText, value); }
  QString Path() { return GetStringProperty(pnPath); }
  void SetPath(const QString& value) { SetStringProperty(pnPath, value); }
  QString PlaceHolder() { return GetStringProperty(pnPlaceHolder); }
  TCMControlEditToolPosition ToolPosition() { return TCMControlEditToolPosition(GetIntProperty(pnToolPosition)); }
  TCMControlEditTool Tool() { return TCMControlEditTool(GetIntProperty(pnTool)); }
  QString ToolCaption() { return GetStringProperty(pnToolCaption); }
  int32_t ToolImageType() { return GetIntProperty(pnToolImageType); }
  QString ToolHint() { return GetStringProperty(pnToolHint); }
  void fetchProperties() override;
  QString Text_Cache;
};

enum TCMControlMemoToolPosition : int32_t {
  ControlMemoToolPositionRight = 0,
  ControlMemoToolPositionInside = 1,
};
enum TCMControlMemoTool : int32_t {
  ControlMemoToolNone = 0,
  ControlMemoToolCustom = 1,
};

class TCMControlMemo : public TCMControlInput {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/Memo.tbl"
#include "PropertyEnumerators.inc"
  };
  QString Text() { return GetStringProperty(pnText); }
  void SetText(const QString& value) { SetStringProperty(pnText, value); }
  bool ReadOnly() { return GetBoolProperty(pnReadOnly); }
  bool ShowVerticalScrollBar() { return GetBoolProperty(pnShowVerticalScrollBar); }
  QString PlaceHolder() { return GetStringProperty(pnPlaceHolder); }
  TCMControlSizeType VerticalSizeType() { return TCMControlSizeType(GetIntProperty(pnVerticalSizeType)); }
  // The most lines a read-only memo of automatic height grows to; negative: all its lines.
  int32_t AutoSizeMaxNumOfLines() { return GetIntProperty(pnAutoSizeMaxNumOfLines); }
  TCMControlColorStyle ColorStyle() { return TCMControlColorStyle(GetIntProperty(pnColorStyle)); }
  TCMControlMemoToolPosition ToolPosition() { return TCMControlMemoToolPosition(GetIntProperty(pnToolPosition)); }
  TCMControlMemoTool Tool() { return TCMControlMemoTool(GetIntProperty(pnTool)); }
  int32_t ToolImageType() { return GetIntProperty(pnToolImageType); }
  QString ToolHint() { return GetStringProperty(pnToolHint); }
};

// Check boxes and radio buttons.
class TCMControlCheckBox : public TCMControlInput {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/CheckBox.tbl"
#include "PropertyEnumerators.inc"
  };
  bool Checked() { return GetBoolProperty(pnChecked); }
  void SetChecked(bool value) { SetBoolProperty(pnChecked, value); }
  void fetchProperties() override;
  bool Checked_Cache = false;
};

enum TCMControlColorPickerShapeType : int32_t {
  ControlColorPickerShapeTypeRectangle = 0,
  ControlColorPickerShapeTypeSquare = 1,
  ControlColorPickerShapeTypeCircle = 2,
};

class TCMControlColorPicker : public TCMControlInput {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/ColorPicker.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMControlColorPickerShapeType ShapeType() { return TCMControlColorPickerShapeType(GetIntProperty(pnShapeType)); }
  bool WithOpacity() { return GetBoolProperty(pnWithOpacity); }
  int32_t R() { return GetIntProperty(pnR); }
  int32_t G() { return GetIntProperty(pnG); }
  int32_t B() { return GetIntProperty(pnB); }
  double A() { return GetDoubleProperty(pnA); }
  void SetR(int32_t value) { SetIntProperty(pnR, value); }
  void SetG(int32_t value) { SetIntProperty(pnG, value); }
  void SetB(int32_t value) { SetIntProperty(pnB, value); }
  void SetA(double value) { SetDoubleProperty(pnA, value); }
};

// Spin edits; sliders read the same values one number earlier (SliderOffset).
class TCMControlSpinEdit : public TCMControlInput {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/SpinEdit.tbl"
#include "PropertyEnumerators.inc"
  };
  explicit TCMControlSpinEdit(int32_t offset = 0) : FOffset(offset) {}
  QString Placeholder() { return FOffset == 0 ? GetStringProperty(pnPlaceholder) : QString(); }
  int32_t Val() { return GetIntProperty(pnVal - FOffset); }
  void SetVal(int32_t value) { SetIntProperty(pnVal - FOffset, value); }
  int32_t Increment() { return GetIntProperty(pnIncrement - FOffset); }
  int32_t MinVal() { return GetIntProperty(pnMinVal - FOffset); }
  int32_t MaxVal() { return GetIntProperty(pnMaxVal - FOffset); }
  int32_t NumOfDecimal() { return GetIntProperty(pnNumOfDecimal - FOffset); }

private:
  const int32_t FOffset;
};

class TCMControlSlider : public TCMControlSpinEdit {
public:
  TCMControlSlider() : TCMControlSpinEdit(1) {}
};

class TCMControlPasswordEdit : public TCMControlInput {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/PasswordEdit.tbl"
#include "PropertyEnumerators.inc"
  };
  QString Text() { return GetStringProperty(pnText); }
  void SetText(const QString& value) { SetStringProperty(pnText, value); }
  QString PlaceHolder() { return GetStringProperty(pnPlaceHolder); }
  // The field stands for a password the core library keeps: its text is a placeholder.
  bool TextIsSavedPassword() { return GetBoolProperty(pnTextIsSavedPassword); }
  void SetTextIsSavedPassword(bool value) { SetBoolProperty(pnTextIsSavedPassword, value); }
};

// A list of texts; the texts that may be added are fetched from the control service.
class TCMControlListBox : public TCMControlInput {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/ListBox.tbl"
#include "PropertyEnumerators.inc"
  };
  int32_t GetItemCount() { return int32_t(readListCount(pnItems)); }
  QString GetItem(int32_t index) { return readString(pnItems, index); }
  void AddItem(const QString& item) { insertString(pnItems, item, -1); }
  void RemoveItem(const QString& item) { removeString(pnItems, item); }
  bool NeedFetch() { return GetBoolProperty(pnNeedFetch); }
};

// Buttons and text links: their caption is the description, a click goes to the control service.
class TCMControlButton : public TCMControlBase {};

// A row of image tiles of which one is chosen.
class TCMControlItemPicker : public TCMControlButton {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/ItemPicker.tbl"
#include "PropertyEnumerators.inc"
  };
  uint32_t ImageTypesCount() { return readListCount(pnImageTypes); }
  int32_t GetImageType(int32_t index) { return readInt(pnImageTypes, index); }
  uint32_t DescriptionsCount() { return readListCount(pnDescriptions); }
  QString GetDescription(int32_t index) { return readString(pnDescriptions, index); }
  int32_t CheckedIndex() { return GetIntProperty(pnCheckedIndex); }
  void SetCheckedIndex(int32_t value) { SetIntProperty(pnCheckedIndex, value); }
};

// Speed buttons and PNG speed buttons; only speed buttons have a drop-down menu.
class TCMControlSpeedButton : public TCMControlButton {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/SpeedButton.tbl"
#include "PropertyEnumerators.inc"
  };
  int32_t ImageType() { return GetIntProperty(pnImageType); }
  bool Checked() { return GetBoolProperty(pnChecked); }
  bool UseDropDownMenu() { return GetBoolProperty(pnUseDropDownMenu); }
};

// A control image or a picture file.
class TCMControlImage : public TCMControlBase {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/Image.tbl"
#include "PropertyEnumerators.inc"
  };
  QString ImagePath() { return GetStringProperty(pnImagePath); }
  int32_t ImageType() { return GetIntProperty(pnImageType); }
  void fetchProperties() override;
  QString ImagePath_Cache;
  int32_t ImageType_Cache = 0;
};

enum TCMControlComboBoxValueType : int32_t {
  ControlComboBoxValueTypeInt = 0,
  ControlComboBoxValueTypeString = 1,
};

enum TCMControlGridSelectionType : int32_t {
  ControlGridSelectionTypeNo = 0,
  ControlGridSelectionTypeRow = 1,
  ControlGridSelectionTypeCell = 2,
};

// What the tabular view and the grid view share: a description, a height rule, and column
// headers and rows that are nodes of their own.
class TCMControlTableBase : public TCMControlBase {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/TableBase.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMControlInputDescriptionPosition DescriptionPosition()
  {
    return TCMControlInputDescriptionPosition(GetIntProperty(pnDescriptionPosition));
  }
  TCMControlSizeType VerticalSizeType() { return TCMControlSizeType(GetIntProperty(pnVerticalSizeType)); }
  uint32_t ColumnHeadersCount() { return readListCount(pnColumnHeaders); }
  TDeverirHandle GetColumnHeader(int32_t index) { return readObject(pnColumnHeaders, index); }
  uint32_t RowsCount() { return readListCount(pnRows); }
  TDeverirHandle GetRow(int32_t index) { return readObject(pnRows, index); }
};

// A read-mostly table.
class TCMControlTabularView : public TCMControlTableBase {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/TabularView.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMControlGridSelectionType SelectionType() { return TCMControlGridSelectionType(GetIntProperty(pnSelectionType)); }
};

// A column's header: a label whose description is the title; the additional node describes the
// column's cells (a combo box offers the column's choices), nil for none.
class TCMControlTabularViewColumnHeader : public TCMControlLabel {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/TabularViewColumnHeader.tbl"
#include "PropertyEnumerators.inc"
  };
  TDeverirHandle AdditionalCellInfoControl() { return GetObjectProperty(pnAdditionalCellInfoControl); }
};

// A row of a table: one cell node per column. fetchProperties reads every cell into a wrapper of
// its kind; a cell of a kind the table does not show keeps its place without a wrapper.
class TCMControlTabularViewRow : public TCMControlBase {
public:
  enum : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/controls/TabularViewRow.tbl"
#include "PropertyEnumerators.inc"
  };
  struct TCell {
    TDeverirHandle Handle = 0;
    int32_t Kind = -1;
    // Nil for a kind the table does not show.
    std::unique_ptr<TCMControlBase> Wrapper;
  };
  // Grid rows show no images.
  explicit TCMControlTabularViewRow(bool withImages = true) : FWithImages(withImages) {}
  uint32_t CellCount() { return readListCount(pnCells); }
  TDeverirHandle GetCell(int32_t index) { return readObject(pnCells, index); }
  // The caller holds a read bracket on the row; each cell is read in a bracket of its own.
  void fetchProperties() override;
  std::vector<TCell> CellTexts_Cache;

private:
  const bool FWithImages;
};

// The image types of control nodes that the program draws itself.
enum TCMControlImageType : int32_t {
  ControlImageTypeNone = 0,
  ControlImageTypeFilePath = 1,
  ControlImageTypeAlignVerticalTop = 29,
  ControlImageTypeAlignVerticalCenter = 30,
  ControlImageTypeAlignVerticalBottom = 31,
  ControlImageTypeAlignHorizonticalLeft = 32,
  ControlImageTypeAlignHorizonticalCenter = 33,
  ControlImageTypeAlignHorizonticalRight = 34,
  ControlImageTypeNew = 35,
  ControlImageTypeRename = 37,
  ControlImageTypeColorSeriesPalettes = 38,
  ControlImageTypeTextStyle = 54,
  ControlImageTypeUser = 57,
  ControlImageTypeRole = 58,
  ControlImageTypeInteractionHighlight = 93,
  ControlImageTypeInteractionNone = 95,
  ControlImageTypeRotateLeft = 99,
  ControlImageTypeRotateRight = 100,
};

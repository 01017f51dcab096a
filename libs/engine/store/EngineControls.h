// Control panels: trees of control nodes that describe a property pane, the control services
// through which the program shows and edits them, and the panes that give the nodes a meaning.
//
// A node is an object of type Control (199); its kind (property 0) decides what its other
// property numbers mean, so each kind has property definitions of its own. Containers own their
// children (property 10). A pane is what answers for one tree: it is registered under the
// tree's root and hears every change, click and fetch of a node below it.
//
// Notifications about a tree ("CMControlRefresh", "CMControlFetch", "CMControlScroll",
// "CMControlHighlight") carry the root as subject and the node as the pointer value; they are
// posted, in order, from the engine's notice thread, never from the thread that asked.
//
// Threads: every function may be called from any thread.
#pragma once

#include "ObjectTypes.h"
#include "PropertyNumbers.h"
#include "store/EngineObjectStore.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

enum class TControlKind : int32_t {
  Panel = 0,
  Section = 1,
  ScrollBox = 2,
  Space = 3,
  Label = 4,
  ComboBox = 5,
  AdvancedComboBox = 6,
  Edit = 7,
  PasswordEdit = 8,
  Memo = 9,
  CheckBox = 10,
  RadioButton = 11,
  ColorPicker = 12,
  SpinEdit = 13,
  Slider = 14,
  Button = 15,
  TextLink = 16,
  Image = 17,
  ItemPicker = 18,
  ListBox = 19,
  SpeedButton = 20,
  PngSpeedButton = 21,
  TabularView = 24,
  GridView = 27,
};

// Property numbers: the common ones, then each branch's own (a number means different things
// in different branches).
namespace ControlProp {
#define DEVERIR_PROPERTY_TABLE "properties/controls/Control.tbl"
#include "PropertyConstants.inc"
} // namespace ControlProp
namespace ContainerProp {
#define DEVERIR_PROPERTY_TABLE "properties/controls/Container.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/controls/Panel.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/controls/Section.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/controls/ScrollBox.tbl"
#include "PropertyConstants.inc"
} // namespace ContainerProp
namespace SpaceProp {
#define DEVERIR_PROPERTY_TABLE "properties/controls/Space.tbl"
#include "PropertyConstants.inc"
} // namespace SpaceProp
namespace LabelProp {
#define DEVERIR_PROPERTY_TABLE "properties/controls/Label.tbl"
#include "PropertyConstants.inc"
} // namespace LabelProp
namespace InputProp {
#define DEVERIR_PROPERTY_TABLE "properties/controls/Input.tbl"
#include "PropertyConstants.inc"
} // namespace InputProp
namespace ComboProp {
#define DEVERIR_PROPERTY_TABLE "properties/controls/ComboBox.tbl"
#include "PropertyConstants.inc"
} // namespace ComboProp
namespace AdvancedComboProp {
// The entries of an advanced combo box: the node owns them here; the program knows them only from
// a fetch, which hands each entry's handle over as its value.
#define DEVERIR_PROPERTY_TABLE "properties/controls/AdvancedComboBox.tbl"
#include "PropertyConstants.inc"
} // namespace AdvancedComboProp
namespace AdvancedComboItemProp {
#define DEVERIR_PROPERTY_TABLE "properties/controls/AdvancedComboBoxItem.tbl"
#include "PropertyConstants.inc"
} // namespace AdvancedComboItemProp
namespace EditProp {
#define DEVERIR_PROPERTY_TABLE "properties/controls/Edit.tbl"
#include "PropertyConstants.inc"
} // namespace EditProp
namespace MemoProp {
#define DEVERIR_PROPERTY_TABLE "properties/controls/Memo.tbl"
#include "PropertyConstants.inc"
} // namespace MemoProp
namespace CheckProp {
// Check boxes and radio buttons.
#define DEVERIR_PROPERTY_TABLE "properties/controls/CheckBox.tbl"
#include "PropertyConstants.inc"
} // namespace CheckProp
namespace ColourProp {
#define DEVERIR_PROPERTY_TABLE "properties/controls/ColorPicker.tbl"
#include "PropertyConstants.inc"
} // namespace ColourProp
namespace SpinProp {
#define DEVERIR_PROPERTY_TABLE "properties/controls/SpinEdit.tbl"
#include "PropertyConstants.inc"
} // namespace SpinProp
namespace SliderProp {
#define DEVERIR_PROPERTY_TABLE "properties/controls/Slider.tbl"
#include "PropertyConstants.inc"
} // namespace SliderProp
namespace PasswordProp {
#define DEVERIR_PROPERTY_TABLE "properties/controls/PasswordEdit.tbl"
#include "PropertyConstants.inc"
} // namespace PasswordProp
namespace SpeedButtonProp {
#define DEVERIR_PROPERTY_TABLE "properties/controls/SpeedButton.tbl"
#include "PropertyConstants.inc"
} // namespace SpeedButtonProp
namespace MenuItemProp {
#define DEVERIR_PROPERTY_TABLE "properties/controls/MenuItem.tbl"
#include "PropertyConstants.inc"
} // namespace MenuItemProp
namespace ListBoxProp {
#define DEVERIR_PROPERTY_TABLE "properties/controls/ListBox.tbl"
#include "PropertyConstants.inc"
} // namespace ListBoxProp
namespace ImageProp {
#define DEVERIR_PROPERTY_TABLE "properties/controls/Image.tbl"
#include "PropertyConstants.inc"
} // namespace ImageProp
namespace TableProp {
// Tabular and grid views: column headers and rows are nodes the view owns; a row owns one cell
// node per column, in column order.
#define DEVERIR_PROPERTY_TABLE "properties/controls/TableBase.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/controls/TabularView.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/controls/GridView.tbl"
#include "PropertyConstants.inc"
} // namespace TableProp
namespace ColumnHeaderProp {
// A header is a label; AdditionalCellInfoControl names a node that describes its column's cells
// (a combo box offers the column's choices).
#define DEVERIR_PROPERTY_TABLE "properties/controls/GridViewColumnHeader.tbl"
#include "PropertyConstants.inc"
} // namespace ColumnHeaderProp
namespace TableRowProp {
#define DEVERIR_PROPERTY_TABLE "properties/controls/TabularViewRow.tbl"
#include "PropertyConstants.inc"
} // namespace TableRowProp
namespace ItemPickerProp {
#define DEVERIR_PROPERTY_TABLE "properties/controls/ItemPicker.tbl"
#include "PropertyConstants.inc"
} // namespace ItemPickerProp

// Label colour styles.
inline constexpr int32_t ControlColorStyleDefault = 0, ControlColorStyleHint = 1, ControlColorStyleWarning = 2,
                         ControlColorStyleError = 3, ControlColorStyleTitle = 4;

// The property definitions of a kind's nodes; nil for a kind without nodes.
const TPropertyDefs* ControlProperties(TControlKind kind);

// A root node of the kind below parent (which does not own it: DestroyControlTree removes it)
// and a node appended to a container's children; their values, besides the kind, from values.
// Nil when the container is no live container node.
TDeverirHandle CreateControlRoot(TControlKind kind, TDeverirHandle parent, const TValueMap& values);
TDeverirHandle AddControl(TDeverirHandle container, TControlKind kind, const TValueMap& values);
// A column header appended to a tabular or grid view node (a label: its description is the
// title), a row inserted at index (-1: at the end), and a cell appended to a row, of a kind a
// cell may have (label, check box, edit, combo box, image). Nil for another owner or kind.
TDeverirHandle AddTableColumn(TDeverirHandle view, const TValueMap& values);
TDeverirHandle AddTableRow(TDeverirHandle view, int64_t index = -1);
TDeverirHandle AddTableCell(TDeverirHandle row, TControlKind kind, const TValueMap& values);
// The view a row or a cell stands in; nil for another node.
TDeverirHandle TableViewOf(TDeverirHandle node);
// Removes every child of a container (with everything below them).
void ClearControls(TDeverirHandle container);
// A menu item appended to a node's menu, or to a menu item's sub-items; nil for another owner.
TDeverirHandle AddMenuItem(TDeverirHandle owner, const QString& caption, bool enabled = true, bool checked = false);
void ClearMenuItems(TDeverirHandle node);
// An entry appended to an advanced combo box node (its values from values: indent level,
// selectable, separator, image, hints); a pane offers it among the node's choices with its
// handle as the value. Nil for another owner. Clearing removes every entry.
TDeverirHandle AddAdvancedComboBoxItem(TDeverirHandle combo, const TValueMap& values);
void ClearAdvancedComboBoxItems(TDeverirHandle combo);
void DestroyControlTree(TDeverirHandle root);

// Reads and writes of a node in a bracket of their own (what the engine's panes use).
std::optional<TPropertyValue> ReadControl(TDeverirHandle node, int32_t property);
void WriteControl(TDeverirHandle node, const TValueMap& values);
TControlKind ControlKindOf(TDeverirHandle node);
// The root of the tree the node stands in (the node itself for a root); nil for no node.
TDeverirHandle ControlRootOf(TDeverirHandle node);

// What a pane does for the nodes of its tree. Any thread; a pane serialises itself.
class TControlPane {
public:
  virtual ~TControlPane() = default;
  // The program wrote a new value into the node.
  virtual void Changed(TDeverirHandle node) = 0;
  virtual void Clicked(TDeverirHandle node) { (void)node; }
  // The choices of a combo box node: text and value, in order.
  virtual std::vector<std::pair<QString, int64_t>> Choices(TDeverirHandle node)
  {
    (void)node;
    return {};
  }
  // The node that takes the focus first; nil for none.
  virtual TDeverirHandle DefaultFocusNode() { return 0; }
  // The program is about to show the node's menu: the pane fills its menu items (AddMenuItem).
  virtual void PrepareMenu(TDeverirHandle node) { (void)node; }
  // The focused row, or row and cell, of a tabular or grid view moved.
  virtual void RowFocusChanged(TDeverirHandle view, int32_t row)
  {
    (void)view;
    (void)row;
  }
  virtual void CellFocusChanged(TDeverirHandle view, int32_t row, int32_t column)
  {
    (void)view;
    (void)row;
    (void)column;
  }
  // The user chose a menu item of the node's menu.
  virtual void MenuItemChosen(TDeverirHandle node, TDeverirHandle item)
  {
    (void)node;
    (void)item;
  }
  // Rows of a grid view were added, removed, moved, duplicated or pasted.
  virtual void RowsChanged(TDeverirHandle view) { (void)view; }
};

// Registers the pane that answers for the tree of root, under the context whose notification
// centres hear about it; a later registration of the root replaces it. Nil removes it.
void RegisterControlPane(TDeverirHandle context, TDeverirHandle root, std::shared_ptr<TControlPane> pane);

// The pane that answers for the node's tree, and the context it was registered under; nil for none.
std::shared_ptr<TControlPane> ControlPaneOf(TDeverirHandle node, TDeverirHandle* context = nullptr);

// The name under which a grid view's rows travel on the clipboard beside their text.
inline constexpr const char* GridRowsClipboardFormat = "Deverir Dravent Grid Rows";

// Posts a control notification about node from the notice thread.
void PostControlNotice(TDeverirHandle context, const char* name, TDeverirHandle root, TDeverirHandle node);
// Waits until every notice posted so far has been delivered (tests, and the release of a
// context); true when they were within timeoutMs.
bool WaitControlNotices(int timeoutMs);

// Private exports for tests: how many uses of the node the service holds, and in all.
int64_t ControlUseCount(TDeverirHandle service, TDeverirHandle node);
int64_t ControlUseCount(TDeverirHandle service);
// Whether the handle is a live control service.
bool ControlServiceExists(TDeverirHandle service);

} // namespace Engine

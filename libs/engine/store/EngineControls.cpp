/*
 * Builds trees of control nodes in the object store and carries the program's events on them to
 * the pane registered for each tree. A node's kind selects its property set from one table, and
 * the Add functions insert nodes with that set and filtered starting values. An event names a
 * service and a node; most events pass only while the service has a begun use of that node, then
 * climb to the tree's root to find its pane. Notices go the other way, through a queue that one
 * thread empties in order. Panes, use counts and the queue each have their own mutex.
 */
#include "store/EngineControls.h"

#include "store/EngineNotifications.h"
#include "store/EngineObjects.h"

#include <QByteArray>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace Engine {
namespace {

// Serves as the type test for object lists that hold control nodes of differing kinds; lists of
// one fixed other type name that type instead.
bool IsControlNodeType(int32_t type) { return type == ObjectTypeNumber::Control; }

// The set that the other control sets grow from, table rows included, so a property added here
// reaches all kinds.
TPropertyDefs BaseControlDefs()
{
  using enum TPropertyKind;
  return {{ControlProp::Kind, {Int32}},       {ControlProp::Enabled, {Bool}},
          {ControlProp::Description, {Text}}, {ControlProp::IndentLevel, {UInt32}},
          {ControlProp::SizeType, {Int32}},   {ControlProp::IsLastControlInRow, {Bool}},
          {ControlProp::TourHintID, {Text}}};
}

// Takes defs by value, so the caller's set stays as it was and can be extended several times. A
// number already in defs keeps its definition, because insert does not overwrite an existing key.
TPropertyDefs With(TPropertyDefs defs, const TPropertyDefs& more)
{
  defs.insert(more.begin(), more.end());
  return defs;
}

// Children may be control nodes of differing kinds and so are checked by a function, while menu
// items must have one exact object type.
TPropertyDefs ContainerDefs()
{
  using enum TPropertyKind;
  return With(BaseControlDefs(),
              {{ContainerProp::Direction, {Int32}},
               {ContainerProp::VerticalAlignment, {Int32}},
               {ContainerProp::Children, {Objects, {}, IsControlNodeType}},
               {ContainerProp::MenuItems, {Objects, TObjectType(ObjectTypeNumber::ControlMenuItem)}}});
}

TPropertyDefs InputDefs()
{
  using enum TPropertyKind;
  return With(BaseControlDefs(), {{InputProp::DescriptionPosition, {Int32}},
                                  {InputProp::ChangeInterval, {UInt32}},
                                  {InputProp::IsMultiple, {Bool}},
                                  {InputProp::MarkModifiedOnChange, {Bool}},
                                  {InputProp::IsModified, {Bool}}});
}

// Builds the table once for ControlDefs. The order of the assignments matters where one kind
// starts from another's finished entry: ComboBox must come before AdvancedComboBox, and CheckBox
// before RadioButton, or the later kind would start from an empty set.
std::map<TControlKind, TPropertyDefs> MakeControlDefs()
{
  using enum TPropertyKind;
  using K = TControlKind;
  std::map<TControlKind, TPropertyDefs> defs;
  defs[K::Panel] = With(ContainerDefs(), {{ContainerProp::ShowBorder, {Bool}}});
  defs[K::Section] =
    With(ContainerDefs(),
         {{ContainerProp::Expandable, {Bool}}, {ContainerProp::Expanded, {Bool}}, {ContainerProp::ImageType, {Int32}}});
  defs[K::ScrollBox] =
    With(ContainerDefs(), {{ContainerProp::Pages, {TextList}}, {ContainerProp::ActivePageIndex, {Int32}}});
  defs[K::Space] = With(BaseControlDefs(), {{SpaceProp::SpaceLevel, {UInt32}}, {SpaceProp::Style, {Int32}}});
  defs[K::Label] = With(BaseControlDefs(), {{LabelProp::ColorStyle, {Int32}}});
  defs[K::ComboBox] = With(InputDefs(), {{ComboProp::SelectionsType, {Int32}},
                                         {ComboProp::ValueType, {Int32}},
                                         {ComboProp::StringValue, {Text}},
                                         {ComboProp::IntValue, {Int64}},
                                         {ComboProp::FetchType, {Int32}},
                                         {ComboProp::NeedFetch, {Bool}}});
  // Copies the finished ComboBox set, so a property added to ComboBox also reaches this kind.
  defs[K::AdvancedComboBox] =
    With(defs[K::ComboBox],
         {{AdvancedComboProp::Entries, {Objects, TObjectType(ObjectTypeNumber::ControlAdvancedComboBoxItem)}}});
  defs[K::Edit] = With(InputDefs(), {{EditProp::ReadOnly, {Bool}},
                                     {EditProp::Text, {Text}},
                                     {EditProp::ToolPosition, {Int32}},
                                     {EditProp::Tool, {Int32}},
                                     {EditProp::Path, {Text}},
                                     {EditProp::PlaceHolder, {Text}},
                                     {EditProp::ToolCaption, {Text}},
                                     {EditProp::ToolImageType, {Int32}},
                                     {EditProp::ToolHint, {Text}}});
  defs[K::Memo] = With(InputDefs(), {{MemoProp::Text, {Text}},
                                     {MemoProp::ReadOnly, {Bool}},
                                     {MemoProp::ShowVerticalScrollBar, {Bool}},
                                     {MemoProp::AutoSizeMaxNumOfLines, {Int32}},
                                     {MemoProp::PlaceHolder, {Text}},
                                     {MemoProp::VerticalSizeType, {Int32}},
                                     {MemoProp::ColorStyle, {Int32}},
                                     {MemoProp::ToolPosition, {Int32}},
                                     {MemoProp::Tool, {Int32}},
                                     {MemoProp::ToolImageType, {Int32}},
                                     {MemoProp::ToolHint, {Text}}});
  defs[K::CheckBox] = With(InputDefs(), {{CheckProp::Checked, {Bool}}});
  defs[K::RadioButton] = defs[K::CheckBox];
  defs[K::ColorPicker] = With(InputDefs(), {{ColourProp::ShapeType, {Int32}},
                                            {ColourProp::WithOpacity, {Bool}},
                                            {ColourProp::R, {Int32}},
                                            {ColourProp::G, {Int32}},
                                            {ColourProp::B, {Int32}},
                                            {ColourProp::A, {Double}},
                                            {ColourProp::UseCustomizedColorSeriesTemplate, {Bool}}});
  defs[K::SpinEdit] = With(InputDefs(), {{SpinProp::Placeholder, {Text}},
                                         {SpinProp::Val, {Int32}},
                                         {SpinProp::Increment, {Int32}},
                                         {SpinProp::MinVal, {Int32}},
                                         {SpinProp::MaxVal, {Int32}},
                                         {SpinProp::NumOfDecimal, {Int32}}});
  defs[K::Slider] = With(InputDefs(), {{SliderProp::Val, {Int32}},
                                       {SliderProp::Increment, {Int32}},
                                       {SliderProp::MinVal, {Int32}},
                                       {SliderProp::MaxVal, {Int32}},
                                       {SliderProp::NumOfDecimal, {Int32}}});
  defs[K::PasswordEdit] = With(
    InputDefs(),
    {{PasswordProp::Text, {Text}}, {PasswordProp::PlaceHolder, {Text}}, {PasswordProp::TextIsSavedPassword, {Bool}}});
  defs[K::Button] = BaseControlDefs();
  defs[K::TextLink] = BaseControlDefs();
  defs[K::SpeedButton] =
    With(BaseControlDefs(), {{SpeedButtonProp::ImageType, {Int32}},
                             {SpeedButtonProp::Checked, {Bool}},
                             {SpeedButtonProp::UseDropDownMenu, {Bool}},
                             {ContainerProp::MenuItems, {Objects, TObjectType(ObjectTypeNumber::ControlMenuItem)}}});
  defs[K::PngSpeedButton] =
    With(BaseControlDefs(), {{SpeedButtonProp::ImageType, {Int32}}, {SpeedButtonProp::Checked, {Bool}}});
  defs[K::ListBox] = With(InputDefs(), {{ListBoxProp::Items, {TextList}}, {ListBoxProp::NeedFetch, {Bool}}});
  defs[K::Image] = With(BaseControlDefs(), {{ImageProp::ImagePath, {Text}}, {ImageProp::ImageType, {Int32}}});
  // The part that both table kinds share. Headers and rows are separate lists of control nodes,
  // which is why IsTableRow has to look in the Rows list to tell them apart.
  const TPropertyDefs tableDefs = With(BaseControlDefs(), {{TableProp::DescriptionPosition, {Int32}},
                                                           {TableProp::VerticalSizeType, {Int32}},
                                                           {TableProp::ColumnHeaders, {Objects, {}, IsControlNodeType}},
                                                           {TableProp::Rows, {Objects, {}, IsControlNodeType}}});
  defs[K::TabularView] =
    With(tableDefs, {{TableProp::SelectionType, {Int32}},
                     {TableProp::MenuItems, {Objects, TObjectType(ObjectTypeNumber::ControlMenuItem)}}});
  defs[K::GridView] = With(tableDefs, {{TableProp::IncludeButtons, {IntList}},
                                       {TableProp::SupportCopyAndPasteRow, {Bool}},
                                       {TableProp::ClipboardHandleName, {Text}},
                                       {TableProp::FocusedRowIndex, {Int32}}});
  defs[K::ItemPicker] = With(BaseControlDefs(), {{ItemPickerProp::ImageTypes, {IntList}},
                                                 {ItemPickerProp::Descriptions, {TextList}},
                                                 {ItemPickerProp::CheckedIndex, {Int32}}});
  return defs;
}

// A kind absent from this map cannot be created: ControlProperties gives null for it, and
// CreateControlRoot and AddControl then return 0.
const std::map<TControlKind, TPropertyDefs>& ControlDefs()
{
  // A static local is built on first use, and by one thread only. The map is const afterwards, so
  // the pointers that ControlProperties hands out stay valid and can be read without a lock.
  static const std::map<TControlKind, TPropertyDefs> defs = MakeControlDefs();
  return defs;
}

// What the parts of a table hold: a header is a label with what describes its column's cells, a
// row its cells. A row has no kind of its own.
const TPropertyDefs& ColumnHeaderDefs()
{
  using enum TPropertyKind;
  // Dereferences the lookup without a check, so Label must keep its entry in MakeControlDefs.
  static const TPropertyDefs defs =
    With(*ControlProperties(TControlKind::Label), {{ColumnHeaderProp::AdditionalCellInfoControl, {Handle}},
                                                   {ColumnHeaderProp::DataType, {Int32}},
                                                   {ColumnHeaderProp::PriorFetchColumnHeader, {Handle}},
                                                   {ColumnHeaderProp::SubsequentFetchColumnHeader, {Handle}}});
  return defs;
}

const TPropertyDefs& TableRowDefs()
{
  using enum TPropertyKind;
  // The set includes the Kind property through the base set, but AddTableRow writes no value for
  // it.
  static const TPropertyDefs defs = With(BaseControlDefs(), {{TableRowProp::Cells, {Objects, {}, IsControlNodeType}}});
  return defs;
}

bool IsTableKind(TControlKind kind) { return kind == TControlKind::TabularView || kind == TControlKind::GridView; }

// The kinds that AddTableCell accepts; for others it returns 0 and inserts nothing.
bool IsCellKind(TControlKind kind)
{
  using K = TControlKind;
  return kind == K::Label || kind == K::CheckBox || kind == K::Edit || kind == K::ComboBox || kind == K::Image;
}

// A row is a control node below a table that is no header.
bool IsTableRow(TDeverirHandle node)
{
  if (ObjectTypeOf(node) != ObjectTypeNumber::Control)
    return false;
  const TDeverirHandle view = ParentOf(node);
  if (!IsTableKind(ControlKindOf(view)))
    return false;
  // Having a table as parent is not enough, since column headers stand below the table too. Only a
  // node found in the table's Rows list counts as a row.
  const std::optional<TPropertyValue> rows = ReadControl(view, TableProp::Rows);
  const TObjectList* list = rows ? std::get_if<TObjectList>(&*rows) : nullptr;
  return list && std::find(list->begin(), list->end(), node) != list->end();
}

// Called first by the functions that can be the first to create something, so the types are known
// before an object of them exists. Later calls cost only the once check.
void RegisterControlTypes()
{
  static std::once_flag once;
  std::call_once(once, [] {
    using enum TPropertyKind;
    // A node's properties come with its kind; its type only names it.
    RegisterObjectType(ObjectTypeNumber::Control, {});
    // Entries and menu items have one fixed property set each, so it is registered with the type,
    // and their insertions pass null for the definitions. Control nodes are registered with an
    // empty set and get theirs at each insertion.
    RegisterObjectType(ObjectTypeNumber::ControlAdvancedComboBoxItem, {{AdvancedComboItemProp::IndentLevel, {UInt32}},
                                                                       {AdvancedComboItemProp::Selectable, {Bool}},
                                                                       {AdvancedComboItemProp::IsSeparator, {Bool}},
                                                                       {AdvancedComboItemProp::Image, {Int32}},
                                                                       {AdvancedComboItemProp::EditHint, {Text}},
                                                                       {AdvancedComboItemProp::ItemHint, {Text}}});
    RegisterObjectType(ObjectTypeNumber::ControlMenuItem,
                       {{MenuItemProp::Description, {Text}},
                        {MenuItemProp::Enabled, {Bool}},
                        {MenuItemProp::Checked, {Bool}},
                        {MenuItemProp::SubItems, {Objects, TObjectType(ObjectTypeNumber::ControlMenuItem)}}});
  });
}

// A password field that stands for a kept password never holds it: its text is written empty, and
// the program shows a mask of its own.
TValueMap WithoutKeptPassword(TControlKind kind, bool kept, TValueMap values)
{
  // Works on its own copy of the values; kinds other than PasswordEdit pass through unchanged.
  if (kind != TControlKind::PasswordEdit)
    return values;
  // A flag in the values being written overrides the one passed in. With kept true, writing only
  // the text "abc" stores an empty text; writing the flag as false together with "abc" stores
  // "abc".
  if (const auto it = values.find(PasswordProp::TextIsSavedPassword); it != values.end())
    if (const bool* flag = std::get_if<bool>(&it->second))
      kept = *flag;
  if (kept && values.count(PasswordProp::Text))
    values[PasswordProp::Text] = QString();
  return values;
}

// Starting values for a new node: its kind and Enabled as true, each of which the caller's values
// can override.
TValueMap NodeValues(TControlKind kind, const TValueMap& values)
{
  TValueMap all{{ControlProp::Kind, int32_t(kind)}, {ControlProp::Enabled, true}};
  for (const auto& [number, value] : values)
    all[number] = value;
  // A new node has no earlier flag, so kept starts as false and only the flag among the values
  // counts. The filter runs here with the kind known, since WriteControl goes by the kind the node
  // already stores.
  return WithoutKeptPassword(kind, false, std::move(all));
}

// The program's users of trees: what each holds in use.
class TControlService final : public TEngineItem {
public:
  // Guards Uses. It is taken for single look-ups and updates and is free again before a pane is
  // called.
  std::mutex Lock;
  // Counts begun uses per node. ControlEndUse erases an entry when it reaches zero, so a node
  // being present means it has at least one open use.
  std::map<TDeverirHandle, int64_t> Uses;
};

// The default value, context 0 and a null pane, is what PaneOf returns for a node whose root has
// no pane.
struct TRegisteredPane {
  TDeverirHandle Context = 0;
  std::shared_ptr<TControlPane> Pane;
};

// Guards the map from Panes(). It must not be held while a pane's code runs, its destructor
// included: the mutex is not recursive, and a pane that registers or unregisters from there would
// block itself.
std::mutex PanesLock;
// Never destroyed: a pane still registered when the process ends would, ending with the map,
// remove its tree from the very map being destroyed.
std::map<TDeverirHandle, TRegisteredPane>& Panes()
{
  static auto* panes = new std::map<TDeverirHandle, TRegisteredPane>;
  return *panes;
}

// Returns a copy, so its shared pointer keeps the pane alive for the length of the caller's call
// even if another thread unregisters it meanwhile.
TRegisteredPane PaneOf(TDeverirHandle node)
{
  // The walk up the tree is finished before the lock is taken, so PanesLock covers just the map
  // look-up.
  const TDeverirHandle root = ControlRootOf(node);
  const std::lock_guard lock(PanesLock);
  const auto it = Panes().find(root);
  return it == Panes().end() ? TRegisteredPane{} : it->second;
}

// The service, when the node is one it holds in use.
std::shared_ptr<TControlService> UsingService(TDeverirHandle service, TDeverirHandle node)
{
  const std::shared_ptr<TControlService> found = Find<TControlService>(service);
  if (!found)
    return nullptr;
  // The lock ends with this function, so the answer holds for this moment only. In return, a pane
  // called afterwards can begin or end uses without blocking on it.
  const std::lock_guard lock(found->Lock);
  return found->Uses.contains(node) ? found : nullptr;
}

// One thread that delivers the control notifications in the order they were posted.
class TNoticeThread {
public:
  ~TNoticeThread()
  {
    {
      // The flag is set under the lock so that the thread cannot test it, find it false and then
      // miss the wake-up before it sleeps.
      const std::lock_guard lock(FLock);
      FStopping = true;
    }
    FWake.notify_all();
    // No thread exists if nothing was ever posted, and joining then would throw. Otherwise the
    // join lasts until the queue is empty, because Run stops only then.
    if (FThread.joinable())
      FThread.join();
  }

  // Queues a notice and returns without waiting for delivery. Notices leave in the order in which
  // the callers obtained the lock.
  void Post(TDeverirHandle context, std::string name, TDeverirHandle root, TDeverirHandle node)
  {
    {
      const std::lock_guard lock(FLock);
      // The thread starts with the first notice. Testing and starting under the lock keeps two
      // first callers from each starting one.
      if (!FThread.joinable())
        FThread = std::thread([this] { Run(); });
      FQueue.push_back({context, std::move(name), root, node});
      ++FPosted;
    }
    FWake.notify_all();
  }

  // Waits for the notices posted before the call and returns false if the time runs out first.
  // With nothing outstanding it returns true at once.
  bool Wait(int timeoutMs)
  {
    std::unique_lock lock(FLock);
    // The target is fixed here, so later posts do not prolong the wait. With 5 posted and 3
    // delivered it waits for the count to reach 5, and a sixth notice changes nothing. An empty
    // queue would not be proof enough, as a notice leaves the queue before it is delivered.
    const int64_t target = FPosted;
    return FDone.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return FDelivered >= target; });
  }

private:
  struct TNotice {
    TDeverirHandle Context;
    std::string Name;
    TDeverirHandle Root;
    TDeverirHandle Node;
  };

  void Run()
  {
    std::unique_lock lock(FLock);
    for (;;) {
      // The condition is tested before sleeping and after each wake-up, so a notice queued before
      // the thread got here is not missed and a spurious wake-up does no harm.
      FWake.wait(lock, [this] { return FStopping || !FQueue.empty(); });
      // An empty queue at this point means the thread is stopping. While notices remain they are
      // still delivered, even after the stop flag is set.
      if (FQueue.empty())
        return;
      const TNotice notice = std::move(FQueue.front());
      FQueue.pop_front();
      // Delivery runs without the lock, so other threads can post meanwhile, and so can code that
      // the delivery itself runs.
      lock.unlock();
      // The node's handle travels as the pointer's value; it does not point at memory and must not
      // be dereferenced.
      NotificationPostToContext(notice.Context, notice.Name, notice.Root,
                                reinterpret_cast<void*>(uintptr_t(notice.Node)));
      lock.lock();
      // Counted only after delivery has returned, which is what lets Wait promise more than an
      // empty queue.
      ++FDelivered;
      FDone.notify_all();
    }
  }

  std::mutex FLock;
  std::condition_variable FWake;
  std::condition_variable FDone;
  std::deque<TNotice> FQueue;
  int64_t FPosted = 0;
  int64_t FDelivered = 0;
  bool FStopping = false;
  std::thread FThread;
};

TNoticeThread& Notices()
{
  // Destroyed at the normal end of the process, where its destructor delivers what is still queued
  // and joins the thread.
  static TNoticeThread notices;
  return notices;
}

} // namespace

// Null means the kind has no property set. A returned pointer refers into the shared table and is
// not the caller's to free.
const TPropertyDefs* ControlProperties(TControlKind kind)
{
  const auto it = ControlDefs().find(kind);
  return it == ControlDefs().end() ? nullptr : &it->second;
}

TDeverirHandle CreateControlRoot(TControlKind kind, TDeverirHandle parent, const TValueMap& values)
{
  RegisterControlTypes();
  const TPropertyDefs* defs = ControlProperties(kind);
  if (!defs)
    return 0;
  const TDeverirHandle root = CreateObjectWithProperties(TObjectType(ObjectTypeNumber::Control), parent, *defs);
  WriteControl(root, NodeValues(kind, values));
  return root;
}

// Returns 0 for an unknown kind or when the container is not a control node. The kind's
// definitions go along with the insertion because the Control type itself has none registered.
TDeverirHandle AddControl(TDeverirHandle container, TControlKind kind, const TValueMap& values)
{
  RegisterControlTypes();
  const TPropertyDefs* defs = ControlProperties(kind);
  if (!defs || ObjectTypeOf(container) != ObjectTypeNumber::Control)
    return 0;
  TObjectWriter writer(container);
  return InsertNewObjectWith(writer.Accessor(), ContainerProp::Children, ObjectTypeNumber::Control, -1,
                             NodeValues(kind, values), defs);
}

// A header is stored with the kind Label but with the wider header set, so code that asks for its
// kind sees a label.
TDeverirHandle AddTableColumn(TDeverirHandle view, const TValueMap& values)
{
  RegisterControlTypes();
  if (!IsTableKind(ControlKindOf(view)))
    return 0;
  TObjectWriter writer(view);
  return InsertNewObjectWith(writer.Accessor(), TableProp::ColumnHeaders, ObjectTypeNumber::Control, -1,
                             NodeValues(TControlKind::Label, values), &ColumnHeaderDefs());
}

// The one insertion here that lets the caller give a position; the others pass -1.
TDeverirHandle AddTableRow(TDeverirHandle view, int64_t index)
{
  RegisterControlTypes();
  if (!IsTableKind(ControlKindOf(view)))
    return 0;
  TObjectWriter writer(view);
  return InsertNewObjectWith(writer.Accessor(), TableProp::Rows, ObjectTypeNumber::Control, index,
                             {{ControlProp::Enabled, true}}, &TableRowDefs());
}

// The row must already be in its table's Rows list, so a header or an ordinary container is
// refused with 0.
TDeverirHandle AddTableCell(TDeverirHandle row, TControlKind kind, const TValueMap& values)
{
  if (!IsCellKind(kind) || !IsTableRow(row))
    return 0;
  TObjectWriter writer(row);
  return InsertNewObjectWith(writer.Accessor(), TableRowProp::Cells, ObjectTypeNumber::Control, -1,
                             NodeValues(kind, values), ControlProperties(kind));
}

// Accepts a row or a control directly below a row. For a cell the way is cell, row, table: two
// steps up. A header, or the table itself, gives 0.
TDeverirHandle TableViewOf(TDeverirHandle node)
{
  if (IsTableRow(node))
    return ParentOf(node);
  const TDeverirHandle row = ParentOf(node);
  return ObjectTypeOf(node) == ObjectTypeNumber::Control && IsTableRow(row) ? ParentOf(row) : 0;
}

TDeverirHandle AddMenuItem(TDeverirHandle owner, const QString& caption, bool enabled, bool checked)
{
  RegisterControlTypes();
  const int32_t type = ObjectTypeOf(owner);
  if (type != ObjectTypeNumber::Control && type != ObjectTypeNumber::ControlMenuItem)
    return 0;
  // The owner's type picks the list: below another menu item the new one goes into SubItems, below
  // a control node into MenuItems. Menus can therefore nest to any depth.
  TObjectWriter writer(owner);
  return InsertNewObjectWith(
    writer.Accessor(), type == ObjectTypeNumber::ControlMenuItem ? MenuItemProp::SubItems : ContainerProp::MenuItems,
    ObjectTypeNumber::ControlMenuItem, -1,
    {{MenuItemProp::Description, caption}, {MenuItemProp::Enabled, enabled}, {MenuItemProp::Checked, checked}},
    nullptr);
}

void ClearMenuItems(TDeverirHandle node)
{
  if (ObjectTypeOf(node) != ObjectTypeNumber::Control)
    return;
  TObjectWriter writer(node);
  RemoveAllObjects(0, writer.Accessor(), ContainerProp::MenuItems, false);
}

TDeverirHandle AddAdvancedComboBoxItem(TDeverirHandle combo, const TValueMap& values)
{
  if (ControlKindOf(combo) != TControlKind::AdvancedComboBox)
    return 0;
  // A new entry can be chosen unless the pane says otherwise.
  TValueMap entry{{AdvancedComboItemProp::Selectable, true}};
  // The caller's values are laid over the default, so a Selectable of false given here wins.
  for (const auto& [property, value] : values)
    entry[property] = value;
  TObjectWriter writer(combo);
  return InsertNewObjectWith(writer.Accessor(), AdvancedComboProp::Entries,
                             ObjectTypeNumber::ControlAdvancedComboBoxItem, -1, entry, nullptr);
}

void ClearAdvancedComboBoxItems(TDeverirHandle combo)
{
  if (ControlKindOf(combo) != TControlKind::AdvancedComboBox)
    return;
  TObjectWriter writer(combo);
  RemoveAllObjects(0, writer.Accessor(), AdvancedComboProp::Entries, false);
}

void ClearControls(TDeverirHandle container)
{
  if (ObjectTypeOf(container) != ObjectTypeNumber::Control)
    return;
  TObjectWriter writer(container);
  RemoveAllObjects(0, writer.Accessor(), ContainerProp::Children, false);
}

// The pane is unregistered first, so events arriving from then on find no pane for a tree that is
// about to go.
void DestroyControlTree(TDeverirHandle root)
{
  RegisterControlPane(0, root, nullptr);
  // Tested after the pane is released, so a root that is already gone by then is not destroyed a
  // second time.
  if (ObjectTypeOf(root) == ObjectTypeNumber::Control)
    DestroyObject(root);
}

std::optional<TPropertyValue> ReadControl(TDeverirHandle node, int32_t property)
{
  return ReadObjectProperty(node, property);
}

// Writes pass through the password filter, so a change to an existing field follows the same rule
// as its creation.
void WriteControl(TDeverirHandle node, const TValueMap& values)
{
  const TControlKind kind = ControlKindOf(node);
  // A missing flag, or one that holds something other than a bool, compares unequal to true and
  // counts as not kept.
  const bool kept = kind == TControlKind::PasswordEdit &&
                    ReadControl(node, PasswordProp::TextIsSavedPassword) == std::optional<TPropertyValue>(true);
  TObjectWriter writer(node);
  WriteValues(writer.Accessor(), WithoutKeptPassword(kind, kept, values));
}

// Gives the kind -1 when the property is missing or holds no 32-bit integer, so callers can
// compare the result without a separate check.
TControlKind ControlKindOf(TDeverirHandle node)
{
  const std::optional<TPropertyValue> kind = ReadControl(node, ControlProp::Kind);
  const int32_t* value = kind ? std::get_if<int32_t>(&*kind) : nullptr;
  return TControlKind(value ? *value : -1);
}

// Climbs while the parent is still a control node, so the root is the topmost control and not the
// object that owns the tree. Menu items and combo box entries are not control nodes and give 0,
// hence no pane through PaneOf.
TDeverirHandle ControlRootOf(TDeverirHandle node)
{
  if (ObjectTypeOf(node) != ObjectTypeNumber::Control)
    return 0;
  for (TDeverirHandle parent = ParentOf(node); ObjectTypeOf(parent) == ObjectTypeNumber::Control;
       parent = ParentOf(node))
    node = parent;
  return node;
}

// Registers or replaces the pane for a root; a null pane removes the entry, and removing one that
// is not there does nothing.
void RegisterControlPane(TDeverirHandle context, TDeverirHandle root, std::shared_ptr<TControlPane> pane)
{
  // Must stay declared before the lock: locals are destroyed in reverse order, so the mutex is
  // released first and the old pane's destructor, if this was its last owner, runs afterwards.
  std::shared_ptr<TControlPane> dropped;
  const std::lock_guard lock(PanesLock);
  if (pane) {
    // A replaced pane is released outside the lock too.
    TRegisteredPane& entry = Panes()[root];
    dropped = std::exchange(entry.Pane, std::move(pane));
    entry.Context = context;
  } else if (const auto it = Panes().find(root); it != Panes().end()) {
    // Released outside the lock: a pane's end may wait for its own work.
    dropped = std::move(it->second.Pane);
    Panes().erase(it);
  }
}

// The context pointer may be null. When no pane is found, the result is null and the context is
// set to 0.
std::shared_ptr<TControlPane> ControlPaneOf(TDeverirHandle node, TDeverirHandle* context)
{
  TRegisteredPane found = PaneOf(node);
  if (context)
    *context = found.Context;
  return std::move(found.Pane);
}

// The name is copied into the queued notice, so the caller's string need not outlive the call. It
// must not be null.
void PostControlNotice(TDeverirHandle context, const char* name, TDeverirHandle root, TDeverirHandle node)
{
  Notices().Post(context, name, root, node);
}

bool WaitControlNotices(int timeoutMs) { return Notices().Wait(timeoutMs); }

int64_t ControlUseCount(TDeverirHandle service, TDeverirHandle node)
{
  const std::shared_ptr<TControlService> found = Find<TControlService>(service);
  if (!found)
    return 0;
  const std::lock_guard lock(found->Lock);
  const auto it = found->Uses.find(node);
  return it == found->Uses.end() ? 0 : it->second;
}

// Adds up the counts over all nodes: one node begun twice and another once give 3. Nodes that have
// since gone are included until the next ControlBeginUse drops them.
int64_t ControlUseCount(TDeverirHandle service)
{
  const std::shared_ptr<TControlService> found = Find<TControlService>(service);
  if (!found)
    return 0;
  const std::lock_guard lock(found->Lock);
  int64_t uses = 0;
  for (const auto& [node, count] : found->Uses)
    uses += count;
  return uses;
}

bool ControlServiceExists(TDeverirHandle service) { return Find<TControlService>(service) != nullptr; }

// The entries.

TDeverirHandle CreateControlService(TDeverirHandle /*context*/)
{
  RegisterControlTypes();
  return AddItem(std::make_shared<TControlService>());
}

void DeleteControlService(TDeverirHandle /*context*/, TDeverirHandle hCMControlService)
{
  // The typed look-up comes first, so a handle that does not lead to a control service is left
  // alone.
  if (Find<TControlService>(hCMControlService))
    TakeItem(hCMControlService);
}

void ControlBeginUse(TDeverirHandle /*context*/, TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  const std::shared_ptr<TControlService> service = Find<TControlService>(hCMControlService);
  const int32_t type = ObjectTypeOf(hCMObject);
  if (!service || (type != ObjectTypeNumber::Control && type != ObjectTypeNumber::ControlAdvancedComboBoxItem))
    return;
  const std::lock_guard lock(service->Lock);
  // A node that went (a pane rebuilt a section) is in use no more, whether or not the program
  // showed it.
  std::erase_if(service->Uses, [](const auto& use) { return !ObjectExists(use.first); });
  // A new entry starts at zero, so the first begin makes it 1. Uses nest: after two begins, one
  // end leaves the node in use and the second removes it.
  ++service->Uses[hCMObject];
}

void ControlEndUse(TDeverirHandle /*context*/, TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  const std::shared_ptr<TControlService> service = Find<TControlService>(hCMControlService);
  if (!service)
    return;
  const std::lock_guard lock(service->Lock);
  // An end without its begin changes nothing.
  if (const auto it = service->Uses.find(hCMObject); it != service->Uses.end() && --it->second == 0)
    service->Uses.erase(it);
}

void ControlChanged(TDeverirHandle /*context*/, TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  // An event for a node without a begun use is dropped silently, as is one whose tree has no pane.
  if (!UsingService(hCMControlService, hCMObject))
    return;
  if (const TRegisteredPane pane = PaneOf(hCMObject); pane.Pane)
    pane.Pane->Changed(hCMObject);
}

void ControlClicked(TDeverirHandle /*context*/, TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  if (!UsingService(hCMControlService, hCMObject))
    return;
  if (const TRegisteredPane pane = PaneOf(hCMObject); pane.Pane)
    pane.Pane->Clicked(hCMObject);
}

// Unlike the other pane events, this one asks only that the service exists, not that the node is
// in use.
void ControlFetch(TDeverirHandle /*context*/, TDeverirHandle hCMControlService, TDeverirHandle hCMObject, void* list,
                  TCCAddItemCallback addItem)
{
  if (!list || !addItem || !Find<TControlService>(hCMControlService))
    return;
  const TRegisteredPane pane = PaneOf(hCMObject);
  if (!pane.Pane)
    return;
  // The UTF-8 text is a temporary that lives only until the callback returns, so a callback that
  // wants to keep the text must copy it.
  for (const auto& [text, value] : pane.Pane->Choices(hCMObject))
    addItem(list, text.toUtf8().constData(), value);
}

void ControlPrepareMenuItems(TDeverirHandle /*context*/, TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  if (!UsingService(hCMControlService, hCMObject))
    return;
  if (const TRegisteredPane pane = PaneOf(hCMObject); pane.Pane)
    pane.Pane->PrepareMenu(hCMObject);
}

void ControlRowFocusChanged(TDeverirHandle /*context*/, TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                            int32_t rowIndex)
{
  // Only a table node itself is accepted, not a row or cell below it. The index is handed to the
  // pane unchecked, so the pane has to deal with its range.
  if (!IsTableKind(ControlKindOf(hCMObject)) || !UsingService(hCMControlService, hCMObject))
    return;
  if (const TRegisteredPane pane = PaneOf(hCMObject); pane.Pane)
    pane.Pane->RowFocusChanged(hCMObject, rowIndex);
}

void ControlCellFocusChanged(TDeverirHandle /*context*/, TDeverirHandle hCMControlService, TDeverirHandle hCMObject,
                             int32_t rowIndex, int32_t columnIndex)
{
  if (!IsTableKind(ControlKindOf(hCMObject)) || !UsingService(hCMControlService, hCMObject))
    return;
  if (const TRegisteredPane pane = PaneOf(hCMObject); pane.Pane)
    pane.Pane->CellFocusChanged(hCMObject, rowIndex, columnIndex);
}

// The item is one of a node's menu: the node it stands below must be in the service's use.
void ControlMenuItemExecute(TDeverirHandle /*context*/, TDeverirHandle hCMControlService, TDeverirHandle hCMObject)
{
  if (ObjectTypeOf(hCMObject) != ObjectTypeNumber::ControlMenuItem)
    return;
  // Climbs out of nested submenus: an item below an item below a button reaches the button in two
  // steps. The pane gets both that node and the chosen item.
  TDeverirHandle node = ParentOf(hCMObject);
  while (ObjectTypeOf(node) == ObjectTypeNumber::ControlMenuItem)
    node = ParentOf(node);
  if (!UsingService(hCMControlService, node))
    return;
  if (const TRegisteredPane pane = PaneOf(node); pane.Pane)
    pane.Pane->MenuItemChosen(node, hCMObject);
}

void ControlScrollToRootScrollBoxDefaultFocusControl(TDeverirHandle /*context*/, TDeverirHandle hCMControlService,
                                                     TDeverirHandle hCMObject)
{
  if (!UsingService(hCMControlService, hCMObject))
    return;
  const TRegisteredPane pane = PaneOf(hCMObject);
  if (!pane.Pane)
    return;
  // A focus node of 0 means there is nothing to scroll to, and no notice is sent. Otherwise the
  // notice names the root and the focus node, not the node that was passed in, and is delivered
  // later on the notice thread.
  if (const TDeverirHandle focus = pane.Pane->DefaultFocusNode())
    PostControlNotice(pane.Context, "CMControlScroll", ControlRootOf(hCMObject), focus);
}

} // namespace Engine

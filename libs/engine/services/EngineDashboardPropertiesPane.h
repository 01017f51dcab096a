// The property pane of a dashboard: one table binds its control nodes to the settings of the page
// the designer shows (size, note, background colour), the dashboard's interval refresh and, with
// one item selected on that page, the item's position and size and, for a text item, its text,
// font, size, colour and alignment. An edit is checked first: a value out of range or of the
// wrong form is refused with a message that names the setting, and the node takes the old value
// back. A sound one goes to the dashboard through its host, which records it for undo, announces
// it and redraws the page; whatever changes the page afterwards (undo and redo, a new selection,
// another page shown) comes back through Refresh.
#pragma once

#include "scene/EngineDashboard.h"
#include "store/EngineSettingsPane.h"

#include <QVariant>

#include <map>
#include <optional>
#include <shared_mutex>

namespace Engine {

// What the pane shows of a dashboard, read in one go.
struct TDashboardPaneState {
  TDeverirHandle Page = 0; // the page the designer shows
  QSize PageSize;
  QString Note;
  std::optional<QRgb> Background;
  TIntervalRefresh Refresh;
  // The one object selected on the page; nothing when none or several are.
  std::optional<TDVObject> Item;
};

// What the pane asks of the dashboard's owner. Each setter answers false when the dashboard, the
// page or the item is gone.
class TDashboardPaneHost {
public:
  virtual ~TDashboardPaneHost() = default;
  virtual std::optional<TDashboardPaneState> DashboardPaneState(TDeverirHandle dashboard) = 0;
  // The page's size, note and background as state holds them.
  virtual bool SetPageLook(TDeverirHandle dashboard, const TDashboardPaneState& state) = 0;
  virtual bool SetIntervalRefresh(TDeverirHandle dashboard, const TIntervalRefresh& refresh) = 0;
  // The item's box, text and text look as item holds them.
  virtual bool SetItemLook(TDeverirHandle dashboard, TDeverirHandle page, const TDVObject& item) = 0;
};

// What a row of the table edits: the page shown, the dashboard's refresh, or the selected item.
enum class TDashboardTarget { Page, Refresh, Item };

// One setting of the pane: where it stands, its caption (which also names it in messages), the
// node that shows it and how it reads and writes the pane's state. A number crosses as qint64, a
// text as QString and a colour as QRgb.
struct TDashboardSettingRow {
  TDashboardTarget Target;
  const char16_t* Caption;
  TControlKind Kind;
  QVariant (*Read)(const TDashboardPaneState&);
  void (*Write)(TDashboardPaneState&, const QVariant&);
  int32_t Minimum = 0;
  int32_t Maximum = 0;
  // A combo box's choices, "|" between them, valued from 0.
  const char16_t* Choices = nullptr;
  const char16_t* Placeholder = nullptr;
  // An item row shown only for items of this kind; none: for every item.
  std::optional<TDashboardItemKind> OnlyFor;
};

class TDashboardPropertiesPane final : public TTableSettingsPane<TDashboardSettingRow, TDashboardPaneHost> {
public:
  // Builds the tree below the dashboard; the host registers it.
  TDashboardPropertiesPane(TDeverirHandle context, TDeverirHandle dashboard, TDashboardPaneHost& host);

  // Writes the dashboard's settings as they are now into the nodes that show another value and
  // asks the program to refresh them; another selected item builds the item's section anew.
  void Refresh(const TDashboardPaneState& state);
  void Changed(TDeverirHandle node) override;

private:
  void Build();
  // The item's section: its settings, or a hint while no single item is selected. Under FLock.
  void BuildItem(const TDashboardPaneState& state);
  // Applies the node's value; empty when it may stand, else why not.
  QString Apply(size_t row, TDeverirHandle node, const TDashboardPaneState& state);

  TDeverirHandle FItemSection = 0;
  // The item the item's section shows (nil: none) and the kind whose settings it shows.
  TDeverirHandle FItem = 0;
  TDashboardItemKind FItemKind = TDashboardItemKind::Chart;
};

} // namespace Engine

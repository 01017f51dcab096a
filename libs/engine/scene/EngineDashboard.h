// The dashboard library's state: one dashboard workspace per charts-workspace form service (its
// handle is a view context, so the views of page diagrams live in it), the dashboards of that
// workspace built from the workspace file's dashboards, their pages (view diagrams) and the
// objects on them: charts drawn with the diagram painter from the chart's latest data, texts
// and images.
//
// Main thread only, as the library's callers, except PaintDashboardPage (any thread that owns
// the painter) and the reads for tests. No lock is held while a callback or the charts service
// is called.
#pragma once

#include "scene/EngineChartScene.h"
#include "scene/EngineDiagramPainter.h"
#include "model/EngineChartsWorkspace.h"
#include "model/EngineWorkspaceFile.h"
#include "dv_engine.h"

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTransform>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace Engine {

struct TDVObject {
  TDeverirHandle Handle = 0;
  TDashboardItemKind Kind = TDashboardItemKind::Chart;
  QRect Rect;               // in page pixels
  TDeverirHandle Chart = 0; // the core library's chart of a chart object
  QString Text;
  QString ImagePath;
  bool Selected = false;
  TDashboardTextLook TextLook;
  TDashboardShapeLook ShapeLook;
  // A control chart's values scrolled off the top of its list on this page.
  int32_t ListTop = 0;
};

// A drag on a page being designed: the selected objects moved, or one object resized by its grip
// or spanned by the drag that places it, from where the press landed (in page units); the objects
// as they were before it, for undo.
struct TDVDrag {
  QPointF From;
  TDeverirHandle Resized = 0; // nil: the selected objects move
  std::vector<TDVObject> Before;
  bool Placing = false; // Resized was placed by the press: its box spans the drag
};

struct TDVPage {
  TDeverirHandle Dashboard = 0;
  QString Note;
  QSize Size;
  std::vector<TDVObject> Objects; // back to front
  int32_t Mode = dvDiagramModeSelect;
  bool Presentation = false;
  // The text object whose text the program is editing in place; nil when none.
  TDeverirHandle EditingObject = 0;
  QRect EditRect;                 // its box in the view that asked, when the edit began
  std::optional<QRgb> Background; // none: the theme's page colour
  std::optional<TDVDrag> Drag;
  // The chart object whose list's scroll bar thumb the left button drags (nil: none).
  TDeverirHandle ListDrag = 0;
};

struct TDVDashboardState {
  TDeverirHandle Workspace = 0;
  TDeverirHandle Service = 0;
  TDeverirHandle Core = 0;
  std::vector<TDeverirHandle> Pages;
  bool FitPage = true;
  bool AutoFitting = false;
  TDeverirHandle PresentControl = 0;
};

// What the dashboards read and change of their charts workspace, which the charts workspace
// form service implements.
class TDashboardHost {
public:
  virtual ~TDashboardHost() = default;

  // The context that the workspace's notifications go to.
  virtual TDeverirHandle NotificationContext() = 0;
  // Objects of one kind (a list of the charts object, ChartsProp) in list order.
  virtual TObjectList Objects(int32_t list) = 0;
  // Whether the handle is a live top object of the workspace of that list.
  virtual bool Holds(int32_t list, TDeverirHandle object) = 0;
  // The definition a live top object was built from; nothing for other handles.
  virtual std::optional<TChartsDefinition> Definition(TDeverirHandle object) = 0;
  // Makes the dashboard's property pane, which shows the page its CurrentDiagram names.
  virtual void ShowDashboardPane(TDeverirHandle dashboard) = 0;
  // Shows the dashboard's settings as they are now in its pane, when it has one.
  virtual void RefreshDashboardPane(TDeverirHandle dashboard) = 0;
  // Ticks a value of a control chart on the dashboard, or takes the tick off again.
  virtual bool ToggleControlValue(TDeverirHandle dashboard, TDeverirHandle control, const QString& category) = 0;
  // The scene a chart shows on the dashboard.
  virtual TChartScene DashboardChartScene(TDeverirHandle dashboard, TDeverirHandle chart) = 0;

  // The objects of one page of a dashboard before and after an edit.
  struct TPageObjects {
    TDeverirHandle Page = 0;
    std::vector<TDVObject> Before;
    std::vector<TDVObject> After;
  };
  // The objects of pages changed on the pages themselves: one step for undo.
  virtual void RecordPageObjectsChange(TDeverirHandle dashboard, std::vector<TPageObjects> changes) = 0;
  // The pages of a dashboard in their order, and the one shown.
  struct TPageList {
    std::vector<TDeverirHandle> Pages;
    TDeverirHandle Shown = 0;
  };
  // Pages of a dashboard (dvDashboard, the library's of dashboard) added, copied or removed: one
  // step for undo.
  virtual void RecordPageListChange(TDeverirHandle dashboard, TDeverirHandle dvDashboard, TPageList before,
                                    TPageList after) = 0;
};

// How the dashboards find the host behind a form service handle (nil for a handle that is no
// charts workspace service): the charts workspace service sets it when the first one is made.
using TDashboardHostFinder = std::shared_ptr<TDashboardHost> (*)(TDeverirHandle formService);
void SetDashboardHostFinder(TDashboardHostFinder finder);

// The workspace of a form service, made on first use; nil for a handle that is no charts
// workspace service. ReleaseDashboardWorkspace frees it with its dashboards and pages.
TDeverirHandle DashboardWorkspaceOf(TDeverirHandle formService);
void ReleaseDashboardWorkspace(TDeverirHandle formService);
bool IsDashboardWorkspace(TDeverirHandle workspace);
// Calls the workspace's callback; false when it has none.
bool SendDashboardWorkspaceMessage(TDeverirHandle workspace, int32_t message, uint64_t param1, void* param2);
// The view settings of a workspace, each unset until the program sets it; the views of the
// workspace's pages are drawn again when one changes.
enum TDVWorkspaceFlag {
  SnapToGrid,
  ShowGridLine,
  AlignmentGuide,
  AlignmentEdges,
  AlignmentCenter,
  AlignmentSize,
  AlignmentDistribute
};
void SetDashboardWorkspaceFlag(TDeverirHandle workspace, int flag, bool on);
std::optional<bool> DashboardWorkspaceFlag(TDeverirHandle workspace, int flag);

// The size of a page whose definition gives none.
inline constexpr QSize DefaultDashboardPageSize(1280, 800);

// The library's dashboard of a core dashboard, built from its definition on first use (and kept
// in the core dashboard's DVDashboard property); nil when the core dashboard is not one of the
// service's.
TDeverirHandle DVDashboardOf(TDeverirHandle formService, TDeverirHandle coreDashboard);
std::optional<TDVDashboardState> DVDashboardState(TDeverirHandle dashboard);
std::optional<TDVPage> DVPageState(TDeverirHandle page);
// Runs change on a page under the registry's lock, then redraws the page and shows it in the
// dashboard's property pane; false for an unknown page.
bool UpdateDVPage(TDeverirHandle page, const std::function<void(TDVPage&)>& change);
// The same without the redraw and the pane: for callers that hold the charts service's lock and
// redraw once they let it go.
bool ChangeDVPage(TDeverirHandle page, const std::function<void(TDVPage&)>& change);
bool UpdateDVDashboard(TDeverirHandle dashboard, const std::function<void(TDVDashboardState&)>& change);
int32_t IndexOfPage(TDeverirHandle dashboard, TDeverirHandle page);

// Pages: a new empty page of the size of like (or of the first page) at index (clamped); pages
// removed, never the last one; copies placed after each original; a page moved.
TDeverirHandle AddDVPage(TDeverirHandle dashboard, TDeverirHandle like, int32_t index);
bool RemoveDVPages(TDeverirHandle dashboard, const std::vector<TDeverirHandle>& pages);
bool DuplicateDVPages(TDeverirHandle dashboard, const std::vector<TDeverirHandle>& pages);
// The dashboard's pages become these, in this order (pages of the dashboard, removed ones too).
void SetDVPages(TDeverirHandle dashboard, const std::vector<TDeverirHandle>& pages);
// After pages were added, copied or removed: one step of the workspace's history that brings back
// the pages before (shownBefore the page shown then) and again those now (shownAfter shown).
void RecordDVPagesEdit(TDeverirHandle dashboard, std::vector<TDeverirHandle> before, TDeverirHandle shownBefore,
                       TDeverirHandle shownAfter);

// The charts shown on any page of the dashboard, each once; and every page drawn again.
std::vector<TDeverirHandle> DVDashboardCharts(TDeverirHandle dashboard);
void RepaintDVDashboard(TDeverirHandle dashboard);

// A box moved as little as needed to lie on a page of size (its top left corner on the page when
// it is larger than the page).
QRect KeptOnPage(const QRect& box, const QSize& size);

// Objects: added on a page (a new handle each), and their arrangement.
TDeverirHandle AddDVObject(TDeverirHandle page, TDVObject object);
void SelectDVObjects(TDeverirHandle page, const std::vector<TDeverirHandle>& objects);
enum class TDVArrange {
  Front,
  Back,
  Left,
  Right,
  Top,
  Bottom,
  HorizontalCenter,
  VerticalCenter,
  DistributeH,
  DistributeV
};
void ArrangeSelectedDVObjects(TDeverirHandle page, TDVArrange arrange);
// Takes the selected objects off the page, as a step of the workspace's edit history; false when
// none was selected.
bool RemoveSelectedDVObjects(TDeverirHandle page);
// The page's objects now, to hand to RecordDVPageEdit after an edit; empty for no page.
std::vector<TDVObject> DVPageObjects(TDeverirHandle page);
// Makes the change of the page's objects since before one step of its workspace's edit history
// (undo puts before back); nothing when only the selection changed.
void RecordDVPageEdit(TDeverirHandle page, std::vector<TDVObject> before);
// Takes every object that shows one of the charts off the dashboard's pages, as one step of the
// edit history; false when no page showed them.
bool RemoveDVCharts(TDeverirHandle dashboard, const std::vector<TDeverirHandle>& charts);

// The clipboard form of dashboard objects ("deverir_dashboard"): a versioned JSON document. Read
// back only when it is such a document of at most MaxDashboardClipboardSize bytes; nothing else.
inline constexpr int64_t MaxDashboardClipboardSize = 4 * 1024 * 1024;
QByteArray DashboardObjectsToClipboard(const std::vector<TDVObject>& objects);
std::optional<std::vector<TDVObject>> DashboardObjectsFromClipboard(const void* data, int64_t size);

// Shows page in control (both in the dashboard's workspace) and repaints it.
bool SwitchDVPage(TDeverirHandle dashboard, TDeverirHandle control, TDeverirHandle page);
// The page an action leads to from the one control shows; nil at either end and for Exit.
TDeverirHandle PageToSwitch(TDeverirHandle dashboard, TDeverirHandle control, int32_t action);
bool BeginDVPresentation(TDeverirHandle dashboard, TDeverirHandle control, TDeverirHandle page);

// Where a page of size lies in a view area: scaled to fit, anchored at the top left.
QTransform PageTransform(const QSize& size, const QRectF& area);
// Draws a page diagram into area, with the frames of selected objects and, when its workspace
// shows the grid and the theme gives its colour, the grid while it is designed and showSelection;
// false when diagram is no dashboard page.
// The mark of a chart on a page under the pointer: the page object and the index of the mark
// in its chart's scene.
struct TDVHoveredMark {
  TDeverirHandle Object = 0;
  int Mark = -1;
  bool operator==(const TDVHoveredMark&) const = default;
};
// The mark under at (in area's coordinates) of the topmost chart there; none when at is over no
// chart's mark or diagram is no dashboard page.
TDVHoveredMark DVMarkAt(TDeverirHandle diagram, const QRectF& area, const QPointF& at);
// hovered: the mark drawn highlighted with its tip, as a chart's own view draws it.
bool PaintDashboardPage(TDeverirHandle diagram, QPainter& painter, const QRectF& area,
                        const DiagramPainter::TTheme& theme, bool showSelection = true,
                        const TDVHoveredMark& hovered = {});
// The theme a view draws a dashboard page or a chart's own diagram in: the chart theme of the
// workspace (dv_workspaceUpdateChartTheme) gives the page, its charts and its texts, or the chart
// in its designer, their light or dark colours; the default chart theme, or another diagram,
// keeps the view's.
// What lies around a page being designed stays in the view's colours; the page's grid follows the
// page's.
DiagramPainter::TTheme DashboardPageTheme(TDeverirHandle diagram, DiagramPainter::TTheme viewTheme);
// A chart's own diagram belongs to the workspace of that form service: it follows the
// workspace's chart theme and is drawn again when the theme changes.
void SetChartDiagramService(TDeverirHandle diagram, TDeverirHandle formService);

// The core library's presentation copies of a dashboard (of the workspace, or one that presents a
// chart): each a handle of its own that names the dashboard it copies, until it is ended.
// PresentationCopies counts those alive.
TDeverirHandle BeginPresentationCopy(TDeverirHandle formService, TDeverirHandle coreDashboard);
bool EndPresentationCopy(TDeverirHandle formService, TDeverirHandle copy);
TDeverirHandle PresentedDashboard(TDeverirHandle formService, TDeverirHandle copy);
size_t PresentationCopies();

// A view's mouse or key event on a dashboard page (area: where the view shows the diagram). Delete
// takes the selected objects off a page being designed (RemoveSelectedDVObjects). The left
// button selects the object under it (Ctrl or Shift adds or removes it); dragging then moves the
// selected objects, and dragging the grip at a selected object's bottom right corner resizes
// it, each drag one step of the edit history. In a shape mode the left button places the mode's
// shape instead, selected, spanning the box the drag draws (a click gives it a box of its own),
// and ends the mode (message 2). In a presentation the left button
// opens a text object that is a link, through the workspace callback (message 3). The right
// button offers the page's menu (vfMessageNotifyRightClickMenu, context type 0, or 32 in a
// presentation, with the menu as the client context), on a page being designed after selecting
// the object under it unless it already was selected. Nothing for other diagrams and events.
std::optional<int32_t> HandleDashboardPageEvent(TDeverirHandle control, TDeverirHandle diagram, const TVFEvent& event,
                                                const QRectF& area);

// In-place text editing: a double click on a text object of a page being designed (or a click in
// the text mode, which first places a new text object there and ends the mode with message 2)
// asks the program for an editor through the workspace callback (message 0, the object's box in
// view coordinates). The edit ends with the new text or is cancelled
// (dv_dashboardPageDiagramCancelEdit); either forgets the object.
bool EndDVTextEdit(TDeverirHandle page, const QString& text);
// The editing object's box as the program was given it, in the coordinates of the view that
// asked; nothing when no edit runs.
std::optional<QRect> DVTextEditRect(TDeverirHandle page);

// The right-click menus: entries in order with their indent (a deeper entry is a sub-item of the
// one before), and the action each runs (action type 0). A control keeps only its last menu.
struct TDVMenuEntry {
  QString Caption;
  int32_t Indent = 0;
  bool Checked = false;
  bool Enabled = true;
  int32_t ActionType = 0;
  std::function<void()> Action;
};
std::optional<TDVMenuEntry> DVMenuItem(TDeverirHandle item);
// User information of "ChartsObjectCopied" (subject the dashboard whose page objects were copied):
// the clipboard document of the objects and the plain text of their texts, both for the post only.
struct TChartsObjectCopiedInfo {
  int32_t Size = 0;
  const char* Data = nullptr;
  const char* Text = nullptr;
};
static_assert(sizeof(TChartsObjectCopiedInfo) == 24 && offsetof(TChartsObjectCopiedInfo, Data) == 8);
// The selected objects of a page go to the dashboard's observers as "ChartsObjectCopied", which put
// them on the clipboard; false when none is selected.
bool CopySelectedDVObjects(TDeverirHandle page);
// Whether the clipboard holds something a page can paste: copied page objects, image files, an
// image or a text.
bool ClipboardHoldsPageContent();
// The menu a right click on the page offers; on a page being designed its Cut and Copy act on the
// selected objects, and its Paste, enabled while the clipboard holds something to paste, posts
// "ChartsObjectPasted" (subject the core dashboard, the value true) for the program to paste.
TDeverirHandle BuildDVPageMenu(TDeverirHandle control, TDeverirHandle page);

// The program-wide theme the library was told (dv_setThemeStyle).
int32_t DashboardThemeStyle();

} // namespace Engine

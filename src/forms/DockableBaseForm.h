// The base of every form that lives as a tab of a window: its tool bar and status bar, the
// information panes the main window shows for it (the current one last), the close status
// the tab strip asks for, and whether it is a designer inside a model workspace.
//
// A tab form moves between windows: FloatForm takes it out of its window into a new
// secondary tab window (TDock2Form), DockForm puts it into a window's dock site; the form
// object, its controls and their state travel along. Focus mode (F11 or the button at the
// right of the tool bar) makes the tab fill a whole monitor, floating it out of a window of
// several tabs and putting it back between its former neighbours afterwards. A scale change
// that reaches a docked tab while it is hidden waits until the tab is next shown. Grid
// column widths are kept per object in the settings store, independent of scale and zoom.
// A wheel turn that reaches the form goes to the control under the pointer.
//
// Main thread only.
#pragma once

#include "forms/WindowBaseForm.h"
#include "theme/ThemePalette.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>

#include <optional>

class QStatusBar;
class QTableView;
class QToolButton;
class TDeverirRkSmartTabs;

enum TInformationPane : int {
  ipGeneral,
  ipProject,
  ipTablespaceObject,
  ipDDL,
  ipQueryBody,
  ipUsing,
  ipUsedBy,
  ipMemberOf,
  ipMembers,
  ipSnippet,
  ipColumnList,
  ipDatasetValueTypeColor,
  ipPrivileges,
  ipTableViewFieldInfo,
  ipPubSubInfo,
  ipAIAssistant
};

enum TCloseFormStatus { cfClosed, cfClosing, cfAbort };

struct STFocusModeInfo {
  bool focusModeHandling = false;
  bool enteredFocusMode = false;
  QPointer<TBaseForm> originalTopForm;
  QPointer<QObject> originalPreviousTabObject;
  QPointer<QObject> originalNextTabObject;
  int originalFormLeft = 0;
  int originalFormTop = 0;
  QRect originalFormBoundsRect;
  bool useFloatForm = false;
  QPointer<TBaseForm> focusTopForm;

  void Init() { *this = STFocusModeInfo(); }
  // The window the tab came from while it still exists as a window with a frame (or lies
  // inside a parent); nothing otherwise.
  TBaseForm* TryAndGetOriginalTopForm() const;
};

// Per grid, the width of each column (by position) as it was loaded, normalised to zoom 1
// at 96 pixels per inch.
using TColumnWidthRecords = QHash<const QTableView*, QHash<int, int>>;

class TDockableBaseForm : public TWindowBaseForm {
  Q_OBJECT
public:
  explicit TDockableBaseForm(QWidget* owner = nullptr);
  ~TDockableBaseForm() override;

  QStatusBar* StatusBar() const { return FStatusBar; }
  // Takes the tab's bar before the tab adds its items to it: the read-only note goes first.
  void SetStatusBar(QStatusBar* value);
  const QList<TInformationPane>& InformationPaneList() const { return FInformationPaneList; }
  TInformationPane CurrentInformationPane() const { return FInformationPaneList.last(); }
  void SetCurrentInformationPane(TInformationPane value);
  bool IsDesignFormUnderModel() const { return FIsDesignFormUnderModel; }
  virtual void SetIsDesignFormUnderModel(bool value) { FIsDesignFormUnderModel = value; }
  QString MainMenuCaption() const { return FMainMenuCaption; }

  // Closes the form and answers whether the close question let it go.
  bool CloseForm();
  TCloseFormStatus CloseDockableForm();
  TCloseFormStatus CloseFormStatus() const;

  // The label colour of the server that holds the form's object; NoColor when there is none.
  TColor GetServerLabelColor();
  void ApplyTheme() override;

  // Side frames the form lends to the information panes; a subclass hides its own panel
  // while its frame is shown elsewhere and takes the frame back on restore.
  virtual void HideSnippetPanel() {}
  virtual void RestoreSnippetPanel() {}
  virtual void HideColumnListPanel() {}
  virtual void RestoreColumnListPanel() {}
  virtual void HideDatasetValueTypeColorPanel() {}
  virtual void RestoreDatasetValueTypeColorPanel() {}
  virtual void HideTableViewInfoPanel() {}
  virtual void RestoreTableViewInfoPanel() {}
  virtual void HidePubSubInfoPanel() {}
  virtual void RestorePubSubInfoPanel() {}

  // Docking and floating.
  QWidget* OwnerWinControl() const { return FOwnerWinControl; }
  bool UnderDockingOrFloating() const { return FUnderDockingOrFloating; }
  QWidget* LastActiveControl() const { return FLastActiveControl; }
  // Kept only for a control of this form.
  void SetLastActiveControl(QWidget* value);
  // The control takes the focus when it can and lies in this form's window.
  void SetActiveControl(QWidget* control);
  // Out of the current window into a new secondary tab window that takes the normal bounds of
  // boundsWindow (else the form's own size) and its origin from origin (else 20 right of and
  // below where it would be). Does nothing for a form that is a window itself.
  void FloatForm(QWidget* boundsWindow, std::optional<QPoint> origin);
  // Into the dock site, filling it; the caller that passes leaveLayoutToCaller finishes
  // the layout and the docking state itself.
  void DockForm(QWidget* host, bool leaveLayoutToCaller);

  // Scaling waits while the form is docked and hidden.
  void ScaleForPPI(int NewPPI) override;
  int PendingPPI() const { return FPendingPPI; }

  // Tool bar and menu bar. The first tool bar set gets its panel's edges and height; the
  // tool bar moves into a panel of its own with the focus-mode button at its right.
  void SetToolBar(QToolBar* value) override;
  virtual void PlaceToolBarPanel(QWidget*& Panel);
  void SetMainMenuBarVisible(bool Visible);
  QWidget* ToolBarPanel() const { return FToolBarPanel; }
  QWidget* BtFocusModePanel() const { return FBtFocusModePanel; }
  QToolButton* BtFocusMode() const { return FBtFocusMode; }

  // Focus mode. It belongs to the form that is a tab of its window's strip: a dockable form
  // inside another one (a designer inside a workspace's design tab) hands it to the outer one.
  bool IsFocusMode() const { return FocusModeForm()->FFocusModeInfo.enteredFocusMode; }
  const STFocusModeInfo& FocusModeInfo() const { return FFocusModeInfo; }
  // The outermost dockable form around this one within its window; this form when none holds it.
  TDockableBaseForm* FocusModeForm() const;
  // Enters or leaves focus mode a moment later, on the main thread; ignored while a step runs.
  void FocusModeExecute();
  void AddFocusModeButton();
  virtual void AddFocusModeButtonIfToolBar();
  void UpdateFocusModeControlsColor();
  TDeverirRkSmartTabs* GetOriginalSmartTabControlBeforeFocus() const;

  // Column widths under Key + "\Columns\" + the column's field name (its header text).
  virtual QString ColumnWidthKey(TDeverirHandle objectHandle);
  // Records the loaded widths for the grid and applies the stored ones; false, changing
  // nothing, when the grid was recorded before.
  virtual bool LoadColumnWidths(const QString& Key, QTableView* Grid, TColumnWidthRecords& Recorded);
  // Writes the widths of visible columns that changed since they were loaded.
  virtual void SaveColumnWidths(const QString& Key, QTableView* Grid, const TColumnWidthRecords& Recorded);

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void MouseWheelHandler(QWheelEvent* event);
  // The close question; true lets the form close.
  virtual bool CloseQuery() { return true; }

private:
  void EnterFocusMode();
  void ExitFocusMode();
  void RunFocusModeStep(void (TDockableBaseForm::*step)());
  void UpdateFocusModeButtons();
  void LoadFocusModeButtonImage();
  void RestoreSidePanels();
  void FinishLayout();
  // The zoom of a grid (its "ZoomRatio" property; 1 without one) and the form's scale.
  static double GridZoom(const QTableView* grid);
  double FormScale() const { return CurrentPPI() / 96.0; }

  QStatusBar* FStatusBar = nullptr;
  QString FMainMenuCaption;
  bool FIsDesignFormUnderModel = false;
  QList<TInformationPane> FInformationPaneList{ipGeneral};
  QPointer<QWidget> FOwnerWinControl;
  QPointer<QWidget> FLastActiveControl;
  bool FUnderDockingOrFloating = false;
  bool FUnderMouseWheelHandler = false;
  int FPendingPPI = 0;
  bool FToolBarSet = false;
  QWidget* FToolBarPanel = nullptr;
  QWidget* FBtFocusModePanel = nullptr;
  QToolButton* FBtFocusMode = nullptr;
  STFocusModeInfo FFocusModeInfo;
};

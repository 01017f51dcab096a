// The hover window of the auto-complete editor: the library's records wait for the code-insight
// delay, then become a window of panels next to the mouse.
#include "core/DeverirOptions.h"
#include "editor/EEAutoCompleteMemo.h"
#include "editor/EEHoverInfo.h"
#include "editor/EEHoverPanels.h"
#include "engine/LibEE.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QTimer>

// Qt delivers the mouse presses of a scroll area to its viewport while key presses go to the
// editor widget itself, so the filter is installed on both. Without an editor widget nothing gets
// watched, so this has to be called once that widget exists.
void TEEAutoCompleteMemo::WatchEditorInput()
{
  QWidget* editor = EditorWidget();
  if (!editor)
    return;
  editor->installEventFilter(this);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(editor))
    area->viewport()->installEventFilter(this);
}

bool TEEAutoCompleteMemo::eventFilter(QObject* watched, QEvent* event)
{
  switch (event->type()) {
  // A context menu destroys the window, while a click or key press just hides it. None of these
  // events is consumed here; they go on to the base class.
  case QEvent::ContextMenu:
    delete FHoveredInfoPanel.data();
    break;
  case QEvent::MouseButtonPress:
  case QEvent::KeyPress:
    HideHoveredInfoPanel();
    break;
  default:
    break;
  }
  return TEEMemo::eventFilter(watched, event);
}

TEEHoverInfoMainPanel* TEEAutoCompleteMemo::HoveredInfoPanel() const { return FHoveredInfoPanel.data(); }

void TEEAutoCompleteMemo::HideHoveredInfoPanel()
{
  if (FHoveredInfoPanel)
    FHoveredInfoPanel->hide();
}

void TEEAutoCompleteMemo::ReleaseWaitingHoveredInfo()
{
  if (FHoveredInfoPanelData)
    LibEE::eeReleaseHoveredInfo(FHoveredInfoPanelData);
  // Clearing the pointer keeps the same record from being released a second time.
  FHoveredInfoPanelData = nullptr;
}

// Takes over the record it is given: one that will not be shown is released here, a usable one
// waits in FHoveredInfoPanelData until the timer shows it or a newer one replaces it.
void TEEAutoCompleteMemo::HandleOnHoveredInfo(const TEEHoveredInfo* info)
{
  // While the mouse is in the zone around the visible window, or a panel's menu is open, that
  // window stays as it is and the newer record is dropped.
  if (FHoveredInfoPanel && FHoveredInfoPanel->isVisible() && FHoveredInfoPanel->MouseInPanel()) {
    FHoveredInfoPanelTimer->stop();
    LibEE::eeReleaseHoveredInfo(info);
    return;
  }
  HideHoveredInfoPanel();
  if (!DeverirOptions.CodeInsightShowPanel || !info || info->count == 0) {
    FHoveredInfoPanelTimer->stop();
    LibEE::eeReleaseHoveredInfo(info);
    return;
  }
  ReleaseWaitingHoveredInfo();
  FHoveredInfoPanelData = info;
  // A countdown that runs goes on: the newer record shows when it ends.
  if (!FHoveredInfoPanelTimer->isActive()) {
    FHoveredInfoPanelTimer->setInterval(DeverirOptions.CodeInsightPanelDelay);
    FHoveredInfoPanelTimer->start();
  }
}

void TEEAutoCompleteMemo::OnHoveredInfoPanelTimer()
{
  FHoveredInfoPanelTimer->stop();
  // With a popup open no window appears. The record stays held and the timer stopped until
  // HandleOnHoveredInfo gets another usable record.
  if (!FHoveredInfoPanelData || QApplication::activePopupWidget())
    return;
  delete FHoveredInfoPanel.data();
  const TEEHoveredInfo* info = FHoveredInfoPanelData;
  auto* window = new TEEHoverInfoMainPanel(this);
  FHoveredInfoPanel = window;
  const QPoint textPoint = EditorWidget()->mapToGlobal(GetPixelPosFromPos(info->textPos));
  window->move(QCursor::pos().x(), textPoint.y());
  window->SetTextPos(info->textPos);
  int width = 0;
  int height = 0;
  const auto handler = [this](TEEEvent event, void* extraInfo) { return DispatchHoverPanelEvent(event, extraInfo); };
  for (int64_t i = 0; i < info->count; ++i) {
    const TEEInfoVariant& item = info->infos[i];
    TEEHoverPanel* panel = nullptr;
    if (item.recordType == eevtIssue && item.issue) {
      auto* issuePanel = new TEEHoverInfoIssuePanel(window, this);
      issuePanel->SetDarkTheme(DarkTheme());
      issuePanel->SetEventHandler(handler);
      issuePanel->SetupControls(*item.issue);
      panel = issuePanel;
    } else if (item.recordType == eevtIdentifier && item.identifier) {
      auto* identifierPanel = new TEEHoverInfoIdentifierPanel(window, this);
      // Theme, handler and styles have to be set before SetupControls, which reads them while it
      // builds the controls.
      identifierPanel->SetDarkTheme(DarkTheme());
      identifierPanel->SetEventHandler(handler);
      identifierPanel->SetPanelStyles(FHoveredInfoPanelStyles);
      identifierPanel->SetupControls(*item.identifier, FHoveredInfoPanelDDLExpanded);
      panel = identifierPanel;
    }
    if (!panel)
      continue;
    // Panels are stacked inside a one-pixel border: heights 100 and 60 put them at y 1 and y 101,
    // and the window becomes 162 high.
    panel->move(1, 1 + height);
    height += panel->height();
    width = std::max(width, panel->width());
  }
  window->resize(width + 2, height + 2);
  // The panels have copied the texts and handles they show, so the record can be given back before
  // the window appears.
  LibEE::eeReleaseHoveredInfo(info);
  FHoveredInfoPanelData = nullptr;
  // Has to follow the resize, because the fit is computed from the final width and height.
  window->KeepInWorkArea(GetLinePixelHeight(GetLineOfPos(window->TextPos())));
  window->show();
}

bool TEEAutoCompleteMemo::DispatchHoverPanelEvent(TEEEvent event, void* extraInfo)
{
  // The host is asked first; the default handling runs when there is no host handler or it returns
  // false.
  if (FEventsHandler && FEventsHandler(this, event, extraInfo))
    return true;
  return TEEHoveredInfoEventHandler(this).HandleEvents(event, extraInfo);
}

bool TEEAutoCompleteMemo::JumpToSource(int64_t pos) { return LibEE::eeJumpToSource(Handle(), pos); }

void TEEAutoCompleteMemo::HandleOnInfoLinkClicked(const TEEIdentifier* identifier)
{
  if (!identifier || identifier->pathCount == 0)
    return;
  // The jump is tried with the option on; when it is off or the jump fails, the click becomes the
  // object's main action.
  if (DeverirOptions.CodeInsightResolveLocally && JumpToSource(identifier->start)) {
    HideHoveredInfoPanel();
    return;
  }
  TEEEventObjectActionMenu action;
  // The last path element is the identifier's own object; without handles it is 0, which the
  // default handling answers with the "not available" tip.
  action.ObjectHandle = identifier->pathRefs ? identifier->pathRefs[identifier->pathCount - 1] : 0;
  action.IdentStartPos = identifier->start;
  DispatchHoverPanelEvent(TEEEvent::eeMainObjectActionClicked, &action);
}

// The dashboard designer: insertion modes and the add tools, the shape picker, the in-place text
// editor and the chart list.
#include "workspace/ChartsDashboardDesign.h"

#include "controls/ControlFrame.h"

#include "shell/FeatureTourCatalogue.h"

#include "core/DeverirOptions.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "engine/LibDV.h"
#include "engine/LibVF.h"
#include "engine/VFView.h"
#include "icons/ImageCollections.h"
#include "model/CMChartsChart.h"
#include "workspace/ChartsDashboardSelectItemForm.h"
#include "workspace/DashboardChartList.h"
#include "workspace/DashboardChartListPane.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QFileDialog>
#include <QImage>
#include <QKeySequence>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The numbers go to the diagram library unchanged as its insertion modes, and the Tag of a shape
// in the picker is one of them. The shape tools share the closed range 34 to 50; a shape numbered
// outside it would get no toggle button from ToggleOfMode.
constexpr int32_t ModeSelect = 0;
constexpr int32_t ModeText = 32;
constexpr int32_t ModeImage = 33;
constexpr int32_t ModeFirstShape = 34;
constexpr int32_t ModeLastShape = 50;
constexpr int32_t ModeTileLayer = 52;

// One entry of the shape picker. Caption is the untranslated text and goes through Translate when
// the picker is filled; Tag is the diagram mode that choosing the entry starts. Tag and Image are
// not read for a separator.
struct TShapeItem {
  const char* Caption;
  int Tag;
  int Image; // in the 32-pixel collection
};

// The shapes of the picker, in order; no caption marks the separator.
constexpr TShapeItem ShapeItems[] = {{"New Line", 34, ImageIndex32x32::Shape_Line},
                                     {"New Arrow", 35, ImageIndex32x32::Shape_Arrow},
                                     {nullptr, 0, 0},
                                     {"New Rectangle", 36, ImageIndex32x32::Shape_Rectangle},
                                     {"New Ellipse", 37, ImageIndex32x32::Shape_Ellipse},
                                     {"Triangle", 48, ImageIndex32x32::Shape_Triangle},
                                     {"Right Triangle", 49, ImageIndex32x32::Shape_Right_Triangle},
                                     {"Right Arrow", 50, ImageIndex32x32::Shape_Right_Arrow},
                                     {"New Database", 38, ImageIndex32x32::Shape_Database},
                                     {"New Cloud", 39, ImageIndex32x32::Shape_Cloud},
                                     {"New Trigger", 40, ImageIndex32x32::Shape_Trigger},
                                     {"New Server", 41, ImageIndex32x32::Shape_Server},
                                     {"New Desktop", 42, ImageIndex32x32::Shape_Desktop},
                                     {"New Laptop", 43, ImageIndex32x32::Shape_Laptop},
                                     {"New Mobile", 44, ImageIndex32x32::Shape_Mobile},
                                     {"New User", 47, ImageIndex32x32::Shape_User},
                                     {"New Man", 45, ImageIndex32x32::Shape_User_Male},
                                     {"New Woman", 46, ImageIndex32x32::Shape_User_Female}};

// QColor turns invalid when a component lies outside 0 to 255, so each one is clamped: 300 becomes
// 255 and -5 becomes 0. The result is opaque, as no alpha is passed.
QColor ToQColor(const TVFColor& color)
{
  return QColor(std::clamp(color.R, 0, 255), std::clamp(color.G, 0, 255), std::clamp(color.B, 0, 255));
}

} // namespace

// --- Insertion modes and add tools -----------------------------------------------------------

QToolButton* TChartsDashboardDesignForm::ToggleOfMode(int32_t mode) const
{
  // Gives the tool button that shows a mode, or null for the select mode and for a number without
  // a tool, such as 51; callers test for null. All shapes share one button, so 34 and 50 both give
  // ToggleAddShapeButton.
  if (mode == ModeText)
    return ToggleAddLabelButton;
  if (mode == ModeImage)
    return ToggleAddImageButton;
  if (mode >= ModeFirstShape && mode <= ModeLastShape)
    return ToggleAddShapeButton;
  if (mode == ModeTileLayer)
    return ToggleAddTileLayerButton;
  return nullptr;
}

void TChartsDashboardDesignForm::SetDiagramMode(int32_t mode)
{
  // The library gets the new mode before the form's own state follows. FLastMode still holds the
  // old mode here and is overwritten only by DiagramModeStart, so the end call must stay ahead of
  // the start call.
  LibDV::dv_dashboardPageDiagramSetDiagramMode(
    CCDeverir->chartsWorkspaceFormObtainDiagram(FWorkspaceDesignFormHandle, FDashboardHandle), mode);
  // Ending the previous mode comes first: leaving the image mode asks for the images once.
  DiagramModeEnd(FLastMode, nullptr);
  DiagramModeStart(mode);
}

void TChartsDashboardDesignForm::DiagramModeStart(int32_t mode)
{
  // Recorded so that the next SetDiagramMode knows which mode it has to end.
  FLastMode = mode;
  if (mode == ModeSelect && FVFView)
    FVFView->unsetCursor();
  if (QToolButton* toggle = ToggleOfMode(mode))
    toggle->setChecked(true);
}

void TChartsDashboardDesignForm::DiagramModeEnd(int32_t mode, void*)
{
  if (QToolButton* toggle = ToggleOfMode(mode))
    toggle->setChecked(false);
  // The images are asked for when the mode is left, not when it is entered, whatever mode comes
  // next. AddImage relies on this.
  if (mode == ModeImage)
    AddImagesFromDialog();
}

void TChartsDashboardDesignForm::AddImagesFromDialog()
{
  // Without a file question set, or when it gives back no files, the list is empty and the diagram
  // stays as it is.
  const QStringList files = AskImageFiles ? AskImageFiles(this) : QStringList();
  if (files.isEmpty())
    return;
  const TDeverirHandle diagram =
    CCDeverir->chartsWorkspaceFormObtainDiagram(FWorkspaceDesignFormHandle, FDashboardHandle);
  // The library takes an array of C strings. The byte arrays in paths own the UTF-8 text that
  // texts only points into, so paths must stay alive and unchanged until the call below has
  // returned.
  std::vector<QByteArray> paths;
  std::vector<const char*> texts;
  for (const QString& file : files)
    paths.push_back(file.toUtf8());
  for (const QByteArray& path : paths)
    texts.push_back(path.constData());
  LibDV::dv_createImageIntoDiagram(FDVDashboardHandle, diagram, texts.data(), int64_t(texts.size()));
}

// The picker's tag is the mode itself: choosing "New Ellipse" calls SetDiagramMode(37), which also
// checks the shape button.
void TChartsDashboardDesignForm::SelectItemCallback(int tag) { SetDiagramMode(tag); }

void TChartsDashboardDesignForm::ToggleAddChart()
{
  // The chart tool opens and closes the chart list.
  if (ChartListVisible())
    HideChartList();
  else
    ShowChartList();
  // The button follows the list's real state instead of the click. ChartListVisible reads the
  // panel's own hidden flag, so an open list counts as open even while the form is out of sight.
  ToggleAddChartButton->setChecked(ChartListVisible());
  // The chart list is no insertion mode: opening or closing it ends whichever tool was active, so
  // its button is released too.
  SetDiagramMode(ModeSelect);
}

void TChartsDashboardDesignForm::ToggleAddLabel(bool down)
{
  // Releasing the button goes back to selecting. Hiding the chart list also unchecks the chart
  // tool, so the two are not left checked together.
  SetDiagramMode(down ? ModeText : ModeSelect);
  HideChartList();
}

void TChartsDashboardDesignForm::ToggleAddTileLayer(bool down)
{
  SetDiagramMode(down ? ModeTileLayer : ModeSelect);
  HideChartList();
}

void TChartsDashboardDesignForm::AddImage()
{
  // Enters the image mode only to leave it again. The first call records 33 in FLastMode; the
  // second ends mode 33, where DiagramModeEnd asks for the files and inserts them, and then
  // records 0. Dropping either call would leave the dialog out or the mode stuck on images.
  SetDiagramMode(ModeImage);
  HideChartList();
  SetDiagramMode(ModeSelect);
}

TSelectItemForm* TChartsDashboardDesignForm::ShowShapePicker()
{
  // Opening the picker is not a choice yet, so the button is released and the select mode set.
  // DiagramModeStart checks the button once a shape is picked.
  ToggleAddShapeButton->setChecked(false);
  HideChartList();
  SetDiagramMode(ModeSelect);
  auto* picker = new TSelectItemForm(this);
  picker->PrepareShow();
  picker->FSelectItemCallback = [this](int tag) { SelectItemCallback(tag); };
  // The pictures are drawn for the picker's item size on this screen, in the program's theme.
  const bool dark = DeverirOptions.DeverirTheme == themeDark;
  for (const TShapeItem& item : ShapeItems) {
    // Without the image collection an entry still gets its caption and tag, only with an empty
    // picture.
    if (item.Caption)
      picker->AddItem(Translate(QString::fromLatin1(item.Caption)), item.Tag,
                      ImageCollection32x32 ? ImageCollection32x32->DrawForScreen(item.Image, picker->ItemImageSize(),
                                                                                 devicePixelRatioF(), dark)
                                           : QImage());
    else
      picker->AddItemSeparator();
  }
  // The picker opens 4 pixels below the tool. With the tool's left edge at 500, a tool width of 40
  // and a picker width of 200, its left edge is 500 - 100 + 20 = 420, and both centres lie at 520.
  // The width is read after the entries are added.
  const QPoint below = ToggleAddShapeButton->mapToGlobal(QPoint(0, ToggleAddShapeButton->height() + 4));
  // Centred under the tool.
  picker->Popup(below - QPoint(int(std::nearbyint(picker->width() / 2.0)), 0) +
                QPoint(int(std::nearbyint(ToggleAddShapeButton->width() / 2.0)), 0));
  return picker;
}

// --- In-place text editing -------------------------------------------------------------------

TDeverirHandle TChartsDashboardDesignForm::DiagramOfEdit() const { return FMemoDiagram; }

void TChartsDashboardDesignForm::ShowEditorCallback(const TDVEditObjectPropertyInfo& info)
{
  // Kept for the whole edit: EditorTextChanged and EndTextEdit reach the diagram through
  // DiagramOfEdit, and EndTextEdit sets it back to 0.
  FMemoDiagram = CCDeverir->chartsWorkspaceFormObtainDiagram(FWorkspaceDesignFormHandle, FDashboardHandle);
  QFont font(info.fontName ? QString::fromUtf8(info.fontName) : QString());
  // The box's font size follows the zoom and is rounded down: 14 at 150 percent gives 21, 11 at 75
  // percent gives 8. The lower bound of 1 is needed because QFont does not accept a pixel size of
  // 0 or less.
  font.setPixelSize(std::max(1, int(std::floor(info.fontSize * ObtainZoomPercent() / 100))));
  font.setBold(info.fontIsBold != 0);
  font.setItalic(info.fontIsItalic != 0);
  FMemo->setFont(font);
  QPalette palette = FMemo->palette();
  palette.setColor(QPalette::Text, ToQColor(info.fontColor));
  palette.setColor(QPalette::Base, ToQColor(info.backgroundColor));
  FMemo->setPalette(palette);
  const Qt::Alignment alignment = info.textAlign == vfTextAlignCenter  ? Qt::AlignHCenter
                                  : info.textAlign == vfTextAlignRight ? Qt::AlignRight
                                                                       : Qt::AlignLeft;
  // LayoutEditor counts in this height, both now and after each change of the text, so it has to
  // be measured from the zoomed font before the first layout.
  FMemoLineHeight = QFontMetrics(font).height();
  {
    // The text is set without announcing a change.
    const QSignalBlocker blocker(FMemo);
    FMemo->setPlainText(info.text ? QString::fromUtf8(info.text) : QString());
    // Set as the document's default, the alignment holds for lines typed later as well as for the
    // text just loaded.
    QTextOption option = FMemo->document()->defaultTextOption();
    option.setAlignment(alignment);
    FMemo->document()->setDefaultTextOption(option);
  }
  // The box comes in the view's coordinates, while the editor is placed in those of plDiagram, so
  // the origin is mapped. Without a view it is taken as it stands.
  const QPoint origin = FVFView ? FVFView->mapTo(plDiagram, QPoint(info.rect.origin.x, info.rect.origin.y))
                                : QPoint(info.rect.origin.x, info.rect.origin.y);
  LayoutEditor(origin.x(), origin.y(), info.rect.size.width, info.rect.size.height);
  FMemo->raise();
  FMemo->show();
  if (info.shouldSelectFullText)
    FMemo->selectAll();
  FMemo->setFocus();
}

// The editor covers the box, grown to whole lines when the text needs more room.
void TChartsDashboardDesignForm::LayoutEditor(int left, int top, int width, int height)
{
  // A box of height 50 with 20-pixel lines keeps its height for two lines, as 40 fits. Three lines
  // need 60, which the rounding up to whole lines already gives. Four lines need 80: the rounding
  // gives 60, and the second test then raises it to 80. A line height of 0 leaves the height alone
  // and keeps the division from running.
  const int lines = std::max(1, FMemo->document()->lineCount());
  if (FMemoLineHeight > 0 && lines * FMemoLineHeight > height)
    height = FMemoLineHeight * ((height + FMemoLineHeight - 1) / FMemoLineHeight);
  if (FMemoLineHeight > 0 && lines * FMemoLineHeight > height)
    height = lines * FMemoLineHeight;
  // The height above counts text lines only; a document margin would take its room from them.
  FMemo->document()->setDocumentMargin(0);
  FMemo->setGeometry(left, top, std::max(1, width), std::max(1, height));
}

void TChartsDashboardDesignForm::EditorTextChanged()
{
  // A hidden editor has no edit running. This also keeps the method quiet while an edit is being
  // prepared, before show is called.
  if (!FMemo->isVisible())
    return;
  const QByteArray text = FMemo->toPlainText().toUtf8();
  TVFControlRect rect;
  int left = FMemo->x();
  int top = FMemo->y();
  int width = FMemo->width();
  int height = FMemo->height();
  // The library works out the box for the text as typed so far. If it gives a full rectangle, both
  // position and size are taken from it; otherwise the editor stays where it is and only the size
  // is asked for.
  if (LibDV::dv_dashboardPageDiagramEditObtainControlRect(DiagramOfEdit(), text.constData(), &rect)) {
    // The box is in the view's coordinates, as the editor was first placed from.
    const QPoint origin = FVFView ? FVFView->mapTo(plDiagram, QPoint(rect.origin.x, rect.origin.y))
                                  : QPoint(rect.origin.x, rect.origin.y);
    left = origin.x();
    top = origin.y();
    width = rect.size.width;
    height = rect.size.height;
  } else {
    int32_t w = 0;
    int32_t h = 0;
    LibDV::dv_dashboardPageDiagramEditObtainControlSize(DiagramOfEdit(), text.constData(), &w, &h);
    // A size that is not positive in both directions is ignored and the present one kept. The
    // layout still runs, so the editor can grow with its lines.
    if (w > 0 && h > 0) {
      width = w;
      height = h;
    }
  }
  LayoutEditor(left, top, width, height);
}

void TChartsDashboardDesignForm::EndShowEditor() { EndTextEdit(true); }

void TChartsDashboardDesignForm::EndTextEdit(bool commit)
{
  // Ends an edit once: a further call finds the editor hidden and returns, so the library is not
  // told twice. The commit path hands over the text and the other path drops it; in both, the
  // library is told and the handle cleared before the editor is hidden.
  if (!FMemo || !FMemo->isVisible())
    return;
  const TDeverirHandle diagram = DiagramOfEdit();
  if (commit)
    LibDV::dv_dashboardPageDiagramEndEditUpdateText(diagram, FMemo->toPlainText().toUtf8().constData());
  else
    LibDV::dv_dashboardPageDiagramCancelEdit(diagram);
  FMemoDiagram = 0;
  // Hiding moves the focus away; the edit has ended already.
  FMemo->hide();
  FocusDiagramView();
}

// --- Chart list ------------------------------------------------------------------------------

bool TChartsDashboardDesignForm::ChartListVisible() const { return plChartList && !plChartList->isHidden(); }

void TChartsDashboardDesignForm::ShowChartList()
{
  // A closed list is not kept up to date, so it is read anew each time it opens.
  RefreshChartList();
  plChartList->show();
}

void TChartsDashboardDesignForm::HideChartList()
{
  // Also unchecks the chart button, so a tool that closes the list need not do it. Both pointers
  // are tested, so the call does nothing for a part that does not exist.
  if (plChartList)
    plChartList->hide();
  if (ToggleAddChartButton)
    ToggleAddChartButton->setChecked(false);
}

void TChartsDashboardDesignForm::RefreshChartList() { FChartListPane->Refresh(); }

void TChartsDashboardDesignForm::ChartTickChanged(TDeverirHandle chart, bool used)
{
  // The library takes charts as a vector handle even for a single one. The vector belongs to this
  // method, which frees it right after the call. Adding needs the diagram as well; removing needs
  // only the dashboard.
  const TDeverirHandle vector = TCCDeverir::ptrVectorCreate();
  TCCDeverir::ptrVectorAppend(vector, chart);
  const bool changed =
    used
      ? LibDV::dv_addChartIntoDashboard(
          FDVDashboardHandle, CCDeverir->chartsWorkspaceFormObtainDiagram(FWorkspaceDesignFormHandle, FDashboardHandle),
          FDashboardHandle, vector) != 0
      : LibDV::dv_removeChartFromDashboard(FDVDashboardHandle, FDashboardHandle, vector) != 0;
  TCCDeverir::ptrVectorFree(vector);
  // The ticks show again what the dashboard holds, once the list is done with the click; the
  // list is not rebuilt under it.
  QueueWhileAlive([this] {
    // The list may have been closed before the queued call runs; ShowChartList refreshes it at the
    // next opening.
    if (ChartListVisible())
      RefreshChartList();
  });
  // The signal goes out only for a real change. The refresh above is queued in either case, so a
  // tick the library refused is corrected as well.
  if (changed)
    emit ControlChange(this);
}

void TChartsDashboardDesignForm::AddSelectedChartsToDashboard()
{
  const QList<TDeverirHandle> selected = FChartListFrame->SelectedCharts();
  if (selected.isEmpty())
    return;
  const TDeverirHandle vector = TCCDeverir::ptrVectorCreate();
  for (const TDeverirHandle chart : selected)
    TCCDeverir::ptrVectorAppend(vector, chart);
  const TDeverirHandle diagram =
    CCDeverir->chartsWorkspaceFormObtainDiagram(FWorkspaceDesignFormHandle, FDashboardHandle);
  const bool added = LibDV::dv_addChartIntoDashboard(FDVDashboardHandle, diagram, FDashboardHandle, vector) != 0;
  // Freed before the early return, so a refused add does not leak the vector.
  TCCDeverir::ptrVectorFree(vector);
  if (!added)
    return;
  RefreshChartList();
  emit ControlChange(this);
  FocusDiagramView();
}

// Returns true only when the library took the charts. An empty selection or a refusal gives false,
// with no refresh and no signal. The point is passed on unconverted, so the caller must already
// give it in the coordinates the library expects.
bool TChartsDashboardDesignForm::DropChartsOnDiagram(const QPoint& at)
{
  // The charts are the list's own entries: nothing from outside the form is taken as a handle.
  const QList<TDeverirHandle> selected = FChartListFrame->SelectedCharts();
  if (selected.isEmpty())
    return false;
  const TDeverirHandle vector = TCCDeverir::ptrVectorCreate();
  for (const TDeverirHandle chart : selected)
    TCCDeverir::ptrVectorAppend(vector, chart);
  const TDeverirHandle diagram =
    CCDeverir->chartsWorkspaceFormObtainDiagram(FWorkspaceDesignFormHandle, FDashboardHandle);
  TVFControlPoint point;
  point.x = at.x();
  point.y = at.y();
  const bool dropped =
    LibDV::dv_dropChartIntoDashboard(FDVDashboardHandle, diagram, &point, FDashboardHandle, vector) != 0;
  TCCDeverir::ptrVectorFree(vector);
  if (!dropped)
    return false;
  LibVF::vf_viewUpdateExternalDrag(FVFView->VFControlHandle(), &point, 1);
  RefreshChartList();
  emit ControlChange(this);
  FocusDiagramView();
  return true;
}

void TChartsDashboardDesignForm::EditSelectedChart()
{
  for (const TDeverirHandle chart : FChartListFrame->SelectedCharts())
    FHost->OpenObjectDesigner(TChartsDesignKind::Chart, chart);
}

QList<QAction*> TChartsDashboardDesignForm::ObtainViewActionClients()
{
  // The entries are made once and reused; their ticks and visibility are set anew at every call,
  // further down.
  if (FViewActions.isEmpty()) {
    const auto paneEntry = [this](const QString& caption, QAction* pane) {
      auto* entry = new QAction(caption, this);
      entry->setCheckable(true);
      // Connected to triggered, which setChecked does not emit: a user's click switches the pane,
      // while bringing the tick up to date below does not act on the pane again.
      connect(entry, &QAction::triggered, pane, &QAction::setChecked);
      return entry;
    };
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    // The keys are the form's own (keyPressEvent): shown in the menu, never a second shortcut.
    auto* refresh = new QAction(Translate(u"Refresh Data"_s), this);
    refresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(refresh, &QAction::triggered, this, [this] { RefreshData(); });
    // The entry presents from the page shown; the F5 it names is the form's key, which starts
    // from the first page (Shift+F5 from the page shown).
    auto* present = new QAction(Translate(u"Present"_s), this);
    present->setShortcut(QKeySequence(Qt::Key_F5));
    connect(present, &QAction::triggered, this, [this] { PresentFromCurrentPage(); });
    // F11 is the tab's own key (the dockable form's): the entry is kept hidden, the key does it.
    auto* focusSeparator = new QAction(this);
    focusSeparator->setSeparator(true);
    auto* focus = new QAction(Translate(u"Focus Mode"_s), this);
    focus->setShortcut(QKeySequence(Qt::Key_F11));
    focus->setCheckable(true);
    connect(focus, &QAction::triggered, this, [this] { FocusModeExecute(); });
    // With this context Qt fires a key only from a focused widget the action was added to, so the
    // key handling of the form keeps the key.
    for (QAction* keyed : {refresh, present, focus})
      keyed->setShortcutContext(Qt::WidgetShortcut);
    for (QAction* hidden : {focusSeparator, focus})
      hidden->setVisible(false);
    // The order counts: the lines below reach the entries by index, 0 and 1 for the panes, 3 for
    // the refresh and 6 for the focus mode. An entry inserted here shifts them.
    FViewActions = {paneEntry(Translate(u"Show Pages"_s), acShowLeftPanel),
                    paneEntry(Translate(u"Show Properties"_s), acShowRightPanel),
                    separator,
                    refresh,
                    present,
                    focusSeparator,
                    focus};
  }
  FViewActions[0]->setChecked(acShowLeftPanel->isChecked());
  FViewActions[1]->setChecked(acShowRightPanel->isChecked());
  FViewActions[3]->setVisible(FRefreshOffered);
  FViewActions[6]->setChecked(IsFocusMode());
  return FViewActions;
}

TFeatureTourType TChartsDashboardDesignForm::GetFeatureTourType() { return FeatureTourTypeBIDashboard; }

void TChartsDashboardDesignForm::ShowFeatureTour(bool, bool) {}

void TChartsDashboardDesignForm::ScaleForPPI(int NewPPI)
{
  // The base form scales first, then an open chart list is rebuilt at the new scale. A closed one
  // waits for ShowChartList, which refreshes it anyway.
  TDockableBaseForm::ScaleForPPI(NewPPI);
  if (FChartListPane && ChartListVisible())
    FChartListPane->Refresh();
}

void TChartsDashboardDesignForm::PostPendingChanges()
{
  if (FControlFrame)
    FControlFrame->postPendingChanges();
}

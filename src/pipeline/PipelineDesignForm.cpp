/*
 * Runs the window in which a MongoDB aggregation pipeline is designed: tool bar, menus and two
 * pages stand around a design frame, while the core library holds the pipeline and makes its
 * script. PrepareShowDataSource opens a form service, binds it to a node of a data source and
 * hands both handles to the frame; it has to come before saving, importing or exporting. Edits
 * arrive as the frame's ControlChange and set the can-close state, which decides whether closing
 * asks to save. Splitter sizes and pane ratios are kept under a settings key of that node.
 */
#include "pipeline/PipelineDesignForm.h"

#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/ManualHelp.h"
#include "icons/ImageCollections.h"
#include "core/Localization.h"
#include "platform/DeverirRegistry.h"
#include "engine/CCDeverir.h"
#include "engine/CMChartsTypes.h"
#include "forms/InputBox.h"
#include "forms/WDialogs.h"
#include "model/CMAggregationPipeline.h"
#include "pipeline/PipelineDesignFrame.h"
#include "pipeline/PipelineStagePanes.h"

#include "CodepageStream.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Each entry names its patterns once: the dialog shows the parenthesised list as it stands.
QString ScriptFileFilter() { return Translate(u"JavaScript file"_s) + u" (*.js);;"_s + Translate(u"All files"_s) + u" (*)"_s; }

// A script file's text: a UTF-16 file (by its mark, in either byte order) is read re-encoded into
// UTF-8 a chunk at a time; any other is read as UTF-8, a UTF-8 mark dropped.
QString ScriptText(QIODevice& file)
{
  if (const TStreamEncoding mark = DetectStreamBom(file); mark == seUnicode || mark == seUnicodeBigEndian) {
    TCPStream stream(&file, CP_UTF8, CP_UTF8);
    return QString::fromUtf8(stream.readAll());
  }
  const QByteArray bytes = file.readAll();
  // encodingForData gives a value only if it recognises a mark; without one the bytes count as
  // UTF-8.
  QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
  return decoder.decode(bytes);
}

// A name as one level of a settings key: its separators and the escape sign are escaped.
QString SettingsLevel(QString name)
{
  // The percent sign goes first: done later, it would escape the signs the other two steps put in.
  // "a/b%" becomes "a/b%25" and then "a%2Fb%25".
  return name.replace(u'%', u"%25"_s).replace(u'\\', u"%5C"_s).replace(u'/', u"%2F"_s);
}

// A ratio kept as thousandths, halves to the even neighbour.
uint32_t Thousandths(double ratio) { return uint32_t(std::max(0, RoundHalfEven(ratio * 1000))); }

} // namespace

// Empty if a part is missing, which LoadLayout and SaveLayout take as no key and so do nothing.
// The two names are escaped because a separator in them would open a further level of the key; the
// hash is used as it is.
QString PipelineLayoutKey(const QString& workspaceHash, const QString& dataSource, const QString& node)
{
  if (workspaceHash.isEmpty() || dataSource.isEmpty() || node.isEmpty())
    return {};
  return ProductKey + u"\\AggregationPipeline\\"_s + workspaceHash + u'\\' + SettingsLevel(dataSource) + u'\\' +
         SettingsLevel(node);
}

// The order matters: CreateCommands comes before the bar and menus that show its actions,
// CreateZoomActions before CreateMainMenu, which finds them by name, and both pages are added
// before currentChanged is connected, so adding them does not run PageChanged early. The closing
// PageChanged sets the first state of the actions and needs the frame, the script box and the
// actions to exist.
TAggregationPipelineMONGODBForm::TAggregationPipelineMONGODBForm(QWidget* owner,
                                                                 const TQueryTextEditorFactory& editorFactory)
  : TWindowBaseForm(owner)
{
  setObjectName(u"AggregationPipelineMONGODBForm"_s);
  SetFormType(FormTypeAggregationPipelineForm_MONGODB);
  SetFormTypeName(Translate(u"Aggregation Pipeline"_s));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FToolBar = new QToolBar(this);
  FToolBar->setObjectName(u"ToolBar"_s);
  CreateCommands();
  // The tool bar's items in their order; Import Aggregation Pipeline shows only for a host that
  // takes it, and Export with its separator only beside a result, which this window never shows.
  FToolBar->addActions({FSave, FImportQuery, FExportQuery, FImportAggregationPipeline});
  FToolBar->addSeparator();
  // Preview All is a drop-down button: its list also holds Preview All with Reload.
  auto* previewMenu = new QMenu(this);
  previewMenu->setObjectName(u"PopupPreviewAll"_s);
  previewMenu->addActions({FPreviewAll, FPreviewAllWithRefresh});
  auto* previewButton = new QToolButton(FToolBar);
  previewButton->setObjectName(u"tbPreviewAll"_s);
  previewButton->setDefaultAction(FPreviewAll);
  previewButton->setMenu(previewMenu);
  previewButton->setPopupMode(QToolButton::MenuButtonPopup);
  FToolBar->addWidget(previewButton);
  FToolBar->addActions({FRun, FExplain, FStop});
  FExportOneResultSeparator = FToolBar->addSeparator();
  FToolBar->addAction(FExportOneResult);
  FExportOneResultSeparator->setVisible(false);
  FExportOneResult->setVisible(false);
  layout->addWidget(FToolBar);
  // Keyed too: a host that embeds the window hides its Help menu.
  FOfficialDoc = new QAction(Translate(u"Online Documentation"_s), this);
  FOfficialDoc->setObjectName(u"acOfficialDoc"_s);
  FOfficialDoc->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
  FOfficialDoc->setShortcutContext(Qt::WindowShortcut);
  // The suffix for MongoDB is the plain kind, so the key is
  // AGGREGATIONPIPELINEDESIGN_GENERAL_MONGODB; if the table lacks it, FindOfficialDocURL turns to
  // DEFAULT_MONGODB.
  connect(FOfficialDoc, &QAction::triggered, this, [] {
    // Only an https address is handed to the desktop.
    const QUrl url(
      FindOfficialDocURL(u"AGGREGATIONPIPELINEDESIGN_GENERAL_"_s + ObtainOfficialDocKeySuffix(ccMONGODB, 0, 0, 0), 0),
      QUrl::StrictMode);
    // An empty address makes an invalid QUrl, so nothing opens when no page is found.
    if (url.isValid() && url.scheme() == u"https"_s)
      QDesktopServices::openUrl(url);
  });
  addAction(FOfficialDoc);
  // Keyed too: a host that embeds the window hides its menu bar.
  FFind = new QAction(Translate(u"Find"_s), this);
  FFind->setObjectName(u"acFind"_s);
  FFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  FFindNext = new QAction(Translate(u"Find Next"_s), this);
  FFindNext->setObjectName(u"acFindNext"_s);
  FFindNext->setShortcut(QKeySequence(Qt::Key_F3));
  FReplace = new QAction(Translate(u"Replace"_s), this);
  FReplace->setObjectName(u"acReplace"_s);
  for (QAction* action : {FFind, FFindNext, FReplace}) {
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
  }
  FPages = new QTabWidget(this);
  FPages->setObjectName(u"PageControl1"_s);
  FFrame = new TAggregationPipelineDesignFrame(FormID(), FPages, editorFactory);
  FPages->addTab(FFrame, Translate(u"Pipeline"_s));
  FScriptPreviewMemo = new QPlainTextEdit(FPages);
  FScriptPreviewMemo->setObjectName(u"FScriptPreviewMemo"_s);
  FScriptPreviewMemo->setReadOnly(true);
  FPages->addTab(FScriptPreviewMemo, Translate(u"Script Preview"_s));
  layout->addWidget(FPages, 1);
  connect(FPages, &QTabWidget::currentChanged, this, &TAggregationPipelineMONGODBForm::PageChanged);
  CreateZoomActions();
  // The three handlers ask StageScriptShown again, since the enabled state is only as fresh as the
  // last UpdateFindActions.
  connect(FFind, &QAction::triggered, this, [this] {
    if (StageScriptShown())
      FFrame->ScriptEditor()->ShowFind();
  });
  connect(FFindNext, &QAction::triggered, this, [this] {
    if (StageScriptShown())
      FFrame->ScriptEditor()->FindNext();
  });
  connect(FReplace, &QAction::triggered, this, [this] {
    if (StageScriptShown())
      FFrame->ScriptEditor()->ShowReplace();
  });
  // The script shows or goes with the lower area's page and the stage editor's choice.
  connect(FFrame->LowerArea(), &QStackedWidget::currentChanged, this, &TAggregationPipelineMONGODBForm::UpdateFindActions);
  if (auto* editors = qobject_cast<QStackedWidget*>(FFrame->ScriptEditor()->parentWidget()))
    connect(editors, &QStackedWidget::currentChanged, this, &TAggregationPipelineMONGODBForm::UpdateFindActions);
  // An edit undone back to the saved pipeline leaves nothing to save.
  connect(FFrame, &TAggregationPipelineDesignFrame::ControlChange, this, [this] {
    SetCanClose(FFrame->IsAtSavedState());
    RefreshCaption();
    emit ControlChange();
  });
  connect(FFrame, &TAggregationPipelineDesignFrame::PreviewStarted, this, &TAggregationPipelineMONGODBForm::UpdateActions);
  connect(FFrame, &TAggregationPipelineDesignFrame::PreviewFinished, this, &TAggregationPipelineMONGODBForm::UpdateActions);
  connect(FFrame, &TAggregationPipelineDesignFrame::ShowEditorClick, this,
          &TAggregationPipelineMONGODBForm::PipelineFrameShowEditorClick);
  FCodeSnippet = new QAction(Translate(u"Code Snippet"_s), this);
  FCodeSnippet->setObjectName(u"acCodeSnippet"_s);
  FCodeSnippet->setCheckable(true);
  FCodeSnippet->setChecked(DeverirOptions.ShowSnippet);
  connect(FCodeSnippet, &QAction::triggered, this, &TAggregationPipelineMONGODBForm::CodeSnippetExecute);
  CreateMainMenu(layout);
  PageChanged();
}

// Only an action given a key here is added to the window, which makes its key work there without a
// menu or bar entry. Without a key the caller may set one later, as CreateCommands does for FSave.
QAction* TAggregationPipelineMONGODBForm::NewCommand(const QString& name, const QString& caption,
                                                     const QKeySequence& shortcut)
{
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  action->setToolTip(caption);
  // Keyed where the window is, whether on its own or inside a host's window.
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  if (!shortcut.isEmpty()) {
    action->setShortcut(shortcut);
    addAction(action);
  }
  return action;
}

void TAggregationPipelineMONGODBForm::CreateCommands()
{
  FNew = NewCommand(u"acNew"_s, Translate(u"New"_s), QKeySequence(Qt::CTRL | Qt::Key_N));
  // Ctrl+S and Ctrl+Shift+S reach the window before any control (event), also where a host hides
  // these entries; the menu shows the keys.
  FSave = NewCommand(u"acSave"_s, Translate(u"Save"_s));
  FSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(FSave, &QAction::triggered, this, [this] { SaveObject(false); });
  FSaveAs = NewCommand(u"acSaveAs"_s, Translate(u"Save As"_s) + u"..."_s);
  FSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  connect(FSaveAs, &QAction::triggered, this, [this] { SaveObject(true); });
  FExportAggrPipeline = NewCommand(u"acExportAggrPipeline"_s, Translate(u"Export Result"_s));
  FCopy = NewCommand(u"acCopy"_s, Translate(u"Copy"_s));
  connect(FCopy, &QAction::triggered, this, [this] { EditFocusedControl("copy"); });
  FPaste = NewCommand(u"acPaste"_s, Translate(u"Paste"_s));
  connect(FPaste, &QAction::triggered, this, [this] { EditFocusedControl("paste"); });
  FPreviewAll = NewCommand(u"acPreviewAll"_s, Translate(u"Preview All"_s));
  connect(FPreviewAll, &QAction::triggered, this, [this] { FFrame->PreviewExecute(); });
  FPreviewAllWithRefresh = NewCommand(u"acPreviewAllWithRefresh"_s, Translate(u"Preview All with Reload"_s));
  connect(FPreviewAllWithRefresh, &QAction::triggered, this, [this] { FFrame->PreviewExecute({}, true); });
  // Run and Explain stand for commands of a server this window does not talk to: the busy cursor
  // is all they show.
  FRun = NewCommand(u"acRun"_s, Translate(u"Run"_s), QKeySequence(Qt::CTRL | Qt::Key_R));
  FExplain = NewCommand(u"acExplain"_s, Translate(u"Explain"_s));
  for (QAction* action : {FRun, FExplain})
    connect(action, &QAction::triggered, this, [] {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      QGuiApplication::restoreOverrideCursor();
    });
  FStop = NewCommand(u"acStop"_s, Translate(u"Stop"_s), QKeySequence(Qt::CTRL | Qt::Key_T));
  // A preview disables the controls the keyboard was in: Stop's key acts wherever the focus went.
  FStop->setShortcutContext(Qt::WindowShortcut);
  connect(FStop, &QAction::triggered, this, [this] { FFrame->StopPreview(); });
  FImportQuery = NewCommand(u"acImportQuery"_s, Translate(u"Import Query"_s));
  connect(FImportQuery, &QAction::triggered, this, &TAggregationPipelineMONGODBForm::ImportQuery);
  FExportQuery = NewCommand(u"acExportQuery"_s, Translate(u"Export Query"_s));
  connect(FExportQuery, &QAction::triggered, this, &TAggregationPipelineMONGODBForm::ExportQuery);
  FImportAggregationPipeline =
    NewCommand(u"acImportAggregationPipeline"_s, Translate(u"Import Aggregation Pipeline"_s));
  connect(FImportAggregationPipeline, &QAction::triggered, this, [this] {
    if (FImportAggregationPipelineCallback)
      FImportAggregationPipelineCallback();
  });
  FExportOneResult = NewCommand(u"acExportOneResult"_s, Translate(u"Export"_s));
  FHelp =
    NewCommand(u"acHelp"_s, Translate(u"Deverir Dravent"_s) + u' ' + Translate(u"Help"_s), QKeySequence(Qt::Key_F1));
  connect(FHelp, &QAction::triggered, this, [this] { ShowHelp(HelpKeyword()); });
}

// UpdateActions shows the import entry for a callback and hides it again for an empty one.
void TAggregationPipelineMONGODBForm::SetImportAggregationPipelineCallback(std::function<void()> callback)
{
  FImportAggregationPipelineCallback = std::move(callback);
  UpdateActions();
}

// The slot is called by name, so a text control of whatever class answers without a cast; a
// control without such a slot is left as it is. Focus in another window does not count, as
// isAncestorOf is false for it.
void TAggregationPipelineMONGODBForm::EditFocusedControl(const char* command)
{
  // The control that has the keyboard in this window: a text box copies or pastes its text.
  if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
    QMetaObject::invokeMethod(focused, command);
}

bool TAggregationPipelineMONGODBForm::event(QEvent* event)
{
  // Taken before any control's shortcut: the key press then comes up to keyPressEvent.
  if (event->type() == QEvent::ShortcutOverride && SaveKeyCommand(static_cast<QKeyEvent*>(event))) {
    // Accepting makes Qt deliver the same press as an ordinary key press instead of firing a
    // shortcut; the saving itself is left to keyPressEvent, so it happens once.
    event->accept();
    return true;
  }
  return TWindowBaseForm::event(event);
}

void TAggregationPipelineMONGODBForm::keyPressEvent(QKeyEvent* event)
{
  // A host may hide the entries, which disables them: the keys save while no preview runs.
  if (QAction* command = SaveKeyCommand(event)) {
    // During a preview the press is still accepted, so it is swallowed rather than passed to the
    // base class.
    if (!FFrame->IsProcessing())
      SaveObject(command == FSaveAs);
    event->accept();
    return;
  }
  TWindowBaseForm::keyPressEvent(event);
}

// Masks off other modifiers such as the keypad's. Alt stays in the mask so that Ctrl+Alt+S equals
// neither combination and gives null, as does S alone.
QAction* TAggregationPipelineMONGODBForm::SaveKeyCommand(const QKeyEvent* event) const
{
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (event->key() != Qt::Key_S)
    return nullptr;
  return mods == Qt::ControlModifier ? FSave : mods == (Qt::ControlModifier | Qt::ShiftModifier) ? FSaveAs : nullptr;
}

// A host takes over both forms of saving, and this window then does nothing more itself. On its
// own, the window writes back to its node, or asks for a name and adds a new node.
void TAggregationPipelineMONGODBForm::SaveObject(bool saveAs)
{
  if (FHost) {
    FHost->SaveObject(saveAs);
    return;
  }
  if (saveAs) {
    SaveAsNode();
    return;
  }
  QString error;
  if (!SaveToDataSource(error))
    WShowError(error);
}

// Starts from a free name of the core library and asks until a name is accepted or the box is
// dismissed. The name is trimmed before the check, so the caller gets it as checked, and a refused
// name is offered again for the next try. Use name only when the result is true.
bool TAggregationPipelineMONGODBForm::AskSaveAsName(QString& name) const
{
  name = CCDeverir->chartsWorkspaceFormObtainAvailableJoinTreeNodeDisplayName(
    FChartsFormService, FDataSource, ChartsDataSourceJoinTreeNodeTypeAggregationPipeline);
  for (;;) {
    if (WInputSaveName(Translate(u"Save As"_s), Translate(u"Aggregation Pipeline Name"_s) + u':', name) != mrOk)
      return false;
    name = name.trimmed();
    if (CCDeverir->chartsWorkspaceFormIsJoinTreeNodeNameAvailable(FChartsFormService, FDataSource, name))
      return true;
    WShowError(Translate(u"The aggregation pipeline name is either invalid or already exists."_s));
  }
}

// A dismissed name box or a refused node leaves the unsaved state and the layout key as they were.
void TAggregationPipelineMONGODBForm::SaveAsNode()
{
  QString name;
  if (!AskSaveAsName(name))
    return;
  // A refusal is named in the core library's error box.
  if (!CCDeverir->chartsWorkspaceFormAddJoinTreeAggregationPipelineNode(FChartsFormService, FDataSource, FCSFormHandle,
                                                                        FPipelineFileHandle, name))
    return;
  SavedAsNode(name);
}

// Nothing is moved between keys: the old node's layout values stay, and SaveLayout writes the
// current ones under the new key when the window closes. MarkSaved follows because adding the node
// has stored the pipeline.
void TAggregationPipelineMONGODBForm::SavedAsNode(const QString& name)
{
  // The window now edits the node of that name: its layout values go under its own key.
  FRegKey =
    PipelineLayoutKey(CCDeverir->chartsWorkspaceFormObtainChartsWorkspaceHashedPath(FChartsFormService),
                      CCDeverir->chartsWorkspaceFormObtainDataSourceName(FChartsFormService, FDataSource), name);
  MarkSaved();
}

void TAggregationPipelineMONGODBForm::CreateMainMenu(QVBoxLayout* layout)
{
  auto* bar = new QMenuBar(this);
  bar->setObjectName(u"ActionMainMenuBar"_s);
  layout->setMenuBar(bar);
  SetMainMenuBar(bar);
  // Searches direct children only and gives null for an unknown name, so the zoom actions have to
  // carry exactly these names and already exist.
  const auto find = [this](const char16_t* name) { return findChild<QAction*>(QString::fromUtf16(name), Qt::FindDirectChildrenOnly); };
  QMenu* file = bar->addMenu(Translate(u"&File"_s));
  file->addActions({FNew, FSave, FSaveAs});
  file->addSeparator();
  file->addAction(FExportAggrPipeline);
  file->addSeparator();
  file->addAction(Translate(u"Close"_s), this, &QWidget::close)->setObjectName(u"acClose"_s);
  QMenu* edit = bar->addMenu(Translate(u"&Edit"_s));
  edit->addActions({FCopy, FPaste});
  edit->addSeparator();
  edit->addActions({FFind, FFindNext, FReplace});
  QMenu* view = bar->addMenu(Translate(u"&View"_s));
  view->addAction(FCodeSnippet);
  view->addSeparator();
  QMenu* zoom = view->addMenu(Translate(u"Zoom"_s));
  zoom->addActions({find(u"acZoomIn"), find(u"acZoomOut"), find(u"acZoomReset")});
  QMenu* pipeline = bar->addMenu(Translate(u"&Pipeline"_s));
  pipeline->addAction(FPreviewAll);
  pipeline->addSeparator();
  pipeline->addActions({FRun, FExplain, FStop});
  QMenu* window = bar->addMenu(Translate(u"&Window"_s));
  window->setObjectName(u"miWindow"_s);
  // The window's own: the menu deletes the entries it owns as it is listed anew.
  auto* nextWindow = new QAction(Translate(u"Next Window"_s), this);
  nextWindow->setObjectName(u"acNextWindow"_s);
  connect(nextWindow, &QAction::triggered, this, &TWindowBaseForm::NextWindow);
  window->addAction(nextWindow);
  // The open windows are listed anew each time the menu opens.
  connect(window, &QMenu::aboutToShow, this, [this, window, nextWindow] { DrawWindowMenu(window, nextWindow); });
  QMenu* help = bar->addMenu(Translate(u"&Help"_s));
  help->addActions({FHelp, FOfficialDoc});
  // Export Result acts on the pipeline the window edits.
  connect(file, &QMenu::aboutToShow, this, [this] { FExportAggrPipeline->setEnabled(FPipelineFileHandle != 0); });
}

// A checkable action is flipped before triggered is emitted, so isChecked is already the new
// choice. The option is set first because ApplyShowSnippet reads it; if the key cannot be opened,
// the choice holds in memory alone.
void TAggregationPipelineMONGODBForm::CodeSnippetExecute()
{
  DeverirOptions.ShowSnippet = FCodeSnippet->isChecked();
  ApplyShowSnippet();
  TDeverirRegistry registry;
  if (registry.OpenKey(ProductKey, true)) {
    registry.WriteDword(u"ShowSnippet"_s, DeverirOptions.ShowSnippet ? 1 : 0);
    registry.CloseKey();
  }
}

void TAggregationPipelineMONGODBForm::ApplyShowSnippet()
{
  const bool show = DeverirOptions.ShowSnippet;
  // setChecked does not emit triggered, so this cannot run CodeSnippetExecute again.
  FCodeSnippet->setChecked(show);
  // An editor without snippets, or whose snippets a host shows, has no pane to show here.
  FFrame->SetSnippetPanelVisible(show && FFrame->SnippetManagerFrame() && !FSnippetPaneReleased);
}

void TAggregationPipelineMONGODBForm::HidePanelSnippet() { FFrame->SetSnippetPanelVisible(false); }

// The flag is set before the pane is hidden and outlasts this call: ApplyShowSnippet then keeps
// the panel hidden whatever the option says.
void TAggregationPipelineMONGODBForm::ReleaseSnippetPane()
{
  FSnippetPaneReleased = true;
  HidePanelSnippet();
}

// Only a pane that still sits in the frame's own panel is shown or hidden here; one that a host
// has taken into its window has another parent.
void TAggregationPipelineMONGODBForm::PipelineFrameShowEditorClick()
{
  if (QWidget* pane = FFrame->SnippetManagerFrame(); pane && pane->parentWidget() == FFrame->SnippetPanel())
    ApplyShowSnippet();
}

void TAggregationPipelineMONGODBForm::ApplyTheme()
{
  TWindowBaseForm::ApplyTheme();
  UpdateToolBarImages();
}

void TAggregationPipelineMONGODBForm::changeEvent(QEvent* event)
{
  TWindowBaseForm::changeEvent(event);
  if (event->type() == QEvent::PaletteChange)
    UpdateToolBarImages();
}

void TAggregationPipelineMONGODBForm::UpdateToolBarImages()
{
  const Qt::ToolButtonStyle style =
    DeverirOptions.ShowToolbarCaption ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
  FToolBar->setToolButtonStyle(style);
  // Preview All's drop-down button stands in the bar as a widget of its own.
  if (auto* preview = FToolBar->findChild<QToolButton*>(u"tbPreviewAll"_s))
    preview->setToolButtonStyle(style);
  if (!ImageCollection16x16)
    return;
  const bool dark = IsDarkTheme();
  // Setting an icon on an action also changes the buttons and menu entries that show it, so
  // FPreviewAll covers the drop-down button as well.
  for (const auto& [action, image] :
       {std::pair{FSave, ImageIndex16x16::TB_Save}, std::pair{FImportQuery, ImageIndex16x16::TB_Query_Import},
        std::pair{FExportQuery, ImageIndex16x16::TB_Query_Export},
        std::pair{FImportAggregationPipeline, ImageIndex16x16::TB_Aggregation_Pipeline_Import},
        std::pair{FPreviewAll, ImageIndex16x16::TB_Preview_All}, std::pair{FRun, ImageIndex16x16::TB_Execute},
        std::pair{FExplain, ImageIndex16x16::TB_Explain}, std::pair{FStop, ImageIndex16x16::TB_Stop},
        std::pair{FExportAggrPipeline, ImageIndex16x16::TB_Export},
        std::pair{FExportOneResult, ImageIndex16x16::TB_Export}})
    action->setIcon(ImageCollection16x16->Icon(image, dark));
}

// May be called again: the form service is made once and then reused. On failure error is the core
// library's to fill, and the data source and pipeline handles keep their earlier values, since
// they are stored only after the core library has prepared the node.
bool TAggregationPipelineMONGODBForm::PrepareShowDataSource(TDeverirHandle chartsFormService, TDeverirHandle dataSource,
                                                            const QString& node, QString& error)
{
  if (!FCSFormHandle) {
    CreateFormService(0);
    // The hook has to run between creating and opening: it gets a handle that exists but is not
    // yet open.
    if (FProcBeforeOpenFormService)
      FProcBeforeOpenFormService(FCSFormHandle);
    CCDeverir->openFormService(FCSFormHandle);
  }
  if (!CCDeverir->aggregationPipelineFormPrepareDataSource(FCSFormHandle, chartsFormService, dataSource, node, error))
    return false;
  FChartsFormService = chartsFormService;
  FDataSource = dataSource;
  TCMAggregationPipelineDesignForm_MONGODB form;
  form.setCCHandle(CCDeverir->obtainFormServiceCMFormRef(FCSFormHandle));
  form.beginReadAccess();
  FPipelineFileHandle = form.GetPipeline();
  form.endAccess();
  FFrame->PrepareShow(FCSFormHandle, FPipelineFileHandle);
  DeverirThreadCenter->StartThread(FFrame->ObtainMiscProc(FCSFormHandle));
  // Snippets are those of the project the workspace works under.
  FFrame->SetSnippetProject(CCDeverir->chartsWorkspaceFormObtainWorkspaceOwner(chartsFormService));
  // The layout values of this node of this data source of this workspace file (a copy of a data
  // source has a name, and so a key, of its own).
  FRegKey = PipelineLayoutKey(CCDeverir->chartsWorkspaceFormObtainChartsWorkspaceHashedPath(chartsFormService),
                              CCDeverir->chartsWorkspaceFormObtainDataSourceName(chartsFormService, dataSource), node);
  LoadLayout();
  SetCanClose(true);
  RefreshCaption();
  return true;
}

// Does nothing before PrepareShowDataSource has made the form service. Otherwise the background
// work of the opening runs again and the preview on show is repeated.
void TAggregationPipelineMONGODBForm::RereadSource()
{
  if (!FCSFormHandle)
    return;
  DeverirThreadCenter->StartThread(FFrame->ObtainMiscProc(FCSFormHandle));
  FFrame->RerunShownPreview();
}

bool TAggregationPipelineMONGODBForm::SaveToDataSource(QString& error)
{
  if (!CCDeverir->aggregationPipelineFormSaveDataSource(FCSFormHandle, error))
    return false;
  MarkSaved();
  return true;
}

// KeepSavedState makes the present pipeline the one IsAtSavedState compares with, so that undoing
// a later edit back to this point clears the unsaved state again.
void TAggregationPipelineMONGODBForm::MarkSaved()
{
  FFrame->KeepSavedState();
  SetCanClose(true);
  RefreshCaption();
}

void TAggregationPipelineMONGODBForm::PageChanged()
{
  // The script is the core library's, refilled whenever its page is shown.
  const bool script = FPages->currentWidget() == FScriptPreviewMemo;
  // The constructor calls this while no form service exists; the script is asked for only once
  // there is one.
  if (script && FCSFormHandle)
    FScriptPreviewMemo->setPlainText(CCDeverir->aggregationPipelineFormObtainMQL(FCSFormHandle));
  UpdateActions();
}

void TAggregationPipelineMONGODBForm::CreateZoomActions()
{
  struct TZoom {
    const char* Name;
    const char* Caption;
    // Steps to zoom: 1 in, -1 out, and 0 for back to the starting size.
    int Step;
  };
  static constexpr TZoom zooms[] = {
    {"acZoomIn", "Zoom In", 1}, {"acZoomOut", "Zoom Out", -1}, {"acZoomReset", "Reset", 0}};
  for (const TZoom& zoom : zooms) {
    auto* action = new QAction(Translate(QString::fromLatin1(zoom.Caption)), this);
    action->setObjectName(QString::fromLatin1(zoom.Name));
    connect(action, &QAction::triggered, this, [this, step = zoom.Step] { ZoomScriptPreview(step); });
  }
}

void TAggregationPipelineMONGODBForm::ZoomScriptPreview(int step)
{
  if (FPages->currentWidget() != FScriptPreviewMemo)
    return;
  // FScriptPreviewZoom sums the steps made so far, so a reset undoes just that sum: at 3, step 0
  // gives a change of -3, zoomOut(3) and a new sum of 0. With nothing to undo the change is 0 and
  // neither call is made.
  const int change = step == 0 ? -FScriptPreviewZoom : step;
  if (change > 0)
    FScriptPreviewMemo->zoomIn(change);
  else if (change < 0)
    FScriptPreviewMemo->zoomOut(-change);
  FScriptPreviewZoom += change;
}

// True while the Pipeline page is on top, a stage is selected and its editor is the script editor.
// isVisibleTo asks about the frame rather than the screen, so the answer holds before the window
// itself is shown.
bool TAggregationPipelineMONGODBForm::StageScriptShown() const
{
  return FPages->currentWidget() == FFrame && FFrame->CurrentSelection() >= 0 &&
         FFrame->StageEditor() == FFrame->ScriptEditor() && FFrame->ScriptEditor()->isVisibleTo(FFrame);
}

void TAggregationPipelineMONGODBForm::UpdateFindActions()
{
  const bool script = StageScriptShown();
  for (QAction* action : {FFind, FFindNext, FReplace})
    action->setEnabled(script);
}

// With no key or none stored yet, the panes keep their present sizes; so does a pane whose value
// is missing. A splitter is touched only if it has exactly two panes, as two sizes are given.
void TAggregationPipelineMONGODBForm::LoadLayout()
{
  TDeverirRegistry registry;
  if (FRegKey.isEmpty() || !registry.OpenKeyReadOnly(FRegKey))
    return;
  const auto read = [&registry](const QString& name) { return registry.ReadDword(name); };
  if (auto* main = FFrame->findChild<QSplitter*>(u"SplitterMain"_s))
    if (const auto height = read(u"DiagramHeightMilliPt"_s); height && main->count() == 2) {
      const int pixels = MilliPtToPixel(int(*height));
      // The whole is at least one pixel more than the stored part, so the other pane never gets
      // zero or less. A stored 300 in a splitter now 200 high gives 301, thus sizes 300 and 1,
      // which QSplitter then fits to its real size.
      const int whole = std::max(main->height(), pixels + 1);
      main->setSizes({pixels, whole - pixels});
    }
  if (auto* source = FFrame->findChild<QSplitter*>(u"plSourceMainPanel"_s))
    if (const auto width = read(u"SourcePreviewWidthMilliPt"_s); width && source->count() == 2) {
      const int pixels = MilliPtToPixel(int(*width));
      const int whole = std::max(source->width(), pixels + 1);
      // The preview is the second pane, so its width comes last, where SaveLayout reads it with
      // at(1).
      source->setSizes({whole - pixels, pixels});
    }
  TPipelineStagePanes* panes = FFrame->StagePanes();
  const std::array<std::pair<QString, double*>, 5> ratios{{
    {u"PanelStageInputRatioABC"_s, &panes->PanelStageInputRatioABC},
    {u"PanelStageOutputRatioABC"_s, &panes->PanelStageOutputRatioABC},
    {u"PanelStageInputRatioAB"_s, &panes->PanelStageInputRatioAB},
    {u"PanelStageOutputRatioBC"_s, &panes->PanelStageOutputRatioBC},
    {u"PanelStageOutputRatioAC"_s, &panes->PanelStageOutputRatioAC},
  }};
  // Stored as thousandths: 333 becomes 0.333. A missing value or one above 1000, a ratio over 1,
  // leaves the field alone.
  for (const auto& [name, ratio] : ratios)
    if (const auto value = read(name); value && *value <= 1000)
      *ratio = *value / 1000.0;
  panes->ApplyRatios();
}

// Writes under FRegKey, made if absent; without a key nothing is stored. closeEvent calls this
// once the close is agreed, so a refused close stores nothing.
void TAggregationPipelineMONGODBForm::SaveLayout()
{
  TDeverirRegistry registry;
  if (FRegKey.isEmpty() || !registry.OpenKey(FRegKey, true))
    return;
  // A negative size is raised to 0, because the cast to unsigned would turn it into a huge number.
  if (auto* main = FFrame->findChild<QSplitter*>(u"SplitterMain"_s); main && main->count() == 2)
    registry.WriteDword(u"DiagramHeightMilliPt"_s, uint32_t(std::max(0, PixelToMilliPt(main->sizes().at(0)))));
  if (auto* source = FFrame->findChild<QSplitter*>(u"plSourceMainPanel"_s); source && source->count() == 2)
    registry.WriteDword(u"SourcePreviewWidthMilliPt"_s, uint32_t(std::max(0, PixelToMilliPt(source->sizes().at(1)))));
  const TPipelineStagePanes* panes = FFrame->StagePanes();
  // Thousandths rounds halves to even: 0.0625 is 62.5 thousandths and is stored as 62.
  registry.WriteDword(u"PanelStageInputRatioABC"_s, Thousandths(panes->PanelStageInputRatioABC));
  registry.WriteDword(u"PanelStageOutputRatioABC"_s, Thousandths(panes->PanelStageOutputRatioABC));
  registry.WriteDword(u"PanelStageInputRatioAB"_s, Thousandths(panes->PanelStageInputRatioAB));
  registry.WriteDword(u"PanelStageOutputRatioBC"_s, Thousandths(panes->PanelStageOutputRatioBC));
  registry.WriteDword(u"PanelStageOutputRatioAC"_s, Thousandths(panes->PanelStageOutputRatioAC));
  registry.CloseKey();
}

void TAggregationPipelineMONGODBForm::closeEvent(QCloseEvent* event)
{
  if (!AskSaveBeforeClose()) {
    event->ignore();
    return;
  }
  SaveLayout();
  TWindowBaseForm::closeEvent(event);
}

// True lets the window close. No marks the window as closable without saving, so a second close
// does not ask again; a failed save, and an answer other than Yes or No, keep it open with the
// changes.
bool TAggregationPipelineMONGODBForm::AskSaveBeforeClose()
{
  if (CanClose())
    return true;
  switch (WAskSaveChanges(Translate(u"Do you want to save your changes to the Aggregation Pipeline?"_s))) {
  case mrYes: {
    QString error;
    if (SaveToDataSource(error))
      return true;
    WShowError(error);
    return false;
  }
  case mrNo:
    SetCanClose(true);
    return true;
  default:
    return false;
  }
}

// Works out the state from the page shown, the callback and a running preview, so it has to be
// called when one of these changes. Import and Export Query take turns: one shows on the Pipeline
// page, the other on the script page.
void TAggregationPipelineMONGODBForm::UpdateActions()
{
  const bool script = FPages->currentWidget() == FScriptPreviewMemo;
  FImportQuery->setVisible(!script);
  FExportQuery->setVisible(script);
  // While a preview runs only Stop acts: an import would change the pipeline under it.
  FImportAggregationPipeline->setVisible(bool(FImportAggregationPipelineCallback));
  const bool processing = FFrame->IsProcessing();
  for (QAction* action : {FSave, FRun, FExplain, FPreviewAll, FPreviewAllWithRefresh, FImportQuery, FExportQuery})
    action->setEnabled(!processing);
  FStop->setEnabled(processing);
  UpdateFindActions();
}

// The core library's question during an import: 1 inserts the stages, 0 replaces the pipeline, and
// -1 stands for a dismissed box. The number goes in after translation, so translated texts have to
// keep %d; 3 stages give "Insert 3 stages".
int TAggregationPipelineMONGODBForm::AskImport(int stageCount)
{
  const QString count = QString::number(stageCount);
  const int answer =
    WAskCustom(Translate(u"%d stage(s) found in script. Insert to or replace the pipeline?"_s).replace(u"%d"_s, count),
               Translate(stageCount == 1 ? u"Insert %d stage"_s : u"Insert %d stages"_s).replace(u"%d"_s, count),
               Translate(u"Replace"_s));
  return answer == mrYes ? 1 : answer == mrNo ? 0 : -1;
}

void TAggregationPipelineMONGODBForm::ImportQuery()
{
  const QString path =
    QFileDialog::getOpenFileName(this, Translate(u"Import Query"_s), QString(), ScriptFileFilter());
  if (!path.isEmpty())
    ImportScriptFile(path);
}

// The pipeline lives in the core library, which reads the script and is given AskImport for the
// choice. False means the file could not be read or the script was refused, and the reason has
// been shown.
bool TAggregationPipelineMONGODBForm::ImportScriptFile(const QString& path)
{
  FPages->setCurrentWidget(FFrame);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    WShowError(Translate(u"The file %1 cannot be read: %2"_s).arg(QFileInfo(path).fileName(), file.errorString()));
    return false;
  }
  const QString script = ScriptText(file);
  QString error;
  const bool read = CCDeverir->aggregationPipelineFormImportScript(FCSFormHandle, script, QFileInfo(path).fileName(),
                                                                   &TAggregationPipelineMONGODBForm::AskImport, error);
  if (!read) {
    WShowError(error);
    return false;
  }
  // The frame still shows the earlier pipeline and has to be refilled. The unsaved state is set
  // after that, so that a change signal raised while refilling cannot undo it.
  FFrame->ObjectToControl();
  SetCanClose(false);
  RefreshCaption();
  emit ControlChange();
  return true;
}

void TAggregationPipelineMONGODBForm::ExportQuery()
{
  QFileDialog dialog(this, Translate(u"Export Query"_s), Translate(u"Untitled"_s), ScriptFileFilter());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(u"js"_s);
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    ExportScriptFile(dialog.selectedFiles().constFirst());
}

// The script is asked for anew rather than taken from the preview box, and is written as UTF-8
// without a mark, which ScriptText reads back.
bool TAggregationPipelineMONGODBForm::ExportScriptFile(const QString& path)
{
  // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed or
  // short write leaves an existing file as it was.
  QSaveFile file(path);
  const QByteArray text = CCDeverir->aggregationPipelineFormObtainMQL(FCSFormHandle).toUtf8();
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
    WShowError(Translate(u"The file %1 cannot be written: %2"_s).arg(QFileInfo(path).fileName(), file.errorString()));
    return false;
  }
  return true;
}

/*
 * Lets the author profile one data source's preview, from choosing a sample to leaving profiling
 * again. Start and Exit save the frame's dataset first, then pass the core library's call to
 * CallInTurn, which runs one call at a time on another thread and reports back through Queue. The
 * profiling object arrives by notification: DataProfilingWillStart leads to BindDataProfiling,
 * which listens to that object for its start, completion and exit. FCSDataProfiling holds the
 * bound object, and FProfilingMode with the two show flags decides the layout. The frame's
 * profiling controls must be finalized before the core library frees the object they draw.
 */
#include "datasource/DataSourceProfiling.h"

#include "core/DeverirTheme.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/KestrUtils.h"
#include "core/Localization.h"
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/SideEditorPane.h"
#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"
#include "forms/ImageLoadFunctions.h"
#include "grid/DeverirGrid.h"
#include "grid/DeverirGridHeader.h"
#include "model/CMChartsDataSource.h"
#include "model/CONotificationCenter.h"
#include "theme/ElidedLabel.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

// The handlers are registered by name as strings, in the constructor and in BindDataProfiling, so
// a name here must match "On" plus the notification's name exactly; a renamed handler has to
// change in both places.
DEVERIR_NOTIFICATION_TABLE(TDataSourceProfiling, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TDataSourceProfiling, OnDataProfilingWillStart),
                           DEVERIR_NOTIFICATION_HANDLER(TDataSourceProfiling, OnDataProfilingStarted),
                           DEVERIR_NOTIFICATION_HANDLER(TDataSourceProfiling, OnDataProfilingCompleted),
                           DEVERIR_NOTIFICATION_HANDLER(TDataSourceProfiling, OnDataProfilingExited))

namespace {

// The notifications a profiling object posts, with the object as subject.
constexpr const char16_t* ProfilingNotifications[] = {u"DataProfilingStarted", u"DataProfilingCompleted",
                                                      u"DataProfilingExited"};

// "DataProfilingWillStart"'s user information: the dataset profiled and the run's use-count
// waiter, which may be nil.
struct TWillStartInfo {
  TDeverirHandle DataSet;
  void* Waiter;
};
// The handler casts the notification's untyped pointer to this struct, so its layout is a contract
// with the sender. The assertion stops the build if a changed member alters the size.
static_assert(sizeof(TWillStartInfo) == 16);

QToolButton* StripButton(QWidget* parent, const QString& name, const QString& text)
{
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  return button;
}

} // namespace

// Only the toggle and the actions are made here; the strip waits until something asks for it, so
// LoadSampling fills the sampling fields and shows nothing yet. The data source is observed from
// the start, because a run's profiling object is not known before DataProfilingWillStart tells of
// it; the object's own notifications are added when it is bound.
TDataSourceProfiling::TDataSourceProfiling(QWidget* parent, TDataEditFrame* frame, TDeverirHandle formService,
                                           TDeverirHandle dataSource, uint32_t formID)
    : QObject(parent), FFrame(frame), FFormService(formService), FDataSource(dataSource), FFormID(formID),
      FParent(parent)
{
  FToggle = StripButton(parent, u"btToggleDataProfiler"_s, Translate(u"Data Profiling"_s));
  FToggle->setCheckable(true);
  connect(FToggle, &QToolButton::clicked, this, &TDataSourceProfiling::ToggleSettingStrip);
  CreateSpotlightActions();
  if (FFrame)
    connect(FFrame, &TDataEditFrame::SpotlightChanged, this, &TDataSourceProfiling::SetSpotlightMode);
  LoadSampling();
  if (CONotificationCenter)
    CONotificationCenter->addObserver(this, this, u"OnDataProfilingWillStart"_s, u"DataProfilingWillStart"_s,
                                      FDataSource, nullptr);
}

TDataSourceProfiling::~TDataSourceProfiling()
{
  // Observers go first, so that no notification reaches a half-destroyed object. The frame is then
  // told to drop its profiling controls, but only while an object is bound: the exit handler has
  // already done so when it set the handle to 0.
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  if (FCSDataProfiling)
    FFrame->FinalizeDataProfilingControls();
}

QWidget* TDataSourceProfiling::SettingStrip()
{
  CreateStrip();
  return FStrip;
}

QToolButton* TDataSourceProfiling::StartButton()
{
  CreateStrip();
  return FStart;
}

QComboBox* TDataSourceProfiling::SampleModeBox()
{
  CreateStrip();
  return FSampleMode;
}

QComboBox* TDataSourceProfiling::SampleUnitBox()
{
  CreateStrip();
  return FSampleUnit;
}

QLineEdit* TDataSourceProfiling::SampleValueEdit()
{
  CreateStrip();
  return FSampleValue;
}

QWidget* TDataSourceProfiling::SubToolBar()
{
  CreateStrip();
  return FSubToolBar;
}

QToolButton* TDataSourceProfiling::QualityButton()
{
  CreateStrip();
  return FQuality;
}

QToolButton* TDataSourceProfiling::StatisticButton()
{
  CreateStrip();
  return FStatistic;
}

QToolButton* TDataSourceProfiling::ExitButton()
{
  CreateStrip();
  return FExit;
}

QWidget* TDataSourceProfiling::SpotlightPanel()
{
  CreateStrip();
  return FSpotlightPanel;
}

QToolButton* TDataSourceProfiling::SpotlightPreviousButton()
{
  CreateStrip();
  return FSpotlightPrevious;
}

QToolButton* TDataSourceProfiling::SpotlightNextButton()
{
  CreateStrip();
  return FSpotlightNext;
}

// Builds the strip once; later calls return at the first check. FStrip is set before its children
// exist, so nothing called from here may reach a getter or another method for a widget that is not
// made yet. The order below follows from that: the widgets, then their connections, then the event
// filter, and last the methods that fill and show them.
void TDataSourceProfiling::CreateStrip()
{
  if (FStrip)
    return;
  FStrip = NewNamedPanel(FParent, u"PanelDataProfilingSetting"_s);
  FStrip->hide();
  auto* layout = new QHBoxLayout(FStrip);
  layout->setContentsMargins(4, 2, 4, 2);
  FStart = StripButton(FStrip, u"btStartDataProfiling"_s, Translate(u"Start"_s));
  connect(FStart, &QToolButton::clicked, this, &TDataSourceProfiling::StartProfiling);
  layout->addWidget(FStart);
  // In a narrow strip the caption shortens (its tooltip tells it whole) before a tool is squeezed,
  // down to its first word.
  FCaption = new TElidedLabel(FStrip);
  const QString caption = Translate(u"Data Profiling"_s) + u": "_s;
  FCaption->SetFullText(caption);
  // The least width is the caption's first word and an ellipsis: the untranslated "Data Profiling:
  // " gives the width of "Data…". The word is cut from the translated text, so the width suits the
  // language shown.
  FCaptionLeast = FCaption->fontMetrics().horizontalAdvance(caption.section(u' ', 0, 0) + QChar(0x2026));
  FCaption->setMinimumWidth(FCaptionLeast);
  FCaption->setObjectName(u"laDataProfiling"_s);
  layout->addWidget(FCaption);
  FSampleMode = new QComboBox(FStrip);
  FSampleMode->setObjectName(u"cbSampleMode"_s);
  const std::pair<const char16_t*, TCMDatasetSamplingMode> modes[] = {
    {u"All rows", DatasetSamplingModeAll},
    {u"First rows", DatasetSamplingModeFirst},
    {u"Last rows", DatasetSamplingModeLast},
    {u"Random rows", DatasetSamplingModeRandom}};
  for (const auto& [text, mode] : modes)
    FSampleMode->addItem(Translate(QString::fromUtf16(text)), int(mode));
  layout->addWidget(FSampleMode);
  FSampleValue = new QLineEdit(FStrip);
  FSampleValue->setObjectName(u"edSampleValue"_s);
  layout->addWidget(FSampleValue);
  FSampleUnit = new QComboBox(FStrip);
  FSampleUnit->setObjectName(u"cbSampleUnit"_s);
  FSampleUnit->addItem(Translate(u"Rows"_s), int(DatasetSamplingUnitSize));
  FSampleUnit->addItem(Translate(u"Percent of the rows"_s), int(DatasetSamplingUnitPercent));
  layout->addWidget(FSampleUnit);
  // In a narrow pane the choices shorten (with an ellipsis) rather than run past its edge.
  for (QComboBox* box : {FSampleMode, FSampleUnit})
    box->setMinimumContentsLength(6);
  layout->addStretch(1);
  FSubToolBar = NewNamedPanel(FStrip, u"PanelSubToolBar"_s);
  FSubToolBar->hide();
  auto* sub = new QHBoxLayout(FSubToolBar);
  sub->setContentsMargins(0, 0, 0, 0);
  CreateSpotlightPanel(FSubToolBar);
  sub->addWidget(FSpotlightPanel);
  sub->addWidget(FSpotlightSeparator);
  FQuality = StripButton(FSubToolBar, u"btToggleQuality"_s, Translate(u"Quality"_s));
  FStatistic = StripButton(FSubToolBar, u"btToggleStatistic"_s, Translate(u"Statistics"_s));
  FExit = StripButton(FSubToolBar, u"btDataProfilingExit"_s, Translate(u"Exit Profiling"_s));
  for (QToolButton* button : {FQuality, FStatistic}) {
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  }
  // The strip can be asked for when profiling already runs, so the toggles take their state from
  // the fields rather than start unchecked. The connections below use the clicked signal, which
  // setChecked does not emit, so setting a state in code never flips the flags.
  FQuality->setChecked(FShowQuality && FProfilingMode);
  FStatistic->setChecked(FShowStatistic && FProfilingMode);
  UpdateToggleImages();
  connect(FQuality, &QToolButton::clicked, this, &TDataSourceProfiling::ToggleQuality);
  connect(FStatistic, &QToolButton::clicked, this, &TDataSourceProfiling::ToggleStatistic);
  connect(FExit, &QToolButton::clicked, this, &TDataSourceProfiling::ExitProfiling);
  for (QToolButton* button : {FQuality, FStatistic, FExit})
    sub->addWidget(button);
  layout->addWidget(FSubToolBar);
  connect(FSampleMode, &QComboBox::currentIndexChanged, this, &TDataSourceProfiling::SampleModeChanged);
  connect(FSampleUnit, &QComboBox::currentIndexChanged, this, &TDataSourceProfiling::SampleUnitChanged);
  connect(FSampleValue, &QLineEdit::textEdited, this, &TDataSourceProfiling::SampleValueEdited);
  for (QToolButton* button : {FQuality, FStatistic})
    button->setToolTip(button->text());
  // The filter comes after the toggles and the caption exist, since FitStripToItsWidth uses them
  // without a check. The calls that follow bring a strip built late up to date with the sampling,
  // the mode and the spotlight.
  FStrip->installEventFilter(this);
  ShowSampling();
  ShowModeControls();
  if (FFrame)
    SetSpotlightMode();
  // The owner's callback gets the strip only when it is complete, so it can measure it or put it
  // into a layout at once.
  if (PlaceStrip)
    PlaceStrip(FStrip);
}

bool TDataSourceProfiling::eventFilter(QObject* watched, QEvent* event)
{
  // A resize changes the room there is; a layout request tells that the content changed, such as
  // the sub toolbar appearing or a caption being switched. Both can change what fits. The event
  // itself goes on to the strip as usual.
  if (watched == FStrip && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
    FitStripToItsWidth();
  return QObject::eventFilter(watched, event);
}

// In a strip too narrow for the caption whole beside the tools, the Quality and Statistics
// buttons show their pictures alone (their tooltips tell their names); the caption keeps its
// words where they then fit, else it shortens down to its first word. The choice follows from the
// strip's width alone: a toggle showing its picture alone counts the width it had with its caption,
// so that showing or hiding the captions never changes the choice again.
void TDataSourceProfiling::FitStripToItsWidth()
{
  // Example: captioned, the tools need 400 and the caption 100, and the strip is 480 wide. 400 +
  // 100 is more than 480, so the toggles lose their captions. If that saves 60 each, the next pass
  // finds tools of 280 and texts of 120, again 400 in all, and keeps the pictures. The caption now
  // fits whole, as 280 + 100 is within 480. Without the remembered widths the second pass would
  // compare 380 with 480, bring the captions back and go on switching.
  const QToolButton* const toggles[] = {FQuality, FStatistic};
  int texts = 0;
  for (size_t at = 0; at < std::size(toggles); ++at) {
    const int width = toggles[at]->sizeHint().width();
    if (toggles[at]->toolButtonStyle() == Qt::ToolButtonIconOnly)
      texts += std::max(0, FCaptionedWidths[at] - width);
    else
      FCaptionedWidths[at] = width;
  }
  // The layout's least width includes the caption's current minimum, which this method itself
  // changes at its end. Taking it off leaves the tools' share alone, so the result does not depend
  // on the last pass.
  const int tools = FStrip->layout()->minimumSize().width() - FCaption->minimumWidth();
  const int whole = FCaption->sizeHint().width();
  const bool captioned = FQuality->toolButtonStyle() != Qt::ToolButtonIconOnly;
  const int captionedTools = captioned ? tools : tools + texts;
  const Qt::ToolButtonStyle style =
    captionedTools + whole > FStrip->width() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
  for (QToolButton* button : {FQuality, FStatistic})
    if (button->toolButtonStyle() != style)
      button->setToolButtonStyle(style);
  // Right after a switch the strip's least width still counts the toggles as they were; the
  // layout's request that follows the switch fits the caption again.
  FCaption->setMinimumWidth(tools + whole <= FStrip->width() ? whole : FCaptionLeast);
}

// Both the panel and the separator start hidden and are children of the given parent, but are not
// in its layout: the caller adds them in the order it wants. SetSpotlightMode later shows and
// hides the two together.
void TDataSourceProfiling::CreateSpotlightPanel(QWidget* parent)
{
  FSpotlightPanel = NewNamedPanel(parent, u"PanelSpotlightUpDown"_s);
  FSpotlightPanel->hide();
  auto* layout = new QHBoxLayout(FSpotlightPanel);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(Translate(u"Spotlighted Value"_s) + u":"_s, FSpotlightPanel);
  label->setObjectName(u"laSpotlightedValue"_s);
  layout->addWidget(label);
  FSpotlightPrevious = StripButton(FSpotlightPanel, u"btSpotlightValuePrevious"_s, {});
  FSpotlightPrevious->setToolTip(Translate(u"Previous"_s) + u" (Alt + Up)"_s);
  FSpotlightNext = StripButton(FSpotlightPanel, u"btSpotlightValueNext"_s, {});
  FSpotlightNext->setToolTip(Translate(u"Next"_s) + u" (Alt + Down)"_s);
  TImageLoadFunctions::LoadImageFromResourceName(parent, FSpotlightPrevious, u"BB2_UP"_s, false, true);
  TImageLoadFunctions::LoadImageFromResourceName(parent, FSpotlightNext, u"BB2_DOWN"_s, false, true);
  connect(FSpotlightPrevious, &QToolButton::clicked, this, [this] { GoToSpotlightedValue(true); });
  connect(FSpotlightNext, &QToolButton::clicked, this, [this] { GoToSpotlightedValue(false); });
  layout->addWidget(FSpotlightPrevious);
  layout->addWidget(FSpotlightNext);
  auto* separator = new QFrame(parent);
  separator->setObjectName(u"PanelSpotlightSetSeparator"_s);
  separator->setFrameShape(QFrame::VLine);
  separator->hide();
  FSpotlightSeparator = separator;
}

void TDataSourceProfiling::CreateSpotlightActions()
{
  // The grid menu's items, and the moves between spotlighted records with their keys, which act
  // wherever the focus is inside the preview.
  const std::pair<const char16_t*, const char16_t*> items[] = {
    {u"acDataProfilingSpotlightThis", u"Spotlight This Value"},
    {u"acDataProfilingSpotlightAdd", u"Add Spotlight"},
    {u"acDataProfilingSpotlightRemove", u"Remove Spotlight"},
    {u"acDataProfilingSpotlightInvert", u"Invert Spotlights"},
    {u"acDataProfilingSpotlightRemoveAll", u"Remove All Spotlights"}};
  // The index is cast to TSpotlightCommand when an action is triggered, and UpdateSpotlightMenu
  // uses the same index for its bits. The table above, the enumeration and the bits must therefore
  // keep one order. The actions start hidden, as only UpdateSpotlightMenu knows which of them suit
  // the current cell.
  for (int index = 0; index < 5; ++index) {
    FSpotlightActions[index] = new QAction(Translate(QString::fromUtf16(items[index].second)), this);
    FSpotlightActions[index]->setObjectName(QString::fromUtf16(items[index].first));
    FSpotlightActions[index]->setVisible(false);
    connect(FSpotlightActions[index], &QAction::triggered, this,
            [this, index] { Spotlight(TSpotlightCommand(index)); });
  }
  FSpotlightMenuSeparator = new QAction(this);
  FSpotlightMenuSeparator->setObjectName(u"GridN8"_s);
  FSpotlightMenuSeparator->setSeparator(true);
  FSpotlightMenuSeparator->setVisible(false);
  FSpotlightGoNext = new QAction(Translate(u"Next Spotlighted Value"_s), this);
  FSpotlightGoNext->setObjectName(u"acDataProfilingSpotlightGoNext"_s);
  FSpotlightGoNext->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
  FSpotlightGoPrevious = new QAction(Translate(u"Previous Spotlighted Value"_s), this);
  FSpotlightGoPrevious->setObjectName(u"acDataProfilingSpotlightGoPrevious"_s);
  FSpotlightGoPrevious->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
  for (QAction* move : {FSpotlightGoNext, FSpotlightGoPrevious}) {
    // With this context a shortcut works while the focus is in the widget that holds the action or
    // in one of its children, which is why the action is added to the frame. Both moves stay
    // disabled until SetSpotlightMode finds a spotlight on.
    move->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    move->setEnabled(false);
    if (FFrame)
      FFrame->addAction(move);
  }
  connect(FSpotlightGoNext, &QAction::triggered, this, [this] { GoToSpotlightedValue(false); });
  connect(FSpotlightGoPrevious, &QAction::triggered, this, [this] { GoToSpotlightedValue(true); });
}

QList<QAction*> TDataSourceProfiling::SpotlightMenuActions() const
{
  QList<QAction*> actions(std::begin(FSpotlightActions), std::end(FSpotlightActions));
  actions.append(FSpotlightMenuSeparator);
  return actions;
}

// To be called before the grid's menu is shown, since the visible items depend on the current
// cell. Without a bound object, a dataset or a valid cell the mask stays 0, which hides the five
// items and their separator.
void TDataSourceProfiling::UpdateSpotlightMenu()
{
  const TCCDataset* dataset = FFrame->CCDatasetForDisplay();
  const QModelIndex cell = FFrame->NGrid()->currentIndex();
  int32_t mask = 0;
  if (FProfilingMode && FCSDataProfiling && dataset && cell.isValid() && cell.column() < dataset->FieldCount()) {
    // A null cell is passed as a flag with an empty text, so that it stays distinct from a cell
    // that holds an empty string.
    const bool isNull = dataset->CellIsNull(cell.column(), cell.row());
    mask = CCDeverir->obtainDataProfilingSpotlightMenuMask(FCSDataProfiling, cell.column(), isNull,
                                                           isNull ? QString() : dataset->StringData(cell.column(), cell.row()));
  }
  // The mask's bits, in the menu's order: this value, add, remove, invert, remove all.
  const int32_t bits[] = {1, 2, 4, 16, 8};
  bool any = false;
  // Example: a mask of 24 is 16 + 8, which shows Invert and Remove All and hides the other three.
  // The last two bits stand out of numeric order because the menu lists Invert before Remove All.
  for (int index = 0; index < 5; ++index) {
    FSpotlightActions[index]->setVisible((mask & bits[index]) != 0);
    any = any || (mask & bits[index]) != 0;
  }
  FSpotlightMenuSeparator->setVisible(any);
}

void TDataSourceProfiling::Spotlight(TSpotlightCommand command)
{
  if (!FCSDataProfiling)
    return;
  // Inverting and removing all concern the whole profiling object, so they are handled before the
  // cell is looked up and work without a current cell. The other commands need the cell's column
  // and value, and do nothing when there is none.
  if (command == TSpotlightCommand::Invert) {
    CCDeverir->dataProfilingSpotlightInvert(FCSDataProfiling);
    return;
  }
  if (command == TSpotlightCommand::RemoveAll) {
    CCDeverir->dataProfilingSpotlightRemoveAll(FCSDataProfiling);
    return;
  }
  const TCCDataset* dataset = FFrame->CCDatasetForDisplay();
  const QModelIndex cell = FFrame->NGrid()->currentIndex();
  if (!dataset || !cell.isValid() || cell.column() >= dataset->FieldCount())
    return;
  const bool isNull = dataset->CellIsNull(cell.column(), cell.row());
  const QString value = isNull ? QString() : dataset->StringData(cell.column(), cell.row());
  if (command == TSpotlightCommand::This)
    CCDeverir->dataProfilingSpotlightThisValue(FCSDataProfiling, cell.column(), isNull, value);
  else if (command == TSpotlightCommand::Add)
    CCDeverir->dataProfilingSpotlightAdd(FCSDataProfiling, cell.column(), isNull, value);
  else
    CCDeverir->dataProfilingSpotlightRemove(FCSDataProfiling, cell.column(), isNull, value);
}

void TDataSourceProfiling::GoToSpotlightedValue(bool previous)
{
  FFrame->GoToNextSpotlightedRow(previous, true);
}

// Runs on the frame's signal and once more when the strip is built, because the spotlight may have
// been turned on before the strip existed. The actions exist from the constructor on, so only the
// strip's own widgets need the check. The viewport is repainted so that the cells show the new
// state.
void TDataSourceProfiling::SetSpotlightMode()
{
  const bool on = FFrame->SpotlightOn;
  if (FStrip) {
    FSpotlightPanel->setVisible(on);
    FSpotlightSeparator->setVisible(on);
  }
  FSpotlightGoNext->setEnabled(on);
  FSpotlightGoPrevious->setEnabled(on);
  FFrame->NGrid()->viewport()->update();
}

// The toggles' pictures follow the theme and the screen's density through their binding.
void TDataSourceProfiling::UpdateToggleImages()
{
  if (!FStrip)
    return;
  BindThemePicture(FQuality, FShowQuality ? u"PROFILING_EXPAND_UP_SELECTED"_s : u"PROFILING_EXPAND_UP"_s);
  BindThemePicture(FStatistic, FShowStatistic ? u"PROFILING_EXPAND_DOWN_SELECTED"_s : u"PROFILING_EXPAND_DOWN"_s);
}

TDataSourceProfiling::TSampling TDataSourceProfiling::SourceSampling() const
{
  TCMReading<TCMChartsDataSource> source(FDataSource);
  return {source.SampleMode(), source.SampleUnit(), source.SampleSize(), source.SampleRate()};
}

// Takes the data source's sampling as the new starting point. The loaded copy serves
// FollowSourceSampling to notice a later change, the default size and rate replace an entry that
// cannot be read, and the current size and rate are what the next start uses. Whatever the user
// had typed is dropped.
void TDataSourceProfiling::LoadSampling()
{
  FLoadedSampling = SourceSampling();
  FDefaultSampleDocument = FLoadedSampling.Size;
  FDefaultSampleRate = FLoadedSampling.Rate;
  FSampleDocument = FDefaultSampleDocument;
  FSampleRate = FDefaultSampleRate;
  ShowSampling();
}

void TDataSourceProfiling::ShowSampling()
{
  if (!FStrip)
    return;
  // With the signals blocked, setting the two boxes does not run their handlers in between, when
  // only one box is set. Both handlers are then called by hand, which also covers a box whose
  // index did not change and which would have sent no signal.
  const QSignalBlocker blockMode(FSampleMode);
  const QSignalBlocker blockUnit(FSampleUnit);
  // findData gives -1 for a mode or unit the box does not offer; the maximum turns that into entry
  // 0, All rows or Rows, instead of an empty box.
  FSampleMode->setCurrentIndex(std::max(0, FSampleMode->findData(int(FLoadedSampling.Mode))));
  FSampleUnit->setCurrentIndex(std::max(0, FSampleUnit->findData(int(FLoadedSampling.Unit))));
  SampleModeChanged();
  SampleUnitChanged();
}

void TDataSourceProfiling::FollowSourceSampling()
{
  // What the user chose in the strip stays until the data source's own sampling changes (in the
  // properties pane, by an undo, by a start).
  if (SourceSampling() != FLoadedSampling)
    LoadSampling();
}

// The source's sampling is checked only as the strip opens, so closing it costs no read. The
// toggle is then set from the strip itself, because the click has already flipped the button and
// the two must agree.
void TDataSourceProfiling::ToggleSettingStrip()
{
  CreateStrip();
  if (FStrip->isHidden())
    FollowSourceSampling();
  FStrip->setVisible(!FStrip->isVisible());
  FToggle->setChecked(FStrip->isVisible());
}

void TDataSourceProfiling::SampleModeChanged()
{
  const bool sampled = FSampleMode->currentData().toInt() != int(DatasetSamplingModeAll);
  FSampleValue->setVisible(sampled);
  FSampleUnit->setVisible(sampled);
}

// The size and the rate are kept apart, so changing the unit loses neither: 1000 rows, then
// percent, then rows again shows 1000. setText does not emit textEdited, so filling the field here
// does not run SampleValueEdited and the stored value keeps its full precision.
void TDataSourceProfiling::SampleUnitChanged()
{
  // Rows take digits only; a rate is a decimal in the user's number format.
  if (FSampleUnit->currentData().toInt() == int(DatasetSamplingUnitPercent)) {
    FSampleValue->setValidator(nullptr);
    FSampleValue->setText(QLocale().toString(FSampleRate));
  } else {
    FSampleValue->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), FSampleValue));
    FSampleValue->setText(QString::number(FSampleDocument));
  }
}

// Called for the user's typing only. Text that is no number, an empty field or a size beyond 64
// bits falls back to the data source's own value, not to the last good entry: with a default of
// 1000, typing 50 and then clearing the field makes the next start use 1000. The field itself is
// left as typed. A rate is read in the user's locale, so "12,5" is 12.5 where the comma is the
// decimal sign.
void TDataSourceProfiling::SampleValueEdited(const QString& text)
{
  bool ok = false;
  if (FSampleUnit->currentData().toInt() == int(DatasetSamplingUnitPercent)) {
    const double rate = QLocale().toDouble(text, &ok);
    FSampleRate = ok ? rate : FDefaultSampleRate;
  } else {
    // A size is a 64-bit number of rows, as the data source keeps it.
    const qlonglong size = text.toLongLong(&ok);
    FSampleDocument = ok ? size : FDefaultSampleDocument;
  }
}

// Serves both Start and, while profiling, Apply, which is the same button. The callback is set
// before the save begins, so that it is in place whenever the save ends; a failed save ends the
// matter in StartAfterSave.
void TDataSourceProfiling::StartProfiling()
{
  FFrame->SetAfterDone([this](bool success, bool) { StartAfterSave(success); });
  FFrame->SaveDataset(false, true);
}

void TDataSourceProfiling::StartAfterSave(bool success)
{
  if (!success)
    return;
  // The strip's values as they stand now.
  const auto mode = TCMDatasetSamplingMode(SampleModeBox()->currentData().toInt());
  const auto unit = TCMDatasetSamplingUnit(SampleUnitBox()->currentData().toInt());
  // The values are copied here because the call below runs on another thread, where the strip's
  // widgets must not be read, and because the user may go on editing while the call waits its
  // turn.
  const int64_t size = FSampleDocument;
  const double rate = FSampleRate;
  const TDeverirHandle service = FFormService;
  const TDeverirHandle source = FDataSource;
  // A new start frees the object the frame draws: its controls go first.
  FFrame->FinalizeDataProfilingControls();
  FFrame->DisableControls();
  // Carries the error text from the thread to the part that runs afterwards; both closures share
  // it. It is empty until a start is refused, and the second part takes an empty text as a start
  // that went through.
  auto refusal = std::make_shared<QString>();
  CallInTurn([service, source, mode, unit, size, rate, refusal] {
    TCMChartsDataSource wrapper;
    wrapper.setCCHandle(source);
    {
      // The inner block ends the write access before the start is called, so the core library does
      // not begin the run while this code still has the data source open for writing.
      const TCMReadWriteAccess access(wrapper);
      wrapper.SetSampleMode(mode);
      wrapper.SetSampleSize(size);
      wrapper.SetSampleRate(rate);
      wrapper.SetSampleUnit(unit);
    }
    if (!CCDeverir->startDataProfilingInCharts(service, source)) {
      const TCMReadAccess access(wrapper);
      *refusal = wrapper.RefreshErrorMsg();
    }
  }, [this, refusal] {
    FFrame->EnableControls();
    if (refusal->isEmpty())
      return;
    // The object bound before, if any, still stands: the frame draws it again.
    if (FCSDataProfiling && CCDeverir->obtainCSDataProfilingInCharts(FFormService, FDataSource) == FCSDataProfiling) {
      // The controls were finalized before the call, so a refused start would leave the earlier
      // run's results undrawn. The handle is first compared with the one the core library gives
      // now, because an object that has been replaced or freed must not be handed to the frame.
      FFrame->SetupDataProfilingControls(FCSDataProfiling);
      FFrame->UpdateDataProfilingDiagrams();
    }
    emit Refused(*refusal);
  });
}

// Like a start, leaving waits for the frame's save, and a failed save keeps profiling as it is.
// The mode, the layout and the column widths are not reset here but in OnDataProfilingExited, when
// the core library reports the exit.
void TDataSourceProfiling::ExitProfiling()
{
  FFrame->SetAfterDone([this](bool success, bool) { ExitAfterSave(success); });
  FFrame->SaveDataset(false, true);
}

void TDataSourceProfiling::ExitAfterSave(bool success)
{
  if (!success)
    return;
  const TDeverirHandle service = FFormService;
  const TDeverirHandle source = FDataSource;
  // Leaving frees the object the frame draws: its controls go first.
  FFrame->FinalizeDataProfilingControls();
  FFrame->DisableControls();
  CallInTurn([service, source] { CCDeverir->exitDataProfilingInCharts(service, source); },
             [this] { FFrame->EnableControls(); });
}

// Runs call on another thread and then back through Queue, strictly one pair after the other.
// Without the turn an Exit clicked soon after Apply could overtake it, or free an object the start
// is still working on. call must not touch widgets; back may, but it does not run once the form is
// gone.
void TDataSourceProfiling::CallInTurn(std::function<void()> call, std::function<void()> back)
{
  FCallsInTurn.push_back([this, call = std::move(call), back = std::move(back)] {
    DeverirThreadCenter->StartThread([this, call, back] {
      call();
      Queue([this, back] {
        // The flag is cleared before back runs, so back may itself call CallInTurn and have that
        // call start at once. StartNextCall then finds the flag set and leaves the rest waiting;
        // otherwise it takes the next one.
        FCallRunning = false;
        back();
        StartNextCall();
      });
    });
  });
  StartNextCall();
}

void TDataSourceProfiling::StartNextCall()
{
  if (FCallRunning || FCallsInTurn.empty())
    return;
  // The flag is set and the entry is off the queue before it runs, so that a call added meanwhile
  // only waits, and no entry can be started twice.
  FCallRunning = true;
  const std::function<void()> next = std::move(FCallsInTurn.front());
  FCallsInTurn.pop_front();
  next();
}

// The user's choice is also stored as the previous one, which BindDataProfiling restores when a
// new run is bound. The choice thus outlasts an Apply.
void TDataSourceProfiling::ToggleQuality()
{
  FShowQuality = !FShowQuality;
  FPreviousShowQuality = FShowQuality;
  ApplyProfilerLayout();
}

void TDataSourceProfiling::ToggleStatistic()
{
  FShowStatistic = !FShowStatistic;
  FPreviousShowStatistic = FShowStatistic;
  ApplyProfilerLayout();
}

// Derives the layout from the mode and the two flags, so callers change those first. The quality
// display is a flag of the grid's header, added or removed without touching the header's other
// flags. It works without the strip, whose toggles are updated last if it exists.
void TDataSourceProfiling::ApplyProfilerLayout()
{
  TDeverirGrid* grid = FFrame->NGrid();
  const bool header = FProfilingMode && FShowQuality;
  const TGridHeaderInfos infos = grid->HeaderInfos();
  grid->SetHeaderInfos(header ? infos | TGridHeaderInfo::CustomControl
                              : infos & ~TGridHeaderInfos(TGridHeaderInfo::CustomControl));
  TSideEditorPane* side = FFrame->SidePane();
  // The statistics tab is offered in every view while profiling, but opened only in the grid view,
  // as it describes the grid's current column. When it should not be open, the side pane is closed
  // only if it shows the statistics, so another editor the user has open stays.
  const bool statistics = FProfilingMode && FShowStatistic && FFrame->ViewMode() == vmGrid;
  side->SetTabShown(aetColumnStat, FProfilingMode && FShowStatistic);
  if (statistics) {
    side->SetShowActiveEditor(aetColumnStat);
    FFrame->ShowDataStatForCurrentColumn();
  } else if (side->ActiveEditorType() == aetColumnStat) {
    side->SetShowActiveEditor(aetNone);
  }
  if (!FStrip)
    return;
  FQuality->setChecked(FShowQuality);
  FStatistic->setChecked(FShowStatistic);
  UpdateToggleImages();
}

// While profiling, the toggle is hidden, so the strip cannot be closed and Exit stays within
// reach. Outside profiling the strip is closed and the toggle unchecked, so that the next click
// opens it.
void TDataSourceProfiling::ShowModeControls()
{
  FToggle->setVisible(!FProfilingMode);
  if (!FStrip)
    return;
  FSubToolBar->setVisible(FProfilingMode);
  FStart->setText(FProfilingMode ? Translate(u"Apply"_s) : Translate(u"Start"_s));
  if (!FProfilingMode) {
    FToggle->setChecked(false);
    FStrip->hide();
  }
}

// Moves everything from the old object to the new one. The old observers are removed while
// FCSDataProfiling still names their subject, and the frame drops its controls before it is given
// the new object. Observers are added before the object is drawn, so a state change in between is
// not missed. The layout comes after the mode is known, because it depends on it.
void TDataSourceProfiling::BindDataProfiling(TDeverirHandle profiling)
{
  if (CONotificationCenter && FCSDataProfiling)
    for (const char16_t* name : ProfilingNotifications)
      CONotificationCenter->removeAllObserver(this, QString::fromUtf16(name), FCSDataProfiling);
  FFrame->FinalizeDataProfilingControls();
  FCSDataProfiling = profiling;
  if (CONotificationCenter)
    for (const char16_t* name : ProfilingNotifications) {
      const QString notification = QString::fromUtf16(name);
      CONotificationCenter->addObserver(this, this, u"On"_s + notification, notification, profiling, nullptr);
    }
  FFrame->SetupDataProfilingControls(profiling);
  FFrame->UpdateDataProfilingDiagrams();
  // Asked of the core library rather than assumed, since the object may have been replaced or left
  // by now. If it is no longer the data source's current one, both displays are turned off and
  // their state kept as the previous one.
  FProfilingMode = CCDeverir->obtainCSDataProfilingInCharts(FFormService, FDataSource) == profiling;
  if (FProfilingMode) {
    FShowQuality = FPreviousShowQuality;
    FShowStatistic = FPreviousShowStatistic;
  } else {
    FPreviousShowQuality = std::exchange(FShowQuality, false);
    FPreviousShowStatistic = std::exchange(FShowStatistic, false);
  }
  ApplyProfilerLayout();
  ShowModeControls();
  emit Bound();
  // A run that ended before the designer was bound told its completion to no one.
  if (FProfilingMode && AllColumnsEnded())
    ProfilingCompleted();
}

// A column counts as ended in any state other than the default and the analyzing one. One
// unfinished column settles the answer; with no dataset, or one without fields, nothing is left to
// wait for and the answer is true.
bool TDataSourceProfiling::AllColumnsEnded() const
{
  const TCCDataset* dataset = FFrame->CCDatasetForDisplay();
  const int32_t columns = dataset ? dataset->FieldCount() : 0;
  for (int32_t column = 0; column < columns; ++column) {
    const TCMDataProfilingState state = CCDeverir->obtainDataProfilingState(FCSDataProfiling, column);
    if (state == DataProfilingStateDefault || state == DataProfilingStateAnalyzing)
      return false;
  }
  return true;
}

// The preview's field names, one per grid column.
QStringList TDataSourceProfiling::ColumnNames() const
{
  QStringList names;
  const TCCDataset* dataset = FFrame->CCDatasetForDisplay();
  const QAbstractItemModel* model = FFrame->NGrid()->model();
  // The grid's model and the dataset need not have the same number of columns, so only those
  // present in both are named. An entry's position in the list is its grid column, which the two
  // width methods rely on.
  const int columns = dataset && model ? std::min(int(dataset->FieldCount()), model->columnCount()) : 0;
  for (int column = 0; column < columns; ++column)
    names << dataset->FieldInfos().at(column).FieldName;
  return names;
}

// Widths are kept by field name, not by position, so that they find their columns again if the
// preview's columns changed meanwhile. For a name that occurs twice the later column's width is
// kept.
QHash<QString, int> TDataSourceProfiling::ColumnWidths() const
{
  QHash<QString, int> widths;
  const QStringList names = ColumnNames();
  for (int column = 0; column < names.size(); ++column)
    widths.insert(names.at(column), FFrame->NGrid()->columnWidth(column));
  return widths;
}

void TDataSourceProfiling::RestoreColumnWidths(const QHash<QString, int>& widths) const
{
  // Columns that are new since the widths were taken keep the width they have, and saved names
  // that no longer occur are ignored. An empty table changes nothing.
  const QStringList names = ColumnNames();
  for (int column = 0; column < names.size(); ++column)
    if (const auto found = widths.constFind(names.at(column)); found != widths.constEnd())
      FFrame->NGrid()->setColumnWidth(column, *found);
}

void TDataSourceProfiling::ProfilingCompleted()
{
  // The widths the user had go back when profiling ends; a second run keeps those of the first.
  if (FWidthsBeforeProfiling.isEmpty())
    FWidthsBeforeProfiling = ColumnWidths();
  // Must follow the saving of the widths, as it overwrites them. The overlay hidden below is the
  // one OnDataProfilingStarted shows; a run that was bound after it had ended comes here without
  // it.
  FFrame->SizeAllColumnsToFit(false);
  FFrame->ShowDataStatForCurrentColumn();
  FFrame->HideFetchingOverlay();
  emit Completed();
}

// Posts work that must not run once the form has closed. The form's number is copied into the
// closure and checked when the body's turn comes, before anything of this object is used.
void TDataSourceProfiling::Queue(std::function<void()> body)
{
  DeverirThreadCenter->Queue([formID = FFormID, body = std::move(body)] {
    if (IsFormIDAlive(formID))
      body();
  });
}

void TDataSourceProfiling::OnDataProfilingWillStart(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  if (!ccUserInfo)
    return;
  // The user information is read here and its two members copied, because the queued part runs
  // after this handler has returned and cannot count on the sender's struct still being there.
  const auto* info = static_cast<const TWillStartInfo*>(ccUserInfo);
  const TDeverirHandle dataset = info->DataSet;
  void* waiter = info->Waiter;
  // The waiter is taken before the work is queued, so that the run is already held when this
  // handler returns. Taken inside the queued part, it could come too late and the run could begin
  // with nobody bound. Each begin needs its end, so the end below stands outside the check of the
  // form.
  if (waiter)
    CCDeverir->useCountWaiterBeginUse(waiter);
  const uint32_t formID = FFormID;
  DeverirThreadCenter->Queue([this, formID, dataset, waiter] {
    if (IsFormIDAlive(formID) && dataset) {
      // The object is fetched when the turn comes, so the newest one is bound even if several
      // starts were announced. One that is bound already is left alone, which spares a second set
      // of observers and a redraw.
      const TDeverirHandle profiling = CCDeverir->obtainCSDataProfilingInCharts(FFormService, FDataSource);
      if (profiling && profiling != FCSDataProfiling)
        BindDataProfiling(profiling);
    }
    // The run goes on once the designer is bound, whether or not it still exists.
    if (waiter)
      CCDeverir->useCountWaiterEndUse(waiter);
  });
}

void TDataSourceProfiling::OnDataProfilingStarted(void*, const QString&, TDeverirHandle subject, void*, void*)
{
  // The subject is compared inside the queued part, not before it, because another object may be
  // bound between the notification and its turn. A late message from an earlier run is then
  // ignored.
  Queue([this, subject] {
    if (subject != FCSDataProfiling)
      return;
    FFrame->UpdateDataProfilingDiagrams();
    FFrame->ShowFetchingOverlay(TDataEditFrame::otAnalyzing, nullptr);
  });
}

void TDataSourceProfiling::OnDataProfilingCompleted(void*, const QString&, TDeverirHandle subject, void*, void*)
{
  Queue([this, subject] {
    if (subject == FCSDataProfiling)
      ProfilingCompleted();
  });
}

void TDataSourceProfiling::OnDataProfilingExited(void*, const QString&, TDeverirHandle subject, void*, void*)
{
  Queue([this, subject] {
    if (subject != FCSDataProfiling)
      return;
    // The mode goes first, since the layout and the mode's controls below are derived from it. The
    // two display flags are put aside before they are cleared, so that the next run opens with the
    // same displays.
    FProfilingMode = false;
    FPreviousShowQuality = std::exchange(FShowQuality, false);
    FPreviousShowStatistic = std::exchange(FShowStatistic, false);
    ApplyProfilerLayout();
    ShowModeControls();
    FFrame->HideFetchingOverlay();
    if (CONotificationCenter)
      for (const char16_t* name : ProfilingNotifications)
        CONotificationCenter->removeAllObserver(this, QString::fromUtf16(name), FCSDataProfiling);
    // The core library freed the object with the exit: nothing is bound any more.
    FFrame->FinalizeDataProfilingControls();
    FCSDataProfiling = 0;
    // The saved widths are taken out as they are restored. The empty table left behind lets the
    // next run's completion save the user's widths afresh instead of keeping these.
    RestoreColumnWidths(std::exchange(FWidthsBeforeProfiling, {}));
    emit Exited();
  });
}

#include "scene/EngineProfilingObjects.h"

#include "scene/EngineDiagrams.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjects.h"
#include "store/EngineTexts.h"
#include "qdrawing_engine.h"
#include "vf_engine.h"
#include "GridDateTimeText.h"

#include <QHash>
#include <QSet>
#include <QLocale>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

struct TColourSlots {
  std::mutex Lock;
  QHash<int32_t, QRgb> Colours;
};

TColourSlots& ColourSlots()
{
  static TColourSlots colourSlots;
  return colourSlots;
}

// The bar colour before the program sets one (the option's default), and the spotlight's.
constexpr QRgb DefaultBarColour = qRgb(0x00, 0xA8, 0xC9);
constexpr QRgb DefaultSpotlightColour = qRgb(0xE0, 0x93, 0xE4);

// A bar of a column's diagram, named by what it shows (a text, a number range, a year and
// month): an object of the drawing library's list of that diagram.
class TProfilingBar final : public TEngineItem {
public:
  TProfilingBar(std::shared_ptr<const TColumnProfile> profile, int32_t bin)
      : Value(profile->Bins.at(bin).Label), Profile(std::move(profile)), Bin(bin)
  {}
  // Whether a cell's text stands for a value of the bar.
  bool Holds(const QString& text) const { return ProfileBinHolds(*Profile, Bin, text); }
  const QString Value;
  std::atomic<bool> Spotlighted = false;

private:
  const std::shared_ptr<const TColumnProfile> Profile;
  const int32_t Bin;
};

// The quality diagrams of the live profiling objects and the objects of their bars. An object
// leaves before it goes, under the lock, so a click never reaches one that is gone.
struct TDiagramBars {
  const TProfilingObject* Owner = nullptr;
  std::vector<TDeverirHandle> Bars;
};

struct TBarRegistry {
  std::mutex Lock;
  std::map<TDeverirHandle, TDiagramBars> Diagrams;
  // Every diagram of the live objects (the statistics' too) with its object, for its menu.
  std::map<TDeverirHandle, TProfilingObject*> Owners;
};

// An entry of a diagram's right-click menu; its texts live as long as it does.
class TProfilingMenuItem final : public TEngineItem {
public:
  TProfilingMenuItem(const QString& identifier, const QString& description, int32_t indent, bool checked,
                     int32_t actionType, std::function<void()> run)
      : Identifier(identifier.toUtf8()), Description(description.toUtf8()), Indent(indent), Checked(checked),
        ActionType(actionType), Run(std::move(run))
  {}
  const QByteArray Identifier;
  const QByteArray Description;
  const int32_t Indent;
  const bool Checked;
  const int32_t ActionType;
  const std::function<void()> Run;
};

class TProfilingMenu final : public TEngineItem {
public:
  ~TProfilingMenu() override
  {
    for (const TDeverirHandle item : Items)
      TakeItem(item);
  }
  std::vector<TDeverirHandle> Items;
};

TBarRegistry& BarRegistry()
{
  static TBarRegistry registry;
  return registry;
}

std::shared_ptr<TProfilingBar> Bar(TDeverirHandle handle) { return Find<TProfilingBar>(handle); }

// Replaces a diagram's objects by those of the profile's bars (none without a profile); true when
// one of the objects dropped was spotlighted.
bool ReplaceBars(TDeverirHandle diagram, const std::shared_ptr<const TColumnProfile>& profile)
{
  std::vector<TDeverirHandle> bars;
  for (int32_t bin = 0; profile && bin < profile->Bins.size(); ++bin)
    bars.push_back(AddItem(std::make_shared<TProfilingBar>(profile, bin)));
  {
    const std::lock_guard lock(BarRegistry().Lock);
    const auto entry = BarRegistry().Diagrams.find(diagram);
    if (entry != BarRegistry().Diagrams.end())
      std::swap(bars, entry->second.Bars);
  }
  bool spotlighted = false;
  for (const TDeverirHandle handle : bars)
    if (const auto bar = std::dynamic_pointer_cast<TProfilingBar>(TakeItem(handle)))
      spotlighted = bar->Spotlighted || spotlighted;
  return spotlighted;
}

// Draws the bars of the spotlighted values in the spotlight colour, the others in the bar colour.
void PaintSpotlight(TDeverirHandle diagram, const QSet<QString>& values)
{
  const auto state = ViewDiagramState(diagram);
  if (!state || !state->Scene)
    return;
  TChartScene scene = *state->Scene;
  for (TSceneMark& mark : scene.Marks)
    if (mark.Kind == TSceneMarkKind::Bar)
      mark.ColourIndex = values.contains(mark.Category) ? QDPSpotlightColourIndex : QDPBarColourIndex;
  scene.CustomColours.insert(QDPSpotlightColourIndex, ProfilingColour(0, DefaultSpotlightColour));
  SetDiagramScene(diagram, scene);
}

// A number in the user's form, as few digits as give it back, never in exponent form.
QString NumberText(double number) { return QLocale().toString(number, 'f', QLocale::FloatingPointShortest); }

// A computed number (a mean) as a reader takes it in: four decimals, or four significant digits
// for a number below 1, trailing zeros dropped; more digits only tell the arithmetic's noise.
QString ComputedNumberText(double number)
{
  constexpr int Decimals = 4;
  const double size = std::abs(number);
  const int decimals = size > 0 && size < 1 ? std::min(Decimals - 1 - int(std::floor(std::log10(size))), 15) : Decimals;
  return NumberText(QString::number(number, 'f', decimals).toDouble());
}

// A date reads as the grid beside the statistics shows it.
QString FigureText(const QVariant& value, TProfileKind kind)
{
  if (value.isNull())
    return u"-"_s;
  if (kind == TProfileKind::Date)
    return GridDateTimeText(value.typeId() == QMetaType::QDateTime ? value.toDateTime().toString(Qt::ISODateWithMs)
                                                                   : value.toString(),
                            {});
  bool isNumber = false;
  const double number = value.toDouble(&isNumber);
  if (isNumber && value.typeId() != QMetaType::QString)
    return NumberText(number);
  return value.toString();
}

// A column's diagram stands in the grid's title band, a column wide and 100 to 155 pixels high:
// the bars take the room, which a chart's axis titles, value labels and legend would leave them
// none of. Each bar tells its value and count when hovered; the full layout names the bars below
// them as well.
void FitIntoColumnHeader(TChartScene& scene, bool compact)
{
  scene.Legend.clear();
  scene.GridLines = false;
  scene.YAxis.Visible = false;
  scene.XAxis.Title.clear();
  scene.XAxis.Visible = !compact;
}

QString StateMessage(TProfileState state, const QString& error)
{
  switch (state) {
  case TProfileState::Analyzing:
    return u"Analyzing..."_s;
  case TProfileState::Stopped:
    return u"Stopped."_s;
  case TProfileState::Error:
    return error;
  default:
    return u"No data."_s;
  }
}

} // namespace

void SetProfilingColour(int32_t slot, QRgb colour)
{
  const std::lock_guard lock(ColourSlots().Lock);
  ColourSlots().Colours.insert(slot, colour);
}

QRgb ProfilingColour(int32_t slot, QRgb fallback)
{
  const std::lock_guard lock(ColourSlots().Lock);
  return ColourSlots().Colours.value(slot, fallback);
}

QList<std::pair<QString, QString>> ProfileFigures(const TColumnProfile& profile)
{
  const QLocale locale;
  QList<std::pair<QString, QString>> figures{
    {u"Column"_s, profile.Column},
    {u"Rows"_s, locale.toString(qlonglong(profile.Rows))},
    {u"NULL Values"_s, locale.toString(qlonglong(profile.Nulls))},
    {u"Distinct Values"_s, locale.toString(qlonglong(profile.Distinct))},
  };
  if (profile.Kind != TProfileKind::Other) {
    figures.append({u"Minimum"_s, FigureText(profile.Min, profile.Kind)});
    figures.append({u"Maximum"_s, FigureText(profile.Max, profile.Kind)});
  }
  if (profile.Mean)
    figures.append({u"Mean"_s, ComputedNumberText(*profile.Mean)});
  return figures;
}

TProfilingObject::TProfilingObject(TDeverirHandle context, std::shared_ptr<TConnectionExecutor> executor,
                                   const TProfileSource& from, QList<TDatasetColumn> columns)
    : FContext(context), FProfiler(std::move(executor), from, columns), FColumns(std::move(columns))
{
  FDrawingContext = VfContextCreate();
  for (qsizetype i = 0; i < FColumns.size(); ++i) {
    FQualityDiagrams.push_back(VfDiagramCreate());
    VfContextAddDiagram(FDrawingContext, FQualityDiagrams.back());
  }
  FStatisticsDiagram = VfDiagramCreate();
  VfContextAddDiagram(FDrawingContext, FStatisticsDiagram);
  {
    const std::lock_guard lock(BarRegistry().Lock);
    for (const TDeverirHandle diagram : FQualityDiagrams) {
      BarRegistry().Diagrams.emplace(diagram, TDiagramBars{this, {}});
      BarRegistry().Owners.emplace(diagram, this);
    }
    BarRegistry().Owners.emplace(FStatisticsDiagram, this);
  }
  FProfiler.OnColumnState = [this](int32_t column, TProfileState state) { ColumnStateChanged(column, state); };
}

TProfilingObject::~TProfilingObject()
{
  FStopped = true;
  FProfiler.Stop();
  FProfiler.Wait(-1);
  TakeItem(std::exchange(FMenu, 0));
  {
    const std::lock_guard lock(BarRegistry().Lock);
    BarRegistry().Owners.erase(FStatisticsDiagram);
    for (const TDeverirHandle diagram : FQualityDiagrams)
      BarRegistry().Owners.erase(diagram);
  }
  for (const TDeverirHandle diagram : FQualityDiagrams) {
    ReplaceBars(diagram, nullptr);
    const std::lock_guard lock(BarRegistry().Lock);
    BarRegistry().Diagrams.erase(diagram);
  }
  for (const TDeverirHandle diagram : FQualityDiagrams)
    VfDiagramFree(diagram);
  VfDiagramFree(FStatisticsDiagram);
  VfContextFree(FDrawingContext);
}

void TProfilingObject::Start(TDeverirHandle subject)
{
  FSubject = subject;
  FStopped = false;
  FProfiler.Start();
  for (int32_t column = 0; column < ColumnCount(); ++column)
    DrawColumn(column);
  DrawStatistics();
  NotificationPostToContext(FContext, "DataProfilingStarted", subject, nullptr);
  // A source without columns has nothing to wait for.
  if (ColumnCount() == 0)
    NotificationPostToContext(FContext, "DataProfilingCompleted", subject, nullptr);
}

void TProfilingObject::Stop()
{
  FStopped = true;
  FProfiler.Stop();
}

bool TProfilingObject::Wait(int timeoutMs) const { return FProfiler.Wait(timeoutMs); }

TDeverirHandle TProfilingObject::QualityDiagram(int32_t column) const
{
  return column >= 0 && column < int32_t(FQualityDiagrams.size()) ? FQualityDiagrams.at(size_t(column)) : 0;
}

void TProfilingObject::ShowStatistics(int64_t column)
{
  FStatisticsColumn = column >= 0 && column < ColumnCount() ? int32_t(column) : 0;
  DrawStatistics();
}

void TProfilingObject::SetCompact(bool compact)
{
  if (FCompact.exchange(compact) == compact)
    return;
  // The shown scenes change their layout only: their bars, and a spotlight on one, stay.
  {
    const std::lock_guard lock(FDrawLock);
    for (const TDeverirHandle diagram : FQualityDiagrams)
      if (const auto state = ViewDiagramState(diagram); state && state->Scene && state->Scene->Drawable) {
        TChartScene scene = *state->Scene;
        FitIntoColumnHeader(scene, compact);
        SetDiagramScene(diagram, scene);
      }
  }
  NotificationPostToContext(FContext, "DataProfilingColumnQualityAndDistributionDiagramLayoutChanged", FSubject,
                            nullptr);
}

void TProfilingObject::ColumnStateChanged(int32_t column, TProfileState state)
{
  DrawColumn(column);
  if (column == FStatisticsColumn)
    DrawStatistics();
  if (state == TProfileState::Analyzing || FStopped)
    return;
  for (int32_t i = 0; i < ColumnCount(); ++i)
    if (FProfiler.State(i) == TProfileState::Analyzing)
      return;
  // The last column to end tells it once, whichever thread it ended on.
  if (!FStopped.exchange(true))
    NotificationPostToContext(FContext, "DataProfilingCompleted", FSubject, nullptr);
}

void TProfilingObject::DrawColumn(int32_t column)
{
  // A column's state and its scene change together, whichever thread draws.
  const std::lock_guard lock(FDrawLock);
  const TProfileState state = FProfiler.State(column);
  const std::optional<TColumnProfile> profile = FProfiler.Profile(column);
  TChartScene scene;
  std::shared_ptr<const TColumnProfile> bars;
  if (state != TProfileState::Completed || !profile) {
    scene.Message = StateMessage(state, FProfiler.Error(column));
  } else {
    bars = std::make_shared<const TColumnProfile>(*profile);
    TChartData data;
    data.DimensionNames = {profile->Column};
    data.MeasureNames = {u"Rows"_s};
    for (const TProfileBin& bin : profile->Bins)
      data.Rows.append(QVariantList{bin.Label, qlonglong(bin.Count)});
    const QLocale locale;
    const QString title = u"%1 distinct, %2 NULL"_s.arg(locale.toString(qlonglong(profile->Distinct)),
                                                          locale.toString(qlonglong(profile->Nulls)));
    scene = BuildChartScene(ChartsChartVerticalBar, title, data);
    // A narrow column shows its counts on two lines rather than cut.
    scene.TitleLines = 2;
    FitIntoColumnHeader(scene, FCompact);
    scene.CustomColours.insert(QDPBarColourIndex, ProfilingColour(1, DefaultBarColour));
  }
  SetDiagramScene(QualityDiagram(column), scene);
  // Redrawn, the diagram's values are new objects: a spotlight on an old one has gone.
  if (ReplaceBars(QualityDiagram(column), bars))
    NotificationPostToContext(FContext, "DataProfilingSpotlightRows", FSubject, nullptr);
}

void TProfilingObject::DrawStatistics()
{
  const std::lock_guard lock(FDrawLock);
  const int32_t column = FStatisticsColumn;
  const TProfileState state = FProfiler.State(column);
  const std::optional<TColumnProfile> profile = FProfiler.Profile(column);
  TChartScene scene;
  if (state != TProfileState::Completed || !profile) {
    scene.Message = StateMessage(state, FProfiler.Error(column));
  } else {
    TChartData data;
    data.DimensionNames = {u"Statistic"_s, u"Value"_s};
    for (const auto& [name, value] : ProfileFigures(*profile))
      data.Rows.append(QVariantList{name, value});
    scene = BuildChartScene(ChartsChartTable, profile->Column, data);
  }
  SetDiagramScene(FStatisticsDiagram, scene);
}

TDeverirHandle TProfilingObject::MenuOf(TDeverirHandle diagram)
{
  TakeItem(std::exchange(FMenu, 0));
  auto menu = std::make_shared<TProfilingMenu>();
  const auto add = [&menu](const QString& identifier, const QString& description, int32_t indent, bool checked,
                           int32_t actionType, std::function<void()> run) {
    menu->Items.push_back(AddItem(
      std::make_shared<TProfilingMenuItem>(identifier, description, indent, checked, actionType, std::move(run))));
  };
  if (diagram == FStatisticsDiagram) {
    add(u"copy"_s, u"Copy Statistics"_s, 0, false, ProfilingMenuActionCopy, [this] { CopyStatistics(); });
    add({}, u"Go to Column"_s, 0, false, ProfilingMenuActionDefault, {});
    for (int32_t column = 0; column < ColumnCount(); ++column)
      add(FColumns.at(column).Name, FColumns.at(column).Name, 1, column == FStatisticsColumn,
          ProfilingMenuActionShowColumn, [this, column] { ShowStatistics(column); });
  } else {
    const auto found = std::find(FQualityDiagrams.begin(), FQualityDiagrams.end(), diagram);
    if (found == FQualityDiagrams.end())
      return 0;
    const int32_t column = int32_t(found - FQualityDiagrams.begin());
    add(u"copy"_s, u"Copy Distribution"_s, 0, false, ProfilingMenuActionCopy,
        [this, column] { CopyDistribution(column); });
    add(u"compact"_s, u"Compact Layout"_s, 0, FCompact, ProfilingMenuActionDefault, [this] { SetCompact(!FCompact); });
  }
  FMenu = AddItem(std::move(menu));
  return FMenu;
}

void TProfilingObject::CopyStatistics()
{
  const std::optional<TColumnProfile> profile = FProfiler.Profile(FStatisticsColumn);
  if (!profile)
    return;
  QStringList lines;
  for (const auto& [name, value] : ProfileFigures(*profile))
    lines.append(name + u'\t' + value);
  WritePasteboard(lines);
}

void TProfilingObject::CopyDistribution(int32_t column)
{
  const std::optional<TColumnProfile> profile = FProfiler.Profile(column);
  if (!profile)
    return;
  QStringList lines{profile->Column + u"\tRows"_s};
  for (const TProfileBin& bin : profile->Bins)
    lines.append(bin.Label + u'\t' + QString::number(bin.Count));
  WritePasteboard(lines);
}

void TProfilingObject::WritePasteboard(const QStringList& lines)
{
  QByteArray text = lines.join(u'\n').toUtf8();
  NotificationPostToContext(FContext, "DataProfilingWritePasteboard", FSubject, text.data());
}

bool TellProfilingDiagramHint(TDeverirHandle diagram, const QString& hint)
{
  TDeverirHandle context = 0;
  {
    const std::lock_guard lock(BarRegistry().Lock);
    const auto found = BarRegistry().Owners.find(diagram);
    if (found == BarRegistry().Owners.end())
      return false;
    context = found->second->Context();
  }
  QByteArray text = hint.toUtf8();
  NotificationPostToContext(context, "DataProfilingDiagramHintChanged", diagram, text.data());
  return true;
}

TDeverirHandle ProfilingDiagramMenu(TDeverirHandle diagram)
{
  TProfilingObject* owner = nullptr;
  {
    const std::lock_guard lock(BarRegistry().Lock);
    const auto found = BarRegistry().Owners.find(diagram);
    if (found == BarRegistry().Owners.end())
      return 0;
    owner = found->second;
  }
  return owner->MenuOf(diagram);
}

namespace {

// Sets each bar of the owner's diagrams as wanted answers, repaints the diagrams whose bars
// changed and tells that the spotlighted rows changed; false when no bar changed.
bool SetSpotlights(const TProfilingObject* owner,
                   const std::function<bool(TDeverirHandle diagram, const TProfilingBar& bar)>& wanted)
{
  TDeverirHandle context = 0;
  TDeverirHandle subject = 0;
  std::vector<std::pair<TDeverirHandle, QSet<QString>>> changed;
  {
    const std::lock_guard lock(BarRegistry().Lock);
    for (const auto& [shown, bars] : BarRegistry().Diagrams) {
      if (bars.Owner != owner)
        continue;
      // An object whose diagrams are registered lives: it leaves the registry before it goes.
      context = owner->Context();
      subject = owner->Subject();
      bool differs = false;
      QSet<QString> now;
      for (const TDeverirHandle handle : bars.Bars) {
        const auto bar = Bar(handle);
        if (!bar)
          continue;
        const bool on = wanted(shown, *bar);
        differs = bar->Spotlighted.exchange(on) != on || differs;
        if (on)
          now.insert(bar->Value);
      }
      if (differs)
        changed.emplace_back(shown, std::move(now));
    }
  }
  for (const auto& [shown, now] : changed)
    PaintSpotlight(shown, now);
  if (!changed.empty())
    NotificationPostToContext(context, "DataProfilingSpotlightRows", subject, nullptr);
  return !changed.empty();
}

// What a cell finds among the owner's bars: the bar of its column's diagram that holds its text
// (none for NULL), the diagram whose bars are spotlighted (one at a time) and how many are.
struct TCellSpotlight {
  std::shared_ptr<TProfilingBar> Held;
  TDeverirHandle SpotlightedDiagram = 0;
  int Spotlighted = 0;
};

TCellSpotlight CellSpotlight(const TProfilingObject& owner, int32_t column, const QString* text)
{
  TCellSpotlight found;
  const std::lock_guard lock(BarRegistry().Lock);
  const TDeverirHandle columnDiagram = owner.QualityDiagram(column);
  for (const auto& [shown, bars] : BarRegistry().Diagrams) {
    if (bars.Owner != &owner)
      continue;
    for (const TDeverirHandle handle : bars.Bars) {
      const auto bar = Bar(handle);
      if (!bar)
        continue;
      if (bar->Spotlighted) {
        found.SpotlightedDiagram = shown;
        ++found.Spotlighted;
      }
      if (shown == columnDiagram && text && !found.Held && bar->Holds(*text))
        found.Held = bar;
    }
  }
  return found;
}

} // namespace

bool SpotlightProfilingValue(TDeverirHandle diagram, const QString* value)
{
  const TProfilingObject* owner = nullptr;
  std::shared_ptr<TProfilingBar> picked;
  {
    const std::lock_guard lock(BarRegistry().Lock);
    const auto clicked = BarRegistry().Diagrams.find(diagram);
    if (clicked == BarRegistry().Diagrams.end())
      return false;
    owner = clicked->second.Owner;
    for (const TDeverirHandle handle : clicked->second.Bars)
      if (const auto bar = Bar(handle); bar && value && bar->Value == *value)
        picked = bar;
  }
  // A second click on a spotlighted value drops the spotlight; else the value is the only one,
  // and the bars of the object's other diagrams go dark too.
  if (picked && picked->Spotlighted)
    picked.reset();
  SetSpotlights(owner, [&picked](TDeverirHandle, const TProfilingBar& bar) { return &bar == picked.get(); });
  return true;
}

bool SpotlightProfilingCell(const TProfilingObject& owner, TSpotlightCommand command, int32_t column,
                            const QString* text)
{
  const TCellSpotlight cell = CellSpotlight(owner, column, text);
  const TProfilingBar* held = cell.Held.get();
  const TDeverirHandle columnDiagram = owner.QualityDiagram(column);
  std::function<bool(TDeverirHandle, const TProfilingBar&)> wanted;
  switch (command) {
  case TSpotlightCommand::This:
    wanted = [held](TDeverirHandle, const TProfilingBar& bar) { return &bar == held; };
    break;
  case TSpotlightCommand::Add:
    wanted = [held, columnDiagram](TDeverirHandle shown, const TProfilingBar& bar) {
      return shown == columnDiagram && (bar.Spotlighted || &bar == held);
    };
    break;
  case TSpotlightCommand::Remove:
    wanted = [held](TDeverirHandle, const TProfilingBar& bar) { return bar.Spotlighted && &bar != held; };
    break;
  case TSpotlightCommand::RemoveAll:
    wanted = [](TDeverirHandle, const TProfilingBar&) { return false; };
    break;
  case TSpotlightCommand::Invert:
    wanted = [spotlighted = cell.SpotlightedDiagram](TDeverirHandle shown, const TProfilingBar& bar) {
      return shown == spotlighted && !bar.Spotlighted;
    };
    break;
  }
  const bool namesBar = command == TSpotlightCommand::RemoveAll || command == TSpotlightCommand::Invert || held;
  return namesBar && SetSpotlights(&owner, wanted);
}

int32_t ProfilingSpotlightMenuMask(const TProfilingObject& owner, int32_t column, const QString* text)
{
  const TCellSpotlight cell = CellSpotlight(owner, column, text);
  int32_t mask = 0;
  if (cell.Held && !(cell.Held->Spotlighted && cell.Spotlighted == 1))
    mask |= SpotlightMenuThis;
  if (cell.Held && !cell.Held->Spotlighted && cell.SpotlightedDiagram == owner.QualityDiagram(column))
    mask |= SpotlightMenuAdd;
  if (cell.Held && cell.Held->Spotlighted)
    mask |= SpotlightMenuRemove;
  if (cell.Spotlighted > 0)
    mask |= SpotlightMenuRemoveAll | SpotlightMenuInvert;
  return mask;
}

} // namespace Engine

// The drawing side's entries.
namespace Engine {

namespace {

int32_t Channel(int32_t value) { return std::clamp(value, 0, 255); }

} // namespace

void QDPSetDefaultColor(int32_t slot, int32_t red, int32_t green, int32_t blue, double alpha)
{
  SetProfilingColour(slot, qRgba(Channel(red), Channel(green), Channel(blue), Channel(int32_t(alpha * 255 + 0.5))));
}

void QDPObtainDefaultColor(int32_t slot, int32_t* red, int32_t* green, int32_t* blue, double* alpha, uint8_t)
{
  const QRgb colour = ProfilingColour(slot, DefaultBarColour);
  if (red)
    *red = qRed(colour);
  if (green)
    *green = qGreen(colour);
  if (blue)
    *blue = qBlue(colour);
  if (alpha)
    *alpha = qAlpha(colour) / 255.0;
}

int64_t QdrawObtainObjectListCount(TDeverirHandle diagram)
{
  const std::lock_guard lock(BarRegistry().Lock);
  const auto entry = BarRegistry().Diagrams.find(diagram);
  return entry == BarRegistry().Diagrams.end() ? 0 : int64_t(entry->second.Bars.size());
}

TDeverirHandle QdrawObtainObjectListObject(TDeverirHandle diagram, int64_t index)
{
  const std::lock_guard lock(BarRegistry().Lock);
  const auto entry = BarRegistry().Diagrams.find(diagram);
  if (entry == BarRegistry().Diagrams.end() || index < 0 || index >= int64_t(entry->second.Bars.size()))
    return 0;
  return entry->second.Bars.at(size_t(index));
}

char* QdrawObjectObtainName(TDeverirHandle object)
{
  const auto bar = Bar(object);
  return bar ? DuplicateText(bar->Value.toUtf8()) : nullptr;
}

uint8_t QdrawObjectObtainSpotlighted(TDeverirHandle object)
{
  const auto bar = Bar(object);
  return bar && bar->Spotlighted ? 1 : 0;
}

// The program answers the context's drawing defaults from then on (nil callback: no more); its
// diagrams draw again in them.
void QDPSetContextCallback(TDeverirHandle context, void* user, TQDPContextCallback callback)
{
  if (UpdateViewContext(context, [&](TViewContextState& state) { state.Defaults = {user, callback}; }))
    RepaintContext(context);
}

void QDPSetContextZoomRatio(TDeverirHandle context, double ratio)
{
  if (!std::isfinite(ratio) || ratio <= 0)
    return;
  const double zoom = std::clamp(ratio, 0.25, 8.0);
  if (UpdateViewContext(context, [zoom](TViewContextState& state) { state.ContentZoom = zoom; }))
    RepaintContext(context);
}

int64_t QDPMenuItemCount(TDeverirHandle menu)
{
  const auto found = Find<TProfilingMenu>(menu);
  return found ? int64_t(found->Items.size()) : 0;
}

TDeverirHandle QDPMenuItemAtIndex(TDeverirHandle menu, int64_t index)
{
  const auto found = Find<TProfilingMenu>(menu);
  return found && index >= 0 && index < int64_t(found->Items.size()) ? found->Items.at(size_t(index)) : 0;
}

void QDPMenuItemInfo(TDeverirHandle item, const char** identifier, const char** description, int32_t* indent,
                     uint8_t* checked, uint8_t* enabled)
{
  const auto found = Find<TProfilingMenuItem>(item);
  if (identifier)
    *identifier = found ? found->Identifier.constData() : nullptr;
  if (description)
    *description = found ? found->Description.constData() : nullptr;
  if (indent)
    *indent = found ? found->Indent : 0;
  if (checked)
    *checked = found && found->Checked ? 1 : 0;
  if (enabled)
    *enabled = found ? 1 : 0;
}

int32_t QDPMenuItemActionType(TDeverirHandle item)
{
  const auto found = Find<TProfilingMenuItem>(item);
  return found ? found->ActionType : ProfilingMenuActionDefault;
}

void QDPRunMenuItem(TDeverirHandle item)
{
  // The item is held while it runs: a run that asks for a new menu frees the old one.
  if (const auto found = Find<TProfilingMenuItem>(item); found && found->Run)
    found->Run();
}

uint8_t QdrawObjectHoldsValue(TDeverirHandle object, const char* value)
{
  const auto bar = Bar(object);
  return bar && value && bar->Holds(QString::fromUtf8(value)) ? 1 : 0;
}

} // namespace Engine

// A profiling object over a SQLite table: each column's diagram shows its distribution once the
// column has ended (bars equal to a count by hand, the bar colour the drawing side was given),
// the statistics diagram lists the figures of the column asked for (the first for an index out
// of range), and a stop before the columns ran leaves every diagram saying so.
#include "scene/EngineDiagramPainter.h"
#include "scene/EngineDiagrams.h"
#include "scene/EngineProfilingObjects.h"
#include "qdrawing_engine.h"

#include "support/TestServers.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <map>

using namespace Qt::StringLiterals;

namespace {

constexpr int GenerousMs = 30000;

class EngineProfilingObjectsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    FSettings = Engine::SqliteConnection(FFolder.filePath(u"objects.sqlite"_s));
    FSettings.Database = FSettings.DatabasePath;
    Direct(u"CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(20))"_s);
    const char* names[] = {"tea", "coffee", "tea", "milk"};
    for (int i = 1; i <= 12; ++i)
      Direct(u"INSERT INTO items VALUES (?, ?)"_s,
             {i, i % 5 == 0 ? QVariant() : QVariant(QString::fromUtf8(names[i % 4]))});
    ASSERT_TRUE(FExecutor->Open(FSettings).isEmpty());
  }

  void TearDown() override
  {
    FExecutor->Close();
    QSqlDatabase::database(FConnection).close();
    QSqlDatabase::removeDatabase(FConnection);
  }

  QStringList Direct(const QString& sql, const QVariantList& values = {})
  {
    return DirectRows(FConnection, FSettings, sql, values);
  }

  std::unique_ptr<Engine::TProfilingObject> MakeObject()
  {
    const QString from = Engine::ProfileSource({{}, u"items"_s, {}}, Engine::TConnectionKind::Sqlite);
    return std::make_unique<Engine::TProfilingObject>(
      0, FExecutor, from, QList<Engine::TDatasetColumn>{{u"id"_s, DatasetFieldTypeInt}, {u"name"_s, DatasetFieldTypeString}});
  }

  static QJsonObject Scene(TDeverirHandle diagram)
  {
    return QJsonDocument::fromJson(Engine::DiagramSceneJson(diagram)).object();
  }

  // The texts of a table scene's cells, row by row.
  static QStringList CellTexts(const QJsonObject& scene)
  {
    QStringList texts;
    for (const QJsonValue& mark : scene[u"marks"_s].toArray())
      if (mark[u"kind"_s].toString() == u"cell"_s)
        texts.append(mark[u"text"_s].toString());
    return texts;
  }

  QTemporaryDir FFolder;
  Engine::TConnectionSettings FSettings;
  const QString FConnection = u"profiling-objects"_s;
  std::shared_ptr<Engine::TConnectionExecutor> FExecutor = std::make_shared<Engine::TConnectionExecutor>();
};

TEST_F(EngineProfilingObjectsTest, DiagramsShowEachColumnOnceItHasEnded)
{
  Engine::QDPSetDefaultColor(1, 10, 20, 30, 1.0);
  const auto object = MakeObject();
  object->Start(0);
  ASSERT_TRUE(object->Wait(GenerousMs));
  ASSERT_EQ(object->State(1), Engine::TProfileState::Completed);

  // The texts' bars: the most frequent names with their counts, as GROUP BY counts them.
  const QJsonObject names = Scene(object->QualityDiagram(1));
  EXPECT_TRUE(names[u"drawable"_s].toBool());
  std::map<QString, int> bars;
  for (const QJsonValue& mark : names[u"marks"_s].toArray())
    if (mark[u"kind"_s].toString() == u"bar"_s)
      bars[mark[u"category"_s].toString()] = mark[u"value"_s].toInt();
  std::map<QString, int> byHand;
  for (const QString& row : Direct(u"SELECT name, COUNT(*) FROM items WHERE name IS NOT NULL GROUP BY name"_s))
    byHand[row.section(u'|', 0, 0)] = row.section(u'|', 1).toInt();
  EXPECT_EQ(bars, byHand);
  EXPECT_EQ(names[u"title"_s].toString(), u"3 distinct, 2 NULL"_s);
  EXPECT_EQ(names[u"customColours"_s][u"0"_s].toString(), u"#0a141e"_s);
  EXPECT_EQ(Engine::ProfileFigures(*object->Profile(1)).value(3).second, u"3"_s);

  // The statistics: the column asked for, else the first.
  const struct {
    int64_t Asked;
    QString Column;
    QString Distinct;
  } cases[] = {{1, u"name"_s, u"3"_s}, {0, u"id"_s, u"12"_s}, {7, u"id"_s, u"12"_s}, {-1, u"id"_s, u"12"_s}};
  for (const auto& c : cases) {
    object->ShowStatistics(c.Asked);
    const QStringList cells = CellTexts(Scene(object->StatisticsDiagram()));
    EXPECT_EQ(cells.value(cells.indexOf(u"Column"_s) + 1), c.Column) << c.Asked;
    EXPECT_EQ(cells.value(cells.indexOf(u"Distinct Values"_s) + 1), c.Distinct) << c.Asked;
  }
  EXPECT_EQ(object->QualityDiagram(2), 0u);
  EXPECT_EQ(object->QualityDiagram(-1), 0u);
}

TEST_F(EngineProfilingObjectsTest, AStopBeforeTheColumnsRanLeavesEveryDiagramStopped)
{
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  FExecutor->Post([released](QSqlDatabase&) {
    released.wait();
    return QString();
  });
  const auto object = MakeObject();
  object->Start(0);
  EXPECT_EQ(Scene(object->QualityDiagram(0))[u"message"_s].toString(), u"Analyzing..."_s);
  object->Stop();
  release.set_value();
  ASSERT_TRUE(object->Wait(GenerousMs));
  for (int32_t column = 0; column < object->ColumnCount(); ++column) {
    EXPECT_EQ(object->State(column), Engine::TProfileState::Stopped) << column;
    EXPECT_EQ(Scene(object->QualityDiagram(column))[u"message"_s].toString(), u"Stopped."_s) << column;
  }
  EXPECT_EQ(Scene(object->StatisticsDiagram())[u"message"_s].toString(), u"Stopped."_s);
}

// A view control of a given size on a diagram, as the data editor's grid header places one: it
// draws into an image and takes clicks.
class TProfilingView {
public:
  TProfilingView(TDeverirHandle context, TDeverirHandle diagram, const QSize& size)
    : FControl(Engine::CreateViewControl(Engine::TViewControlKind::View)), FSize(size)
  {
    Engine::UpdateViewControl(FControl, [this](Engine::TViewControlState& state) { state.Callback = {this, &Answer}; });
    Engine::VfContextAddControl(context, FControl);
    Engine::VfContextSetActiveDiagram(context, FControl, diagram);
  }
  ~TProfilingView() { Engine::FreeViewControl(FControl); }

  QImage Paint() const
  {
    QImage image(FSize, QImage::Format_RGB32);
    QPainter painter(&image);
    TVFEvent event{};
    event.width = FSize.width();
    event.height = FSize.height();
    event.painter = &painter;
    event.background = 0xFFFFFF;
    event.foreground = 0x000000;
    Send(vfEventPaint, event);
    return image;
  }

  void Click(const QPoint& at) const
  {
    for (const int32_t kind : {vfEventMousePress, vfEventMouseRelease}) {
      TVFEvent event{};
      event.x = at.x();
      event.y = at.y();
      event.button = vfButtonLeft;
      Send(kind, event);
    }
  }

  std::shared_ptr<const Engine::TChartScene> Scene() const { return Engine::ControlShownScene(FControl); }

private:
  static void Answer(void* user, int32_t message, uint64_t wParam, int64_t)
  {
    if (message != vfMessageGetControlSize)
      return;
    auto& size = *reinterpret_cast<TVFControlSize*>(wParam);
    size.width = static_cast<TProfilingView*>(user)->FSize.width();
    size.height = static_cast<TProfilingView*>(user)->FSize.height();
  }
  void Send(int32_t kind, TVFEvent& event) const
  {
    event.kind = kind;
    Engine::VfControlHandleMessage(FControl, 0, kind, reinterpret_cast<uint64_t>(&event), 0);
  }

  TDeverirHandle FControl;
  QSize FSize;
};

// Where the pixels of a colour lie.
QRect BoundsOf(const QImage& image, QRgb colour)
{
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) | 0xFF000000u) == (colour | 0xFF000000u))
        bounds |= QRect(x, y, 1, 1);
  return bounds;
}

// The names of a column diagram's spotlighted bars.
QStringList SpotlightedBars(TDeverirHandle diagram)
{
  QStringList names;
  for (int64_t i = 0; i < Engine::QdrawObtainObjectListCount(diagram); ++i) {
    const TDeverirHandle bar = Engine::QdrawObtainObjectListObject(diagram, i);
    if (!Engine::QdrawObjectObtainSpotlighted(bar))
      continue;
    char* name = Engine::QdrawObjectObtainName(bar);
    names.append(QString::fromUtf8(name));
    Engine::QdrawFreeString(name);
  }
  return names;
}

// The zoom of the grid the diagrams sit in: at twice the zoom a control draws its diagram as one
// of half its size would, twice as large, and a click lands on the bar drawn under it.
TEST_F(EngineProfilingObjectsTest, TheContextsZoomScalesTheDiagramsDrawingAndWhereClicksLand)
{
  const auto object = MakeObject();
  object->Start(0);
  ASSERT_TRUE(object->Wait(GenerousMs));
  const TDeverirHandle context = object->DrawingContext();
  const TDeverirHandle diagram = object->QualityDiagram(1);
  const TProfilingView small(context, diagram, QSize(160, 100));
  const TProfilingView large(context, diagram, QSize(320, 200));
  const auto scene = small.Scene();
  ASSERT_TRUE(scene && scene->Drawable);
  const auto tea = std::find_if(scene->Marks.begin(), scene->Marks.end(), [](const Engine::TSceneMark& mark) {
    return mark.Kind == Engine::TSceneMarkKind::Bar && mark.Category == u"tea"_s;
  });
  ASSERT_NE(tea, scene->Marks.end());
  const QRgb bar = Engine::DiagramPainter::SceneColour(*scene, tea->ColourIndex, false).rgb();
  const QRectF teaBox =
    Engine::DiagramPainter::MarkBounds(*scene, QRectF(0, 0, 160, 100), int(tea - scene->Marks.begin()));

  Engine::QDPSetContextZoomRatio(context, 1.0);
  const QRect atOne = BoundsOf(small.Paint(), bar);
  ASSERT_FALSE(atOne.isEmpty());

  Engine::QDPSetContextZoomRatio(context, 2.0);
  const QRect atTwo = BoundsOf(large.Paint(), bar);
  const QRect expected(atOne.topLeft() * 2, atOne.size() * 2);
  for (const auto& [drawn, wanted] :
       {std::pair{atTwo.left(), expected.left()}, std::pair{atTwo.top(), expected.top()},
        std::pair{atTwo.right(), expected.right()}, std::pair{atTwo.bottom(), expected.bottom()}})
    EXPECT_NEAR(drawn, wanted, 2) << "bars at zoom 1 " << atOne.x() << "," << atOne.y() << " " << atOne.width() << "x"
                                  << atOne.height();
  // A ratio that is no zoom leaves the last one.
  Engine::QDPSetContextZoomRatio(context, 0);
  EXPECT_EQ(BoundsOf(large.Paint(), bar), atTwo);

  large.Click((teaBox.center() * 2).toPoint());
  EXPECT_EQ(SpotlightedBars(diagram), QStringList{u"tea"_s});
}

// Figures read as a person writes them: as few digits as give the value back, never in exponent
// form, and a mean to four decimals (four significant digits below 1), trailing zeros dropped.
TEST(EngineProfilingFigures, NumbersShowAsFewDigitsAsHoldTheirValue)
{
  const QLocale saved;
  QLocale::setDefault(QLocale::c());
  const struct {
    QVariant Min;
    QVariant Max;
    double Mean;
    QString MinText;
    QString MaxText;
    QString MeanText;
  } cases[] = {
    {0.1, 1e20, 985.905699999994, u"0.1"_s, u"100000000000000000000"_s, u"985.9057"_s},
    {qlonglong(-3), qlonglong(12), 2.5, u"-3"_s, u"12"_s, u"2.5"_s},
    {1.25e-7, 3.0, 1.0 / 3, u"0.000000125"_s, u"3"_s, u"0.3333"_s},
    {qlonglong(1), qlonglong(40000), 12345.678912345, u"1"_s, u"40000"_s, u"12345.6789"_s},
    {0.0001, 0.001, 0.000123456789, u"0.0001"_s, u"0.001"_s, u"0.0001235"_s},
    {qlonglong(-9), qlonglong(9), -0.1250004, u"-9"_s, u"9"_s, u"-0.125"_s},
  };
  for (const auto& c : cases) {
    Engine::TColumnProfile profile;
    profile.Column = u"n"_s;
    profile.Kind = Engine::TProfileKind::Number;
    profile.Min = c.Min;
    profile.Max = c.Max;
    profile.Mean = c.Mean;
    QMap<QString, QString> figures;
    for (const auto& [name, value] : Engine::ProfileFigures(profile))
      figures.insert(name, value);
    EXPECT_EQ(figures.value(u"Minimum"_s), c.MinText);
    EXPECT_EQ(figures.value(u"Maximum"_s), c.MaxText);
    EXPECT_EQ(figures.value(u"Mean"_s), c.MeanText);
  }
  QLocale::setDefault(saved);
}

// The drawing side's menus of a profiling object's diagrams, read and run through its entries.
TEST_F(EngineProfilingObjectsTest, DiagramMenusListTheirItemsAndRunThem)
{
  const auto object = MakeObject();
  object->Start(0);
  ASSERT_TRUE(object->Wait(GenerousMs));
  struct TItem {
    QString Identifier;
    QString Description;
    int32_t Indent;
    bool Checked;
    int32_t Action;
    TDeverirHandle Handle;
  };
  const auto items = [](TDeverirHandle menu) {
    QList<TItem> read;
    for (int64_t i = 0; i < Engine::QDPMenuItemCount(menu); ++i) {
      TItem item{{}, {}, 0, false, 0, Engine::QDPMenuItemAtIndex(menu, i)};
      const char* identifier = nullptr;
      const char* description = nullptr;
      uint8_t checked = 0;
      uint8_t enabled = 0;
      Engine::QDPMenuItemInfo(item.Handle, &identifier, &description, &item.Indent, &checked, &enabled);
      EXPECT_TRUE(enabled);
      item.Identifier = QString::fromUtf8(identifier);
      item.Description = QString::fromUtf8(description);
      item.Checked = checked != 0;
      item.Action = Engine::QDPMenuItemActionType(item.Handle);
      read.append(item);
    }
    return read;
  };

  // The statistics list the columns, the one shown checked; running one shows its figures.
  const QList<TItem> statistics = items(Engine::ProfilingDiagramMenu(object->StatisticsDiagram()));
  ASSERT_EQ(statistics.size(), 4);
  EXPECT_EQ(statistics.at(0).Action, Engine::ProfilingMenuActionCopy);
  EXPECT_EQ(statistics.at(1).Description, u"Go to Column"_s);
  for (int column = 0; column < 2; ++column) {
    const TItem& item = statistics.at(2 + column);
    EXPECT_EQ(item.Identifier, column == 0 ? u"id"_s : u"name"_s);
    EXPECT_EQ(item.Indent, 1);
    EXPECT_EQ(item.Checked, column == 0);
    EXPECT_EQ(item.Action, Engine::ProfilingMenuActionShowColumn);
  }
  Engine::QDPRunMenuItem(statistics.at(3).Handle);
  EXPECT_EQ(object->StatisticsColumn(), 1);

  // A column's diagram switches the layout, its item checked while it is compact.
  const QList<TItem> column = items(Engine::ProfilingDiagramMenu(object->QualityDiagram(1)));
  ASSERT_EQ(column.size(), 2);
  EXPECT_EQ(column.at(0).Action, Engine::ProfilingMenuActionCopy);
  EXPECT_TRUE(column.at(1).Checked);
  Engine::QDPRunMenuItem(column.at(1).Handle);
  EXPECT_FALSE(object->IsCompact());
  EXPECT_FALSE(items(Engine::ProfilingDiagramMenu(object->QualityDiagram(1))).at(1).Checked);
  // A menu asked for again frees the last one: its items are gone.
  EXPECT_EQ(Engine::QDPMenuItemActionType(column.at(0).Handle), Engine::ProfilingMenuActionDefault);
  EXPECT_EQ(Engine::ProfilingDiagramMenu(0), 0u);
}

} // namespace

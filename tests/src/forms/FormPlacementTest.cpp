// Window positions in the settings store: pixels and milli-points written side by side, the
// milli-points winning on reading, so a window keeps its physical size across screen scales.
#include "forms/BaseForm.h"
#include "forms/FormPlacement.h"
#include "platform/DeverirRegistry.h"

#include "src/platform/ScopedEnvironment.h"
#include "src/platform/TemporaryRegistry.h"
#include "support/ScreenScale.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString Key = u"Software\\Ambervale\\DeverirOrvanta\\Pos"_s;

class FormPlacement : public testing::Test {
protected:
  static std::optional<uint32_t> Stored(const QString& name)
  {
    TDeverirRegistry reg;
    return reg.OpenKeyReadOnly(Key) ? reg.ReadDword(name) : std::nullopt;
  }
  static void Store(const QList<QPair<QString, uint32_t>>& values)
  {
    TDeverirRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, true));
    for (const auto& [name, value] : values)
      reg.WriteDword(name, value);
  }
  static QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

  TTemporaryRegistry FRegistry;
  TScreenScale FScale{1.0f};
};

struct TPlacementConversionCase {
  int Value;
  float Scale;
  int MilliPt;
};

TEST_F(FormPlacement, MilliPointsRoundToNearestWithTiesToEven)
{
  for (const TPlacementConversionCase& c :
       {TPlacementConversionCase{100, 1.0f, 100000}, TPlacementConversionCase{150, 1.5f, 100000},
        TPlacementConversionCase{1, 1.5f, 667}, TPlacementConversionCase{-3, 2.0f, -1500}}) {
    EXPECT_EQ(PixelToMilliPtByScale(c.Value, c.Scale), c.MilliPt) << c.Value << " at " << c.Scale;
    EXPECT_EQ(MilliPtToPixelByScale(c.MilliPt, c.Scale), c.Value) << c.MilliPt << " at " << c.Scale;
  }
  // 2.5 pixels round to 2, 3.5 to 4.
  EXPECT_EQ(MilliPtToPixelByScale(2500, 1.0f), 2);
  EXPECT_EQ(MilliPtToPixelByScale(3500, 1.0f), 4);
}

// Written on a screen of one scale and read back on one of another: the milli-points carry
// the physical size over; read at the scale it was written at, it comes back unchanged.
TEST_F(FormPlacement, APositionRoundTripsAtTwoScales)
{
  struct TCase {
    float SaveScale, LoadScale;
  };
  for (const TCase& c : {TCase{1.0f, 1.0f}, TCase{1.5f, 1.5f}, TCase{1.5f, 1.0f}, TCase{1.0f, 2.0f}}) {
    SCOPED_TRACE(testing::Message() << "saved at " << c.SaveScale << ", read at " << c.LoadScale);
    const QRect work = WorkArea();
    const QRect saved(work.left() + 40, work.top() + 30, 120, 90);
    FScale.Set(c.SaveScale);
    {
      TBaseForm form;
      form.setGeometry(saved);
      ASSERT_TRUE(SaveFormPosition(Key, &form));
    }
    EXPECT_EQ(Stored(u"Left"_s), uint32_t(saved.left()));
    EXPECT_EQ(Stored(u"Width"_s), uint32_t(saved.width()));
    EXPECT_EQ(Stored(u"WidthMilliPt"_s), uint32_t(PixelToMilliPtByScale(saved.width(), c.SaveScale)));
    EXPECT_EQ(Stored(u"Maximize"_s), 0u);

    FScale.Set(c.LoadScale);
    TBaseForm form;
    form.setGeometry(work.left() + 200, work.top() + 200, 50, 50);
    ASSERT_TRUE(RestoreFormPosition(Key, &form, true));
    const float ratio = c.LoadScale / c.SaveScale;
    EXPECT_EQ(form.width(), qRound(saved.width() * ratio));
    EXPECT_EQ(form.height(), qRound(saved.height() * ratio));
    EXPECT_EQ(form.x(), qRound(saved.left() * ratio));
  }
}

TEST_F(FormPlacement, PixelsAloneRestoreTheOriginAndKeepTheDesignedSize)
{
  const QRect work = WorkArea();
  Store({{u"Left"_s, uint32_t(work.left() + 50)}, {u"Top"_s, uint32_t(work.top() + 60)}});
  FScale.Set(1.5f);
  TBaseForm form;
  form.resize(100, 80);
  ASSERT_TRUE(RestoreFormPosition(Key, &form, true));
  EXPECT_EQ(form.pos(), QPoint(work.left() + 50, work.top() + 60));
  EXPECT_EQ(form.size(), QSize(100, 80));
}

TEST_F(FormPlacement, AWindowWiderThanTheWorkAreaIsFittedInsideIt)
{
  const QRect work = WorkArea();
  Store({{u"Left"_s, uint32_t(work.left())},
         {u"Top"_s, uint32_t(work.top() + 10)},
         {u"Width"_s, uint32_t(work.width() + 300)},
         {u"Height"_s, 100}});
  TBaseForm form;
  ASSERT_TRUE(RestoreFormPosition(Key, &form, true));
  EXPECT_EQ(form.width(), work.width() - form.GetScaledValue(16));
  EXPECT_EQ(form.x(), work.left() + form.GetScaledValue(8));
}

TEST_F(FormPlacement, RestoreNeverMaximisesAndAMissingKeyChangesNothing)
{
  const QRect work = WorkArea();
  Store({{u"Maximize"_s, 1}, {u"Left"_s, uint32_t(work.left() + 20)}, {u"Top"_s, uint32_t(work.top() + 20)}});
  TBaseForm form;
  ASSERT_TRUE(RestoreFormPosition(Key, &form, false));
  EXPECT_FALSE(form.isMaximized());
  bool maximized = false;
  ASSERT_TRUE(LoadFormPosition(Key, &form, false, maximized));
  EXPECT_TRUE(maximized) << "LoadFormPosition reports the flag for the caller to apply";

  const QPoint before = form.pos();
  EXPECT_FALSE(RestoreFormPosition(Key + u"\\Missing"_s, &form, true));
  EXPECT_EQ(form.pos(), before);
  EXPECT_FALSE(RestoreFormPosition(Key, nullptr, true));
}

// The settings folder a child run at 2x saves into; unset outside that run.
constexpr const char* ChildConfigVariable = "DEVERIR_PLACEMENT_CONFIG";
const QRect TwoTimesGeometry(40, 30, 300, 200);

// Run only as the child of the next test, with Qt's scale factor at 2.
TEST(FormPlacementAtTwoTimes, SavesAWindow)
{
  if (!qEnvironmentVariableIsSet(ChildConfigVariable))
    GTEST_SKIP() << "runs as the child of FormPlacementAcrossSessions";
  ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
  TScopedEnvironment environment;
  environment.Set("XDG_CONFIG_HOME", qgetenv(ChildConfigVariable));
  TBaseForm form;
  form.setGeometry(TwoTimesGeometry);
  ASSERT_TRUE(SaveFormPosition(Key, &form));
}

// Qt's window sizes are device-independent already: a window saved in a 2x session comes back
// at the same size in a 1x one, not at half of it.
TEST(FormPlacementAcrossSessions, ASizeSavedAtTwoTimesComesBackTheSameAtOneTime)
{
  const TTemporaryRegistry registry;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(ChildConfigVariable), qEnvironmentVariable("XDG_CONFIG_HOME"));
  environment.insert(u"QT_SCALE_FACTOR"_s, u"2"_s);
  environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=FormPlacementAtTwoTimes.*"_s});
  ASSERT_TRUE(child.waitForFinished(120000));
  ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();

  ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0);
  TBaseForm form;
  form.setGeometry(200, 200, 50, 50);
  ASSERT_TRUE(RestoreFormPosition(Key, &form, true));
  EXPECT_EQ(form.size(), TwoTimesGeometry.size());
}

} // namespace

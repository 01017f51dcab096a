// The options dialog's grid settings reach the data grids that follow the options: row shading
// and grouped numbers change in an open grid as soon as OK is pressed.
#include "grid/GridOptions.h"

#include "shell/OptionForm.h"
#include "startup/OptionsLoading.h"
#include "theme/ThemeStyle.h"

#include "src/platform/TemporaryRegistry.h"
#include "support/DeverirGridFixture.h"
#include "support/LoadedOptionsScope.h"
#include "support/Waiting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

class OptionsGridDisplayTest : public DeverirGridFixture {
protected:
  void SetUp() override
  {
    MakeDatabase();
    Exec("CREATE TABLE nums (id INTEGER PRIMARY KEY, big INTEGER)");
    ASSERT_TRUE(Direct().transaction());
    for (int i = 1; i <= 12; ++i)
      Exec("INSERT INTO nums VALUES (?, ?)", {i, i * 1000000});
    ASSERT_TRUE(Direct().commit());
    OpenTable(u"nums"_s);
    // The options as start-up loads them from an empty store.
    LoadOptions();
    ShowGrid();
    FollowGridOptions(*FGrid);
    FGrid->setCurrentIndex({});
    ApplyLightStyle(false);
    QApplication::processEvents();
  }

  void TearDown() override
  {
    DeverirGridFixture::TearDown();
    const bool dark = FLoaded->Found.DeverirTheme == themeDark;
    FLoaded.reset();
    dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
  }

  QColor Background(int row) const
  {
    const QImage image = FGrid->grab().toImage();
    const QRect cell = FGrid->visualRect(FGrid->model()->index(row, 0));
    return image.pixelColor(FGrid->viewport()->mapTo(FGrid.get(), cell.topLeft() + QPoint(3, 3)));
  }

  QString Text(int row) const { return FGrid->model()->index(row, 1).data().toString(); }

  template <class T>
  static T* Control(TOptionForm& form, const QString& name)
  {
    T* control = form.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name.toStdString();
    return control;
  }

  TTemporaryRegistry FRegistry;
  // What loading the options changes, as the test found it.
  std::optional<TLoadedOptionsScope> FLoaded{std::in_place};
};

TEST_F(OptionsGridDisplayTest, OKReshadesTheRowsAndGroupsTheNumbersOfAnOpenGrid)
{
  // The defaults: every third row shaded, numbers as they are.
  const QColor base = FGrid->palette().color(QPalette::Base);
  const QColor shade = FGrid->palette().color(QPalette::AlternateBase);
  EXPECT_EQ(Background(1), base);
  EXPECT_EQ(Background(2), shade);
  EXPECT_EQ(Text(1), u"2000000"_s);

  TOptionForm form;
  form.show();
  // The grid's settings live on the Records and Format pages, which the dialog builds and reads
  // but keeps out of its tree.
  auto* shading = Control<QComboBox>(form, u"cbRowShading"_s);
  auto* grouping = Control<QCheckBox>(form, u"ckShowThousandsSeparator"_s);
  auto* locale = Control<QCheckBox>(form, u"ckUseLocaleNumberFormat"_s);
  ASSERT_TRUE(shading && grouping && locale);
  shading->setCurrentIndex(shading->findData(int(grsAltRows)));
  ASSERT_GE(shading->currentIndex(), 0);
  grouping->setChecked(true);
  locale->setChecked(false);
  form.btOK->click();
  ASSERT_EQ(form.result(), QDialog::Accepted);

  EXPECT_EQ(DeverirOptions.RowShading, grsAltRows);
  EXPECT_EQ(Text(1), u"2,000,000"_s);
  EXPECT_TRUE(ProcessEventsUntil([&] { return Background(1) == shade && Background(2) == base; }, GenerousMs))
    << Background(1).name().toStdString() << " " << Background(2).name().toStdString();

  // Cancel changes nothing.
  TOptionForm again;
  Control<QComboBox>(again, u"cbRowShading"_s)->setCurrentIndex(0);
  again.btCancel->click();
  EXPECT_EQ(Background(1), shade);
}

// A colour option at its default leaves the grid's colour to the palette; one the user chose is
// the grid's, per theme for the edit colour.
TEST(OptionsGridColorsTest, DefaultColoursFollowThePaletteAndChosenOnesStay)
{
  TDeverirOptions defaults{};
  defaults.GridColor1 = 0x00FFFFFF;
  defaults.GridColor2 = 0x00F9F9F9;
  defaults.GridColor3 = 0x00FFFAF5;
  defaults.GridEditColor = 0x0026A7FF;
  defaults.GridEditColorDark = 0x00006AD2;
  defaults.RowShading = grsEveryThirdRow;
  TDeverirOptions options = defaults;
  TGridColors colors = GridColorsFromOptions(options, defaults);
  EXPECT_FALSE(colors.Color1.isValid());
  EXPECT_FALSE(colors.Color2.isValid());
  EXPECT_FALSE(colors.Color3.isValid());
  EXPECT_FALSE(colors.EditColor.isValid());
  EXPECT_FALSE(colors.EditColorDark.isValid());
  EXPECT_EQ(colors.RowShading, grsEveryThirdRow);
  options.GridColor2 = 0x00E0E0E0;
  options.GridEditColorDark = 0x00000080; // dark red, blue byte first
  colors = GridColorsFromOptions(options, defaults);
  EXPECT_EQ(colors.Color2, QColor(0xE0, 0xE0, 0xE0));
  EXPECT_EQ(colors.EditColorDark, QColor(0x80, 0x00, 0x00));
  EXPECT_FALSE(colors.EditColor.isValid());
}

} // namespace

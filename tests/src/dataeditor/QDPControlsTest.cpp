// The profiling diagrams' binding: a right-click menu built from its items' indents (a deeper
// item below the last shallower one, a shallower one back to its level), a click reaching the
// item, an empty menu context building nothing; and the context's answers to the drawing side's
// defaults requests (the palette's text colour in each theme, the grid font at its size and two points larger,
// other requests and unknown contexts left alone).
#include "core/DeverirOptions.h"
#include "dataeditor/QDPControls.h"
#include "engine/LibQDrawing.h"
#include "engine/LibVF.h"
#include "engine/QDPContext.h"
#include "engine/VFView.h"
#include "qdrawing.h"
#include "theme/ThemeStyle.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace Qt::StringLiterals;

namespace {

TEST(QDPControlsTest, MenuItemsNestByTheirIndents)
{
  QMenu menu;
  // The last three values are the indent, the check mark and whether the item is enabled. The
  // indents 0, 1, 1, 2, 0, 0 put B and C under A and D under C, and E and F return to the top
  // level, which leaves three top entries.
  const QList<TQDPRightClickMenuItem> items{
    {1, u"a"_s, u"A"_s, 0, false, true}, {2, u"b"_s, u"B"_s, 1, true, true}, {3, u"c"_s, u"C"_s, 1, false, true},
    {4, u"d"_s, u"D"_s, 2, false, false}, {5, u"e"_s, u"E"_s, 0, false, true}, {0, u"f"_s, u"F"_s, 0, false, true}};
  QList<TDeverirHandle> clicked;
  BuildRightClickMenu(&menu, items, [&clicked](TDeverirHandle item) { clicked.append(item); });
  const QList<QAction*> top = menu.actions();
  ASSERT_EQ(top.size(), 3);
  EXPECT_EQ(top.at(0)->text(), u"A"_s);
  EXPECT_EQ(top.at(1)->text(), u"E"_s);
  ASSERT_NE(top.at(0)->menu(), nullptr);
  const QList<QAction*> underA = top.at(0)->menu()->actions();
  ASSERT_EQ(underA.size(), 2);
  EXPECT_TRUE(underA.at(0)->isChecked());
  EXPECT_EQ(underA.at(1)->text(), u"C"_s);
  ASSERT_NE(underA.at(1)->menu(), nullptr);
  // value(0) gives null for an empty submenu where at(0) would assert, so a missing D is reported
  // by the next check.
  QAction* d = underA.at(1)->menu()->actions().value(0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->text(), u"D"_s);
  EXPECT_FALSE(d->isEnabled());
  EXPECT_EQ(top.at(1)->menu(), nullptr);
  // A disabled action ignores trigger(), so D is enabled first to show that a click passes its
  // handle 4 to the callback.
  d->setEnabled(true);
  d->trigger();
  top.at(2)->trigger(); // no item behind it
  EXPECT_EQ(clicked, QList<TDeverirHandle>{4});

  // Building again starts from an empty menu; no items build nothing.
  BuildRightClickMenu(&menu, {}, nullptr);
  EXPECT_TRUE(menu.actions().isEmpty());
}

TEST(QDPControlsTest, ARightClickWithoutAMenuContextPopsUpAnEmptyMenu)
{
  TQDPDiagramControl control(nullptr);
  // The braces set every other member to zero, so the request carries a context type but no menu
  // context.
  TVFDiagramRightClickParam param{};
  param.clientContextType = 1;
  control.DiagramRightClickMenu(param);
  ASSERT_NE(control.LastMenu(), nullptr);
  EXPECT_TRUE(control.LastMenu()->actions().isEmpty());
  // The menu was really popped up, and the call returned without waiting for a choice, so the test
  // has to close it.
  control.LastMenu()->close();
}

class QDPContextTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    LoadLibVF();
    LoadLibQDrawing();
    // If a library did not load, the assertion ends SetUp before any context exists. GoogleTest
    // then skips the test body but still runs TearDown.
    ASSERT_EQ(LibVFLoadState(), lsLoaded);
    ASSERT_EQ(LibQDrawingLoadState(), lsLoaded);
    FHandle = LibVF::vf_contextCreate();
    FContext = std::make_unique<TQDPContext>(nullptr, FHandle);
    FContext->SetFontSize(11);
  }
  void TearDown() override
  {
    // The order is the reverse of SetUp: the object using the handle goes first, then the handle,
    // and the libraries last because vf_contextFree lives in one of them. The handle is 0 when
    // SetUp stopped early.
    FContext.reset();
    if (FHandle)
      LibVF::vf_contextFree(FHandle);
    UnloadLibQDrawing();
    UnloadLibVF();
    // Theme and style are global to the application, so they are put back for the tests that
    // follow.
    DeverirOptions.DeverirTheme = FTheme;
    FTheme == themeDark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
  }

  TDeverirHandle FHandle = 0;
  std::unique_ptr<TQDPContext> FContext;
  // Initialised while the fixture is constructed, before a test body can change the option, so it
  // holds the theme to go back to.
  const TDeverirTheme FTheme = DeverirOptions.DeverirTheme;
};

TEST_F(QDPContextTest, TextColourIsThePalettesTextInEachTheme)
{
  std::map<TDeverirTheme, QColor> answered;
  for (const TDeverirTheme theme : {themeDark, themeWindows}) {
    DeverirOptions.DeverirTheme = theme;
    // The style is applied before the palette is read, since the expected colour comes from the
    // application palette of that moment.
    theme == themeDark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    const QColor text = QGuiApplication::palette().color(QPalette::Text);
    for (const uint64_t kind : {0, 2}) {
      // The start values cannot pass for an answer: -1 is no valid colour component, and the alpha
      // of 0 has to become 1.0.
      TQDPColorRecord record{-1, -1, -1, 0, 0};
      TQDPContext::QDPContextCallback(FContext.get(), TQDPContext::qdpMessageObtainDefaults, kind,
                                      int64_t(reinterpret_cast<intptr_t>(&record)));
      EXPECT_EQ(QColor(record.Red, record.Green, record.Blue), text) << int(theme) << " " << kind;
      EXPECT_EQ(record.Alpha, 1.0);
      answered[theme] = QColor(record.Red, record.Green, record.Blue);
    }
  }
  // Without this check the test would also pass if switching the theme left the palette unchanged.
  EXPECT_NE(answered[themeDark], answered[themeWindows]);
}

TEST_F(QDPContextTest, FontRequestsAnswerTheGridFontAndOtherRequestsNothing)
{
  // Sends one request and returns the fields of interest. Null, -1 and 9 mark a record that was
  // not written, as a real bold flag is 0 or 1. The name is turned into a QString at once, so the
  // result does not hang on the record's raw pointer.
  const auto ask = [&](void* user, int32_t message, uint64_t kind) {
    TQDPFontRecord record{nullptr, -1, 9, 9};
    TQDPContext::QDPContextCallback(user, message, kind, int64_t(reinterpret_cast<intptr_t>(&record)));
    return std::make_tuple(record.Name ? QString::fromUtf8(record.Name) : QString(), record.Size, record.Bold);
  };
  const QString family = DeverirOptions.GridFont.family();
  const uint8_t bold = DeverirOptions.GridFont.bold() ? 1 : 0;
  EXPECT_EQ(ask(FContext.get(), 0, 1), std::make_tuple(family, 11, bold));
  // Kind 3 is the larger font: the size 11 set in SetUp plus two points gives 13, with the same
  // family and weight as kind 1.
  EXPECT_EQ(ask(FContext.get(), 0, 3), std::make_tuple(family, 13, bold));
  EXPECT_EQ(ask(FContext.get(), 0, 7), std::make_tuple(QString(), -1, uint8_t(9)));
  EXPECT_EQ(ask(FContext.get(), 1, 1), std::make_tuple(QString(), -1, uint8_t(9)));
  int other = 0;
  // The address of an int stands for a context the callback does not know, and the record must
  // come back untouched.
  EXPECT_EQ(ask(&other, 0, 1), std::make_tuple(QString(), -1, uint8_t(9)));
}

} // namespace

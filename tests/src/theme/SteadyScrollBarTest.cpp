// A steady scroll bar after a change of its range or page step: what the window shows is the bar as
// it is drawn now, and the bar was painted again only when the change altered its thumb or arrows.
#include "theme/SteadyScrollBar.h"

#include "ThemeFixture.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct TSteadyCase {
  std::string Name;
  TDeverirTheme Theme;
  int Value;
  int Maximum;
  int PageStep;
  bool Repainted;
};

void PrintTo(const TSteadyCase& c, std::ostream* out) { *out << c.Name; }

class SteadyScrollBarCase : public ThemeFixture, public testing::WithParamInterface<TSteadyCase> {
protected:
  // What the window shows where the bar is: the pixels last painted there.
  static QImage OnScreen(QWidget* widget)
  {
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->screen()
      ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
  }
};

class TPaintCount : public QObject {
public:
  int Paints = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override
  {
    Paints += event->type() == QEvent::Paint;
    return false;
  }
};

// The bar starts with a range of 100,000 over a page of 100, its thumb at its smallest, at the top.
TEST_P(SteadyScrollBarCase, ShowsTheBarAsDrawnNowAndPaintsOnlyWhenItsLookChanged)
{
  const TSteadyCase& c = GetParam();
  SwitchTo(c.Theme);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* bar = new TSteadyScrollBar(Qt::Vertical, &window);
  layout->addWidget(bar);
  window.resize(40, 300);
  bar->setRange(0, 100000);
  bar->setPageStep(100);
  bar->setValue(c.Value);
  TPaintCount count;
  bar->installEventFilter(&count);
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return count.Paints > 0; }));
  count.Paints = 0;
  bar->setMaximum(c.Maximum);
  bar->setPageStep(c.PageStep);
  QApplication::processEvents();
  EXPECT_EQ(count.Paints > 0, c.Repainted);
  EXPECT_EQ(OnScreen(bar), bar->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

INSTANTIATE_TEST_SUITE_P(
  Changes, SteadyScrollBarCase,
  testing::Values(TSteadyCase{"LongerListThumbStays", themeWindows, 0, 200000, 100, false},
                  TSteadyCase{"LongerListThumbStaysDark", themeDark, 0, 200000, 100, false},
                  TSteadyCase{"LongerListThumbInTheMiddleMoves", themeWindows, 50000, 200000, 100, true},
                  TSteadyCase{"ShortListThumbGrows", themeWindows, 0, 200, 100, true},
                  TSteadyCase{"ShortListThumbGrowsDark", themeDark, 0, 200, 100, true},
                  TSteadyCase{"NothingLeftToScroll", themeDark, 0, 0, 100, true},
                  TSteadyCase{"LargerPageThumbGrows", themeWindows, 0, 100000, 60000, true}),
  [](const auto& info) { return info.param.Name; });

} // namespace

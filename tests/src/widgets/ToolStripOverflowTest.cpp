// The overflow of a tool strip: buttons that do not fit leave the line in their owner's order
// (also from a row nested in the strip's row), the overflow button's menu offers them and runs
// them, and they come back as the strip widens.
#include "widgets/ToolStripOverflow.h"

#include "support/ContrastShots.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QToolButton* NewButton(QWidget* parent, const QString& text)
{
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  parent->layout()->addWidget(button);
  return button;
}

QAction* EntryOf(QMenu* menu, const QString& text)
{
  for (QAction* entry : menu->actions())
    if (entry->text() == text)
      return entry;
  return nullptr;
}

// A strip as the designers build theirs: a nested row of tools, a spacing, a stretch and a button
// that never leaves the line; it stands in a window its own width cannot hold back.
struct TStrip {
  TStrip()
  {
    auto* line = new QHBoxLayout(&Strip);
    line->setContentsMargins(8, 2, 8, 2);
    line->setSpacing(6);
    Tools = new QWidget(&Strip);
    auto* row = new QHBoxLayout(Tools);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    line->addWidget(Tools);
    First = NewButton(Tools, u"First tool"_s);
    Second = NewButton(Tools, u"Second tool"_s);
    Third = NewButton(Tools, u"Third tool"_s);
    Third->setToolTip(u"The third"_s);
    line->addSpacing(20);
    line->addStretch(1);
    Fixed = NewButton(&Strip, u"Stays on the line"_s);
    Choices = new QMenu(Second);
    Choices->addAction(u"A choice"_s);
    Second->setMenu(Choices);
    Second->setPopupMode(QToolButton::InstantPopup);
    Overflow = new TToolStripOverflow(&Strip, line, 1, {Third, Second, First});
    Strip.resize(900, 30);
    Window.resize(1000, 40);
    Window.show();
  }
  // The narrowest width at which the strip shows every tool, read while it shows them.
  int FullWidth()
  {
    int width = Overflow->NarrowestWidth() - Overflow->OverflowButton()->sizeHint().width();
    for (QToolButton* tool : {First, Second, Third})
      width += tool->sizeHint().width();
    return width;
  }

  QWidget Window;
  QWidget& Strip = *new QWidget(&Window);
  QWidget* Tools;
  QToolButton *First, *Second, *Third, *Fixed;
  QMenu* Choices;
  TToolStripOverflow* Overflow;
};

} // namespace

TEST(ToolStripOverflow, ToolsLeaveInTheOwnersOrderAndTheMenuOffersThem)
{
  TStrip strip;
  QToolButton* overflow = strip.Overflow->OverflowButton();
  ASSERT_TRUE(overflow);
  EXPECT_EQ(overflow->objectName(), u"OverflowButton"_s);
  EXPECT_TRUE(overflow->isHidden());
  EXPECT_TRUE(strip.Overflow->OverflowedButtons().isEmpty());

  // One pixel short of the whole line: the first of the order leaves, and only it.
  const int full = strip.FullWidth();
  strip.Strip.resize(full, 30);
  QCoreApplication::processEvents();
  EXPECT_TRUE(overflow->isHidden()) << "the whole line fits";
  strip.Strip.resize(full - 1, 30);
  QCoreApplication::processEvents();
  EXPECT_EQ(strip.Overflow->OverflowedButtons(), QList<QToolButton*>{strip.Third});
  EXPECT_FALSE(overflow->isHidden());
  for (QWidget* shown : {static_cast<QWidget*>(strip.First), static_cast<QWidget*>(strip.Second),
                         static_cast<QWidget*>(overflow), static_cast<QWidget*>(strip.Fixed)}) {
    const QRect inStrip(shown->mapTo(&strip.Strip, QPoint(0, 0)), shown->size());
    EXPECT_TRUE(strip.Strip.rect().contains(inStrip)) << shown->objectName().toStdString();
    EXPECT_GE(shown->width(), shown->sizeHint().width()) << shown->objectName().toStdString();
  }

  // Narrower still: the others follow, and the menu lists them in the line's order.
  strip.Strip.resize(strip.Overflow->NarrowestWidth(), 30);
  QCoreApplication::processEvents();
  EXPECT_EQ(strip.Overflow->OverflowedButtons(), (QList<QToolButton*>{strip.First, strip.Second, strip.Third}));
  EXPECT_FALSE(strip.Fixed->isHidden());
  QMenu* menu = overflow->menu();
  emit menu->aboutToShow();
  QStringList entries;
  for (const QAction* entry : menu->actions())
    entries << entry->text();
  EXPECT_EQ(entries, (QStringList{u"First tool"_s, u"Second tool"_s, u"Third tool"_s}));
  EXPECT_EQ(EntryOf(menu, u"Third tool"_s)->toolTip(), u"The third"_s);
  // A tool whose click opens its menu opens that menu from the entry; the others are clicked.
  EXPECT_EQ(EntryOf(menu, u"Second tool"_s)->menu(), strip.Choices);
  int clicks = 0;
  QObject::connect(strip.First, &QToolButton::clicked, [&clicks] { ++clicks; });
  EntryOf(menu, u"First tool"_s)->trigger();
  EXPECT_EQ(clicks, 1);

  strip.Strip.resize(900, 30);
  QCoreApplication::processEvents();
  EXPECT_TRUE(strip.Overflow->OverflowedButtons().isEmpty());
  EXPECT_TRUE(overflow->isHidden());
  for (QToolButton* tool : {strip.First, strip.Second, strip.Third})
    EXPECT_TRUE(tool->isVisible()) << tool->text().toStdString();
}

// A button the order no longer names is its owner's: the strip neither shows it nor offers it.
TEST(ToolStripOverflow, AButtonLeftOutOfTheOrderIsLeftToItsOwner)
{
  TStrip strip;
  strip.Third->hide();
  strip.Overflow->SetOverflowOrder({strip.Second, strip.First});
  strip.Strip.resize(strip.Overflow->NarrowestWidth(), 30);
  QCoreApplication::processEvents();
  EXPECT_TRUE(strip.Third->isHidden());
  EXPECT_EQ(strip.Overflow->OverflowedButtons(), (QList<QToolButton*>{strip.First, strip.Second}));
  strip.Strip.resize(900, 30);
  QCoreApplication::processEvents();
  EXPECT_TRUE(strip.Third->isHidden());
  EXPECT_TRUE(strip.Overflow->OverflowButton()->isHidden());
}

// Room made on the line without a resize (another tool hidden, a bar closed) takes the tools back
// from the menu; the tool shown again sends them back into it.
TEST(ToolStripOverflow, ToolsComeBackAsSoonAsTheLineHasRoom)
{
  TStrip strip;
  // Room for every tool once the fixed button goes, not while it stands.
  const int width = strip.FullWidth() - strip.Fixed->sizeHint().width();
  strip.Strip.resize(width, 30);
  QCoreApplication::processEvents();
  ASSERT_FALSE(strip.Overflow->OverflowedButtons().isEmpty());

  for (int round = 0; round < 2; ++round) {
    strip.Fixed->hide();
    QCoreApplication::processEvents();
    EXPECT_TRUE(strip.Overflow->OverflowedButtons().isEmpty()) << round;
    EXPECT_TRUE(strip.Overflow->OverflowButton()->isHidden()) << round;
    for (QToolButton* tool : {strip.First, strip.Second, strip.Third})
      EXPECT_TRUE(tool->isVisible()) << tool->text().toStdString();
    EXPECT_EQ(strip.Strip.width(), width) << "no resize brought them back";

    strip.Fixed->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(strip.Overflow->OverflowedButtons().isEmpty()) << round;
    EXPECT_FALSE(strip.Overflow->OverflowButton()->isHidden()) << round;
  }
}

// A tool that is up shows nothing beside its caption in the menu, as on the strip; a tool that is
// down shows the check mark, readable in both themes.
TEST(ToolStripOverflow, TheMenuShowsAToolsStateAsTheStripDoesInBothThemes)
{
  TStrip strip;
  for (QToolButton* tool : {strip.First, strip.Third})
    tool->setCheckable(true);
  strip.Third->setChecked(true);
  strip.Strip.resize(strip.Overflow->NarrowestWidth(), 30);
  QCoreApplication::processEvents();
  QMenu* menu = strip.Overflow->OverflowButton()->menu();
  const auto markColumn = [menu](const QString& text) {
    const QRect entry = menu->actionGeometry(EntryOf(menu, text));
    const int column = std::max(menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu), 20) + 4;
    // Inside the menu's frame, whose line would read as ink.
    return QRect(entry.left() + 3, entry.top() + 1, column - 3, entry.height() - 2);
  };
  const std::vector<TMendShot> shots = ShootMend(menu, u"overflow-menu-states"_s, [&](bool) {
    menu->popup(strip.Window.mapToGlobal(QPoint(0, 0)));
    QCoreApplication::processEvents();
  });
  menu->hide();
  for (const TMendShot& shot : shots) {
    SCOPED_TRACE(ShotName(shot));
    EXPECT_LT(AreaContrast(shot.Image, markColumn(u"First tool"_s)), 1.5) << "an up tool shows a box";
    EXPECT_GE(AreaContrast(shot.Image, markColumn(u"Third tool"_s)), MarkContrastMinimum) << "a down tool's mark";
  }
  emit menu->aboutToShow();
  EntryOf(menu, u"Third tool"_s)->trigger();
  EXPECT_FALSE(strip.Third->isChecked());
}

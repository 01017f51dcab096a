// The cached-updates bar: its message for each mix of pending records, when it shows (single
// changes applied at once, transactions, replace-all), its captions and when it holds posting.
#include "dataeditor/CachedUpdatesBar.h"

#include "support/ContrastShots.h"
#include "support/FacadeContext.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(CachedUpdatesBarTest, MessageOfThePendingRecords)
{
  const QList<std::pair<TPendingCounts, QString>> cases = {
    {{0, 0, 0}, u""_s},
    {{0, 1, 0}, u"1 pending record (Update: 1)"_s},
    {{0, 2, 1}, u"3 pending records (Update: 2, Delete: 1)"_s},
    {{1, 0, 2}, u"3 pending records (Insert: 1, Delete: 2)"_s},
    {{1, 1, 1}, u"3 pending records (Update: 1, Insert: 1, Delete: 1)"_s},
  };
  for (const auto& [counts, text] : cases)
    EXPECT_EQ(PendingRecordsText(counts), text) << text.toStdString();
}

TEST(CachedUpdatesBarTest, WhenTheBarShows)
{
  struct Case {
    TPendingCounts Counts;
    bool Transaction;
    bool AutoApply;
    bool ReplaceAll;
    std::optional<bool> Shows;
  };
  const Case cases[] = {
    {{0, 0, 0}, false, true, false, false},   {{0, 1, 0}, false, true, false, std::nullopt},
    {{0, 1, 0}, false, false, false, true},   {{0, 1, 0}, false, true, true, true},
    {{0, 3, 0}, false, true, false, true},    {{0, 1, 0}, true, true, false, true},
    {{0, 0, 0}, true, false, true, false},
  };
  for (const Case& test : cases)
    EXPECT_EQ(CachedUpdatesBarShows(test.Counts, test.Transaction, test.AutoApply, test.ReplaceAll), test.Shows)
      << test.Counts.Total() << test.Transaction << test.AutoApply << test.ReplaceAll;
}

TEST(CachedUpdatesBarTest, CaptionsAndHoldingBack)
{
  TCachedUpdatesBar bar;
  QSignalSpy apply(&bar, &TCachedUpdatesBar::ApplyClicked);
  QSignalSpy discard(&bar, &TCachedUpdatesBar::DiscardClicked);
  bar.ShowFor({0, 2, 1}, false, true, false);
  EXPECT_FALSE(bar.isHidden());
  EXPECT_EQ(bar.Message()->text(), u"3 pending records (Update: 2, Delete: 1)"_s);
  EXPECT_EQ(bar.ApplyButton()->text(), u"Apply"_s);
  EXPECT_EQ(bar.DiscardButton()->text(), u"Discard"_s);
  EXPECT_TRUE(bar.HoldsPostingBack());
  // One record with single changes applied at once leaves the bar as it was.
  bar.ShowFor({0, 1, 0}, false, true, false);
  EXPECT_FALSE(bar.isHidden());
  EXPECT_EQ(bar.Message()->text(), u"1 pending record (Update: 1)"_s);
  bar.ApplyButton()->click();
  bar.DiscardButton()->click();
  EXPECT_EQ(apply.count(), 1);
  EXPECT_EQ(discard.count(), 1);
  // A transaction's bar names its own buttons and holds nothing back.
  bar.ShowFor({0, 1, 0}, true, true, false);
  EXPECT_EQ(bar.ApplyButton()->text(), u"Commit"_s);
  EXPECT_EQ(bar.DiscardButton()->text(), u"Rollback"_s);
  EXPECT_FALSE(bar.HoldsPostingBack());
  bar.ShowFor({}, false, true, false);
  EXPECT_TRUE(bar.isHidden());
  EXPECT_FALSE(bar.HoldsPostingBack());
  EXPECT_EQ(bar.UnsavedRecords(), 0);
}

// Apply and Discard are the program's action buttons in both themes at either density: a face of
// the action colour, the caption reading on it and clear of its edges.
TEST(CachedUpdatesBarTest, ApplyAndDiscardAreActionButtonsWithPaddedCaptions)
{
  const TFacadeContext context;
  ASSERT_TRUE(context.IsOpen());
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* bar = new TCachedUpdatesBar(&window);
  layout->addWidget(bar);
  // The keys are elsewhere, as while the user edits the rows: no button shows the focus cue.
  auto* elsewhere = new QLineEdit(&window);
  layout->addWidget(elsewhere);
  layout->addStretch(1);
  bar->ShowFor({0, 2, 0}, false, true, false);
  window.resize(600, 80);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(bar->isVisible());
  elsewhere->setFocus();
  for (const TMendShot& shot : ShootMend(&window, u"cached-updates-bar"_s))
    for (const QWidget* button :
         {static_cast<QWidget*>(bar->ApplyButton()), static_cast<QWidget*>(bar->DiscardButton())})
      ExpectPaddedActionButton(shot, button, &window);
}

} // namespace

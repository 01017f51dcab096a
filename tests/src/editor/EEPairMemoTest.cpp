// Two editors side by side: what one side does to its view, the other follows; pairing is
// mutual and ends with either side.
#include "editor/EEPairMemo.h"

#include "engine/LibEE.h"
#include "support/EditorLibrarySuite.h"
#include "support/Waiting.h"

#include <QHBoxLayout>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets two editors in host widgets laid out side by side, both holding the same 200
// lines of text.
class EEPairMemoTest : public TEditorLibrarySuite {
protected:
  void SetUp() override
  {
    // A fatal failure here skips the test body but TearDown still runs, so it must cope with
    // editors that were never created.
    ASSERT_EQ(LibEELoadState(), lsLoaded);
    FHost.resize(600, 200);
    for (QWidget* side : {&FLeftHost, &FRightHost})
      FHost.layout()->addWidget(side);
    FLeft = new TEEPairMemo;
    FLeft->InitEditor(&FLeftHost);
    FRight = new TEEPairMemo;
    FRight->InitEditor(&FRightHost);
    FHost.show();
    QByteArray text;
    for (int line = 0; line < 200; ++line)
      text += "line " + QByteArray::number(line) + (line % 7 ? "" : QByteArray(300, 'x')) + '\n';
    FLeft->SetText(text);
    FRight->SetText(text);
  }

  void TearDown() override
  {
    // The editors go first, while the host widgets they were set up in are still alive as members.
    delete FLeft;
    delete FRight;
  }

  // Adding the side hosts to the layout makes them children of FHost. Members are destroyed in
  // reverse order, so the children leave before FHost, which would otherwise try to delete them
  // itself.
  QWidget FHost;
  QHBoxLayout FLayout{&FHost};
  QWidget FLeftHost;
  QWidget FRightHost;
  TEEPairMemo* FLeft = nullptr;
  TEEPairMemo* FRight = nullptr;
};

TEST_F(EEPairMemoTest, EitherSideScrollsAndZoomsTheOther)
{
  FLeft->SetPairMemo(FRight);
  ASSERT_EQ(FRight->PairMemo(), FLeft);
  const auto level = [&] {
    return FLeft->GetFirstVisibleLine() == FRight->GetFirstVisibleLine() &&
           FLeft->GetXOffset() == FRight->GetXOffset() && FLeft->GetZoom() == FRight->GetZoom();
  };
  struct Step {
    TEEPairMemo* side;
    QKeyCombination key;
  };
  const Step steps[] = {
    {FLeft, Qt::Key_PageDown},
    {FRight, Qt::ControlModifier | Qt::Key_End},
    {FLeft, Qt::ControlModifier | Qt::Key_Home},
    {FLeft, Qt::Key_End}, // the first line is long: the view scrolls to its end
    {FRight, Qt::ControlModifier | Qt::Key_Plus},
    {FLeft, Qt::Key_PageDown},
  };

  for (const Step& step : steps) {
    // Adding up the three values lets one check serve keys that scroll down, scroll sideways or
    // zoom.
    const int64_t before = step.side->GetFirstVisibleLine() + step.side->GetXOffset() + step.side->GetZoom();
    QTest::keyClick(step.side->EditorWidget(), step.key.key(), step.key.keyboardModifiers());
    EXPECT_NE(step.side->GetFirstVisibleLine() + step.side->GetXOffset() + step.side->GetZoom(), before)
      << "the key changed the view";
    EXPECT_TRUE(ProcessEventsUntil(level)) << step.key.key();
  }
  // A zoom set by the program reaches the partner at once.
  FRight->SetZoom(3);
  // No events are processed in between, so the zoom has to arrive within the SetZoom call.
  EXPECT_EQ(FLeft->GetZoom(), 3);
}

TEST_F(EEPairMemoTest, PairingIsMutualAndEndsWithEitherSide)
{
  // Declared before the editor so that it outlives it, even if the test returns early.
  QWidget thirdHost;
  auto third = std::make_unique<TEEPairMemo>();
  third->InitEditor(&thirdHost);
  FLeft->SetPairMemo(FRight);
  FLeft->CompareText(FRight);
  EXPECT_TRUE(FLeft->IsCompareLead());
  EXPECT_FALSE(FRight->IsCompareLead());

  // FRight is already taken, so this pairing has to release FLeft as well as link the new two.
  third->SetPairMemo(FRight);
  EXPECT_EQ(FRight->PairMemo(), third.get());
  EXPECT_EQ(FLeft->PairMemo(), nullptr);
  EXPECT_FALSE(FLeft->IsCompareLead()) << "the old partner is left unpaired and not leading";

  FRight->SetPairMemo(FRight);
  EXPECT_EQ(FRight->PairMemo(), nullptr) << "pairing with itself unpairs";
  EXPECT_EQ(third->PairMemo(), nullptr);

  third->SetPairMemo(FLeft);
  third.reset();
  EXPECT_EQ(FLeft->PairMemo(), nullptr) << "a side that goes away leaves the other unpaired";
}

TEST_F(EEPairMemoTest, TheHorizontalRangeIsTheWiderSidesWithoutWordWrap)
{
  FRight->SetText("short\n");
  FLeft->SetPairMemo(FRight);
  FLeft->RefreshSharedHorizontalScrollRange();
  EXPECT_EQ(FLeft->GetScrollWidth(), FRight->GetScrollWidth());
  // FRight holds only a short word, so a width this large has to come from the 306 characters of
  // FLeft's first line.
  EXPECT_GT(FRight->GetScrollWidth(), 1000);

  // Only one side wraps, and the refresh is called on the other. The width of 5 is a marker that
  // any recalculation would overwrite.
  FRight->SetWordWrap(true);
  FRight->SetScrollWidth(5);
  FLeft->RefreshSharedHorizontalScrollRange();
  EXPECT_EQ(FRight->GetScrollWidth(), 5) << "with word wrap the widths are left alone";
}

TEST_F(EEPairMemoTest, AResizeOfComparedWrappedSidesKeepsTheirTopLineAndCaret)
{
  FLeft->SetWordWrap(true);
  FRight->SetWordWrap(true);
  FLeft->SetPairMemo(FRight);
  FLeft->CompareText(FRight);
  // The long lines wrap once the editors have laid them out.
  ASSERT_TRUE(
    ProcessEventsUntil([&] { return FLeft->VisibleFromDocLine(150) > 150 && FRight->VisibleFromDocLine(150) > 150; }));
  // Wrapped lines take several rows, so row and document line numbers differ and the target must
  // be converted.
  FLeft->SetFirstVisibleLine(FLeft->VisibleFromDocLine(120));
  FLeft->SyncFirstVisibleLine();
  FRight->SetCurrentPosition(FRight->GetLineStartPos(130) + 2);
  // The position is kept as a document line, because a narrower window changes how many rows the
  // long lines above it take.
  const int64_t topLine = FLeft->DocLineFromVisible(FLeft->GetFirstVisibleLine());
  ASSERT_EQ(topLine, 120);
  FHost.resize(380, 200);
  ASSERT_TRUE(ProcessEventsUntil(
    [&] { return !FLeft->PairRefreshTimer()->isActive() && !FRight->PairRefreshTimer()->isActive(); }));
  // Once the refresh ran (it waits for the last resize step), the sides stand where they stood.
  ASSERT_TRUE(ProcessEventsUntil([&] { return FLeft->DocLineFromVisible(FLeft->GetFirstVisibleLine()) == topLine; }));
  EXPECT_EQ(FRight->GetCurrentPosition(), FRight->GetLineStartPos(130) + 2);
  EXPECT_EQ(FRight->GetFirstVisibleLine(), FLeft->GetFirstVisibleLine());
}

} // namespace

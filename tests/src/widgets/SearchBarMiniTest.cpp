// The mini search bar has no form of this program that places it; it is tested on its own.
#include "src/widgets/WidgetsFixture.h"

#include "theme/ThemedControls.h"
#include "widgets/SearchBarMini.h"

namespace {

// Counts the calls the bar makes on it, next and previous apart, so a test can tell how often and
// which way the bar searched without anything to search in.
class TRecordingMiniHandler : public TSearchBarMiniHandler {
public:
  using TSearchBarMiniHandler::TSearchBarMiniHandler;
  void DoSearch(bool IsSearchNext) override { (IsSearchNext ? Next : Previous)++; }
  void BecomeActiveSearchBarHandler() override { ++Activations; }
  int Next = 0;
  int Previous = 0;
  int Activations = 0;
};

class SearchBarMiniTest : public WidgetsFixture {
protected:
  void SetUp() override
  {
    WidgetsFixture::SetUp();
    FForm.resize(400, 60);
    // The form owns the bar as its Qt parent, so it must not be deleted here.
    FBar = new TSearchBarMiniFrame(&FForm);
    FBar->setGeometry(0, 0, 400, 30);
    FHandler = std::make_unique<TRecordingMiniHandler>(FBar);
    ASSERT_TRUE(ShowActive(FForm));
  }
  QWidget FForm;
  TSearchBarMiniFrame* FBar = nullptr;
  // Declared after FForm and so destroyed before it: the bar the handler was built on still exists
  // while the handler goes.
  std::unique_ptr<TRecordingMiniHandler> FHandler;
};

TEST_F(SearchBarMiniTest, TypingSearchesAtOnceAndEnterSearchesAgain)
{
  // Two typed characters make two searches, one for each change of the text.
  QTest::keyClicks(FBar->SearchBox(), QStringLiteral("ab"));
  EXPECT_EQ(FHandler->Next, 2);
  EXPECT_FALSE(FHandler->SetFocusToMainControl);
  QTest::keyClick(FBar->SearchBox(), Qt::Key_Return);
  EXPECT_EQ(FHandler->Next, 3);
  QTest::keyClick(FBar->SearchBox(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(FHandler->Previous, 1);
  QTest::mouseClick(FBar->PreviousButton(), Qt::LeftButton);
  EXPECT_EQ(FHandler->Previous, 2);

  // While the bar is disabled a changed text starts no search, so the count stays at 3.
  FBar->setEnabled(false);
  FBar->SearchBox()->setText(QStringLiteral("abc"));
  EXPECT_EQ(FHandler->Next, 3);
  EXPECT_FALSE(FBar->SearchBox()->isEnabled());
}

TEST_F(SearchBarMiniTest, EscapeClosesAndShowFindFocusesTheBox)
{
  QTest::keyClick(FBar->SearchBox(), Qt::Key_Escape);
  EXPECT_TRUE(FBar->isHidden());
  FBar->SearchBox()->setText(QStringLiteral("orders"));
  FHandler->ShowFind();
  EXPECT_TRUE(FBar->isVisible());
  EXPECT_TRUE(WaitUntil([&] { return FBar->Focused(); }));
  EXPECT_EQ(FBar->SearchBox()->selectedText(), QStringLiteral("orders"));
}

TEST_F(SearchBarMiniTest, ANewHandlerIsToldOnce)
{
  TRecordingMiniHandler other(FBar);
  FBar->UpdateSearchBarHandler(FHandler.get());
  // Passing the handler that is already current must not activate it again, so two calls leave the
  // count at 1.
  FBar->UpdateSearchBarHandler(FHandler.get());
  EXPECT_EQ(FHandler->Activations, 1);
  EXPECT_EQ(FBar->Handler(), FHandler.get());
}

TEST_F(SearchBarMiniTest, DarkThemeColours)
{
  FBar->ApplyTheme(true);
  const QImage dark = FBar->grab().toImage();
  // One point lies on the top edge, the other just inside the bottom right corner, so edge and
  // ground are checked apart.
  EXPECT_EQ(dark.pixelColor(dark.width() / 2, 0), ColorRefToQColor(clDarkPressed));
  EXPECT_EQ(dark.pixelColor(dark.width() - 2, dark.height() - 2), ColorRefToQColor(clDarkWindow));
  FBar->ApplyTheme(false);
}

} // namespace

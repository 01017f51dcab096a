/*
 * Puts hint bubbles at the controls of a shown form through a THintPopoverManager and checks when
 * they appear, hide, close and stay closed for good. A test builds a hint description, hands it to
 * TryCreateHint, finds the resulting bubble in the manager's cache by its control, closes it by
 * its glyph or through the manager, and reads back the flag stored in the registry. The registry
 * value name doubles as the group name, so hints under different keys can be closed, hidden or
 * shown together. Some closings finish only once events have run, and those tests wait for the
 * cache to empty.
 */
#include "src/widgets/WidgetsFixture.h"

#include "icons/ImageControl.h"
#include "platform/DeverirRegistry.h"
#include "theme/ThemedControls.h"
#include "forms/PopupForm.h"
#include "widgets/HintPopover.h"

#include <QCheckBox>
#include <QPushButton>
#include <QWindow>

namespace {

// Has no leading backslash: the hint classes take it in this form, while the direct registry reads
// here put the backslash in front themselves.
const QString HintKey = QStringLiteral("Software\\Ambervale\\DeverirOrvanta\\Hints");

class HintPopoverTest : public WidgetsFixture {
protected:
  // The base fixture is set up before any widget is made. If the form does not become active, the
  // fatal assertion keeps the test body from running.
  void SetUp() override
  {
    WidgetsFixture::SetUp();
    FForm = std::make_unique<QWidget>();
    FForm->resize(500, 300);
    for (int i = 0; i < 3; ++i) {
      // The form owns the buttons, so the raw pointers in FControls dangle once TearDown resets
      // FForm. They stand at x = 20, 170 and 320, each 120 wide, which leaves 30 pixels between
      // neighbours.
      FControls[i] = new QPushButton(QStringLiteral("Feature %1").arg(i), FForm.get());
      FControls[i]->setGeometry(20 + 150 * i, 100, 120, 30);
    }
    ASSERT_TRUE(ShowActive(*FForm));
  }
  void TearDown() override
  {
    FForm.reset();
    WidgetsFixture::TearDown();
  }

  // Ownership goes to the caller, who can still change fields such as Position or ImageIndex
  // before moving the description into TryCreateHint.
  static std::unique_ptr<THintPopoverInfo> Info(QWidget* target, const QString& key, const QString& valueName,
                                                const QString& caption = QStringLiteral("New: parameters"))
  {
    auto info = std::make_unique<THintPopoverInfo>();
    info->Caption = caption;
    info->RegistryKey = key;
    info->RegistryValueName = valueName;
    info->SetTargetInfo(popoBottom, target, nullptr);
    return info;
  }

  // A key that cannot be opened gives nullopt, so a test can tell "never written" from a stored
  // number. The key is opened read-only so that looking for a flag does not change what is being
  // checked.
  static std::optional<uint32_t> StoredFlag(const QString& key, const QString& valueName)
  {
    TDeverirRegistry registry;
    if (!registry.OpenKeyReadOnly(QLatin1Char('\\') + key))
      return std::nullopt;
    return registry.ReadDword(valueName);
  }

  // Gives the first cache entry's bubble for the control, or null if there is none. The pointer is
  // only borrowed: tests that look at a bubble after closing events hold it in a QPointer.
  THintPopover* HintOf(QWidget* control)
  {
    for (const THintPopoverCache& entry : FManager.Caches())
      if (entry.OwnerControl == control)
        return entry.HintPopoverForm;
    return nullptr;
  }

  std::unique_ptr<QWidget> FForm;
  QPushButton* FControls[3] = {};
  THintPopoverManager FManager;
};

TEST_F(HintPopoverTest, ClosedHintWritesItsFlagAndNeverReturns)
{
  // The last argument decides whether the bubble is shown at once; with false it is created hidden
  // and waits in the cache.
  ASSERT_TRUE(FManager.TryCreateHint(Info(FControls[0], HintKey, QStringLiteral("ParameterTabTourHint")), FForm.get(),
                                     FControls[0], true));
  THintPopover* hint = HintOf(FControls[0]);
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->isVisible());

  // A second hint for the same control: nothing new.
  EXPECT_TRUE(
    FManager.TryCreateHint(Info(FControls[0], HintKey, QStringLiteral("Other")), FForm.get(), FControls[0], true));
  EXPECT_EQ(FManager.Caches().size(), 1);

  QTest::mouseClick(hint->CloseImage(), Qt::LeftButton);
  // The entry may leave the cache only after the click has returned, so the test lets events run
  // before it reads the flag.
  EXPECT_TRUE(WaitUntil([&] { return FManager.Caches().isEmpty(); }));
  EXPECT_EQ(StoredFlag(HintKey, QStringLiteral("ParameterTabTourHint")), 1u);
  EXPECT_TRUE(THintPopover::AlreadyShow(HintKey, QStringLiteral("ParameterTabTourHint")));

  // The control has no hint any more, so the refusal comes from the stored flag. This differs from
  // the duplicate above, where the call returned true and added nothing.
  EXPECT_FALSE(FManager.TryCreateHint(Info(FControls[0], HintKey, QStringLiteral("ParameterTabTourHint")), FForm.get(),
                                      FControls[0], true));
  EXPECT_TRUE(FManager.Caches().isEmpty());
}

TEST_F(HintPopoverTest, FlagsOutsideTheProgramsRootAreNeverWritten)
{
  const QString foreign = QStringLiteral("Software\\Other\\Hints");
  for (const QString& key : {foreign, QString()}) {
    ASSERT_TRUE(
      FManager.TryCreateHint(Info(FControls[1], key, QStringLiteral("Hint")), FForm.get(), FControls[1], true));
    HintOf(FControls[1])->imgCloseClick();
    // The next round uses the same control. An entry still in the cache would make TryCreateHint
    // return true without a new hint, and the second key would go untested.
    EXPECT_TRUE(WaitUntil([&] { return FManager.Caches().isEmpty(); }));
    // Nothing stored, so the hint comes again.
    EXPECT_FALSE(THintPopover::AlreadyShow(key, QStringLiteral("Hint")));
  }
  // Checks the key itself, since a refused write must not leave an empty key behind either.
  EXPECT_FALSE(TDeverirRegistry().KeyExists(QLatin1Char('\\') + foreign));
}

// The three hints share one value name but have separate keys, so the flags show which of them was
// written: only the last created, index 2.
TEST_F(HintPopoverTest, ClosingAGroupWithUpdateWritesOnlyTheNewestFlag)
{
  const QStringList keys = {HintKey + QStringLiteral("0"), HintKey + QStringLiteral("1"),
                            HintKey + QStringLiteral("2")};
  QStringList closedEvents;
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(FManager.TryCreateHint(Info(FControls[i], keys[i], QStringLiteral("ParameterFilterTourHint")),
                                       FForm.get(), FControls[i], true,
                                       [&](QWidget* control) { closedEvents.append(control->objectName()); }));
  // The names can be set after the hints are created because the callback reads objectName only
  // when a hint closes.
  for (int i = 0; i < 3; ++i)
    FControls[i]->setObjectName(QString::number(i));

  FManager.CloseHints(QStringLiteral("ParameterFilterTourHint"), true);
  EXPECT_TRUE(FManager.Caches().isEmpty());
  EXPECT_FALSE(StoredFlag(keys[0], QStringLiteral("ParameterFilterTourHint")).has_value());
  EXPECT_FALSE(StoredFlag(keys[1], QStringLiteral("ParameterFilterTourHint")).has_value());
  EXPECT_EQ(StoredFlag(keys[2], QStringLiteral("ParameterFilterTourHint")), 1u);
  // Closing runs from the newest hint to the oldest, hence 2, 1, 0.
  EXPECT_EQ(closedEvents, (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0")}));
}

TEST_F(HintPopoverTest, CloseGlyphClosesItsGroupThenCallsItsOwnEvent)
{
  QStringList closedEvents;
  auto record = [&](QWidget* control) { closedEvents.append(control->objectName()); };
  for (int i = 0; i < 3; ++i) {
    FControls[i]->setObjectName(QString::number(i));
    const QString group = i < 2 ? QStringLiteral("AlreadyShowForkHint") : QStringLiteral("ParameterTabTourHint");
    ASSERT_TRUE(FManager.TryCreateHint(Info(FControls[i], HintKey + QString::number(i), group), FForm.get(),
                                       FControls[i], true, record));
  }
  // The group's closing may already have deleted this bubble, so the check below accepts either a
  // null pointer or one that reports itself closed.
  QPointer<THintPopover> other = HintOf(FControls[1]);
  HintOf(FControls[0])->imgCloseClick();

  EXPECT_EQ(StoredFlag(HintKey + QStringLiteral("0"), QStringLiteral("AlreadyShowForkHint")), 1u);
  EXPECT_FALSE(StoredFlag(HintKey + QStringLiteral("1"), QStringLiteral("AlreadyShowForkHint")).has_value());
  EXPECT_TRUE(!other || other->Closed());
  // The other hint of the group closes first and the clicked one reports last. Only the clicked
  // hint's flag is written, though both are gone.
  EXPECT_EQ(closedEvents, (QStringList{QStringLiteral("1"), QStringLiteral("0")}));
  // The hint of another group stays.
  ASSERT_EQ(FManager.Caches().size(), 1);
  EXPECT_EQ(FManager.Caches().first().OwnerControl, FControls[2]);
}

// The headless platform activates every window it shows, even a hint bubble that asks not to
// be. A popup that closes on losing the activation stays when the bubble at one of its own
// controls takes it, takes it back, and the bubble's glyph still closes the bubble; another
// window's activation still closes the popup.
TEST_F(HintPopoverTest, APopupOutlivesTheActivationOfTheHintAtItsControlButNotAnotherWindows)
{
  auto* popup = new TPopupForm(FControls[0]);
  // The popup deletes itself after closing, so the guard turning null is how the end of the test
  // sees that it closed.
  const QPointer<TPopupForm> guard(popup);
  auto* box = new QCheckBox(QStringLiteral("Parameters only"), popup);
  box->move(10, 10);
  popup->resize(220, 90);
  const QPoint below = FControls[0]->mapToGlobal(QPoint(0, FControls[0]->height()));
  popup->Popup(below.x(), below.y());
  // Not the widget's own test: it counts a tool window active while its owner's window is.
  ASSERT_TRUE(WaitUntil([popup] { return QApplication::activeWindow() == popup; }));

  ASSERT_TRUE(FManager.TryCreateHint(Info(box, HintKey, QStringLiteral("PopupBoxHint")), popup, box, true));
  const QPointer<THintPopover> hint = HintOf(box);
  ASSERT_TRUE(hint && hint->isVisible());
  const QWindow* bubble = hint->windowHandle();
  bool bubbleActivated = false;
  // Declared after the flag that the lambda captures, so it is destroyed first and takes the
  // connection with it; the lambda cannot run on a dead local.
  QObject watch;
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &watch,
                   [&](QWindow* window) { bubbleActivated = bubbleActivated || window == bubble; });
  ASSERT_TRUE(WaitUntil([&] { return bubbleActivated; })) << "the bubble took the activation";
  EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == popup; })) << "the popup takes it back";
  ASSERT_TRUE(guard && popup->isVisible());
  ASSERT_TRUE(hint && hint->isVisible());

  QTest::mouseClick(hint->CloseImage(), Qt::LeftButton);
  EXPECT_TRUE(WaitUntil([&] { return FManager.Caches().isEmpty(); }));
  EXPECT_EQ(StoredFlag(HintKey, QStringLiteral("PopupBoxHint")), 1u);
  ASSERT_TRUE(guard && popup->isVisible()) << "the bubble's glyph leaves the popup";

  FForm->activateWindow();
  EXPECT_TRUE(WaitUntil([&] { return guard.isNull(); })) << "another window's activation closes the popup";
}

TEST_F(HintPopoverTest, HidingAndShowingByFormAndGroup)
{
  ASSERT_TRUE(
    FManager.TryCreateHint(Info(FControls[0], HintKey, QStringLiteral("A")), FForm.get(), FControls[0], true));
  ASSERT_TRUE(
    FManager.TryCreateHint(Info(FControls[1], HintKey, QStringLiteral("B")), FForm.get(), FControls[1], false));
  EXPECT_FALSE(HintOf(FControls[1])->isVisible());
  FManager.ShowHintsInOwnerForm(FForm.get(), QStringLiteral("B"));
  EXPECT_TRUE(HintOf(FControls[1])->isVisible());
  FManager.HideHintsInOwnerForm(FForm.get());
  EXPECT_FALSE(HintOf(FControls[0])->isVisible());
  EXPECT_FALSE(HintOf(FControls[1])->isVisible());
  // Hiding keeps the hints.
  EXPECT_EQ(FManager.Caches().size(), 2);
  // Closing with false removes the hint without storing its flag, so it could be offered again.
  FManager.CloseHintsByOwnerControl(FControls[0], false);
  EXPECT_EQ(FManager.Caches().size(), 1);
  EXPECT_FALSE(StoredFlag(HintKey, QStringLiteral("A")).has_value());
}

TEST_F(HintPopoverTest, BubbleLaysOutCaptionAndGlyphAndGrowsToTheTallestPart)
{
  ASSERT_TRUE(
    FManager.TryCreateHint(Info(FControls[0], HintKey, QStringLiteral("A")), FForm.get(), FControls[0], true));
  THintPopover* hint = HintOf(FControls[0]);
  EXPECT_FALSE(hint->FeatureImage()->isVisible());
  EXPECT_EQ(hint->FeatureLabel()->x(), 8);
  // QRect::right() is the last column inside the rectangle, so 1 is added before the gap of 8. A
  // label 100 wide at x = 8 has right() = 107, which puts the glyph at 116.
  EXPECT_EQ(hint->CloseImage()->x(), hint->FeatureLabel()->geometry().right() + 1 + 8);
  EXPECT_FALSE(hint->CloseImage()->Picture().isNull());

  ASSERT_TRUE(FManager.TryCreateHint(
    Info(FControls[1], HintKey, QStringLiteral("B"), QStringLiteral("First line\nSecond line\nThird line")),
    FForm.get(), FControls[1], true));
  THintPopover* tall = HintOf(FControls[1]);
  EXPECT_GT(tall->FeatureLabel()->height(), tall->CloseImage()->height());
  // Adds a margin of 8 below the label and one pixel at the top and bottom. A label whose bottom()
  // is 50 needs a bubble at least 1 + 51 + 8 + 1 = 61 high.
  EXPECT_GE(tall->height(), 1 + tall->FeatureLabel()->geometry().bottom() + 1 + 8 + 1);
}

// A hint at a control by its window's edge stays inside its window, its pointer too, though the
// screen has room beyond the window: what stands outside the window is cut off or lies over
// another application.
TEST_F(HintPopoverTest, AHintByItsWindowsEdgeStaysInsideTheWindowWithItsPointer)
{
  // Both controls touch the edge of the 500 by 300 form: 440 + 60 = 500 on the right, and 270 + 30
  // = 300 at the bottom.
  const struct {
    const char* What;
    TPopoverPosition Position;
    QRect Control;
  } cases[] = {{"under a control at the right edge", popoBottom, QRect(440, 100, 60, 30)},
               {"left of a control at the bottom edge", popoLeft, QRect(400, 270, 100, 30)}};
  const auto global = [](const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    auto* control = new QPushButton(QStringLiteral("Edge"), FForm.get());
    control->setGeometry(c.Control);
    // A child added to a form that is already visible stays hidden until it is shown explicitly.
    control->show();
    const QRect window = global(FForm.get());
    // Without this spare room, a hint kept merely on the screen would pass as one kept inside its
    // window.
    ASSERT_TRUE(FForm->screen()->availableGeometry().contains(window.adjusted(0, 0, 100, 100)))
      << "the screen has room beyond the window";
    auto info = Info(control, HintKey, QStringLiteral("Edge%1").arg(int(c.Position)), QStringLiteral("Parameters can be used here"));
    info->Position = c.Position;
    ASSERT_TRUE(FManager.TryCreateHint(std::move(info), FForm.get(), control, true));
    const THintPopover* hint = HintOf(control);
    ASSERT_TRUE(hint && hint->isVisible());
    EXPECT_TRUE(window.contains(global(hint))) << "the hint leaves its window";
    int pointers = 0;
    // The pointer is a separate top-level window parented to the bubble, so it is found among the
    // direct children by isWindow().
    for (const QWidget* arrow : hint->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!arrow->isWindow() || !arrow->isVisible())
        continue;
      ++pointers;
      EXPECT_TRUE(window.contains(global(arrow))) << "the hint's pointer is cut off";
      // Rectangles that only touch do not intersect, so the control is grown by one pixel. A
      // control covering rows 100 to 129 then meets a pointer that starts at row 130.
      EXPECT_TRUE(global(arrow).intersects(global(control).adjusted(-1, -1, 1, 1))) << "the pointer leaves the control";
    }
    EXPECT_EQ(pointers, 1) << "the hint points at its control";
    // The hint goes before its control is deleted, so the cache keeps no entry for a dead widget.
    FManager.CloseHintsByOwnerControl(control, false);
    delete control;
  }
}

TEST_F(HintPopoverTest, ScreenshotsInBothThemes)
{
  for (TDeverirTheme theme : {themeWindows, themeDark}) {
    SwitchTo(theme);
    // A manager for each theme gives each round an empty cache, so first() is the hint just made.
    THintPopoverManager manager;
    QWidget* control = FControls[static_cast<int>(theme == themeDark)];
    auto info = Info(control, QString(), QStringLiteral("Shot"), QStringLiteral("Try the new parameter pane"));
    info->ImageIndex = 1;
    ASSERT_TRUE(manager.TryCreateHint(std::move(info), FForm.get(), control, true));
    THintPopover* hint = manager.Caches().first().HintPopoverForm;
    hint->ApplyTheme();
    ASSERT_TRUE(hint->isVisible());
    const QImage shot = Grab(*hint);
    const bool dark = theme == themeDark;
    SaveWidgetScreenshot(shot, dark ? QStringLiteral("hint-dark.png") : QStringLiteral("hint-light.png"));
    // The border ring and the face in the theme's colours.
    EXPECT_EQ(Pixel(shot, 0, 0), ColorRefToQColor(PopoverBorderColor()));
    // Three pixels in from the left and up from the bottom is past the border ring but left of the
    // content, which starts at 8.
    const QColor face = Pixel(shot, 3, shot.height() - 3);
    EXPECT_EQ(face, ColorRefToQColor(PopoverBackgroundColor()));
    // Comparing with the theme's own colour would also pass if both themes gave the same one, so
    // the lightness, from 0 to 255, must fall on the right side of the middle.
    EXPECT_EQ(face.lightness() < 128, dark);
    hint->close();
  }
}

} // namespace

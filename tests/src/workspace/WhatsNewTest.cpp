// The welcome window: its pages and buttons, the usage-data countdown, the theme choice, the
// settings it writes, the way it can (and cannot) be left, and its pictures in both themes.
#include "workspace/WhatsNew.h"

#include "core/DeverirOptions.h"
#include "icons/ImageControl.h"
#include "platform/DeverirRegistry.h"
#include "theme/ThemeStyle.h"
#include "workspace/ChartsWorkspaceHelp.h"

#include "src/platform/TemporaryRegistry.h"
#include "support/ContrastShots.h"
#include "support/ModalDialogs.h"
#include "support/SmallScreen.h"
#include "support/ThemePictures.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class WhatsNewTest : public testing::Test {
protected:
  void SetUp() override
  {
    FSavedOptions = DeverirOptions;
    DeverirOptions.ShareUsageData = false;
  }
  void TearDown() override
  {
    if (DeverirOptions.DeverirTheme != FSavedOptions.DeverirTheme)
      ApplyLightStyle(false);
    DeverirOptions = FSavedOptions;
  }

  static std::unique_ptr<TWhatsNew> Open()
  {
    auto form = std::make_unique<TWhatsNew>();
    form->PrepareShow();
    form->show();
    return form;
  }

  // A press on the button's label and a release at point (label coordinates).
  static void PressAndRelease(TWelcomeButton* button, QPoint release)
  {
    QLabel* label = button->Label();
    const QPointF at = label->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(label, &press);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(release), label->mapToGlobal(QPointF(release)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &up);
  }
  static void Click(TWelcomeButton* button) { PressAndRelease(button, button->Label()->rect().center()); }

  static std::optional<uint32_t> StoredDword(const QString& name)
  {
    TDeverirRegistry registry;
    return registry.OpenKeyReadOnly(ProductKey) ? registry.ReadDword(name) : std::nullopt;
  }

  static QStringList VisibleButtons(const TWhatsNew& form)
  {
    QStringList names;
    for (TWelcomeButton* button :
         {form.plPrevButtonContainer, form.plDontShareButtonContainer, form.plShareButtonContainer,
          form.plNextButtonContainer, form.plGetStartedButtonContainer, form.plCloseButtonContainer})
      if (button->isVisible())
        names << button->objectName();
    return names;
  }

  TTemporaryRegistry FRegistry;
  TDeverirOptions FSavedOptions;
};

// The pages in order, each with its title bar, picture page and buttons (the theme page names its
// choices Light and Dark); with sharing already on
// the usage page is skipped and the finish page offers no Back.
TEST_F(WhatsNewTest, NextWalksThePagesAndSkipsTheUsagePageWhenSharingIsOn)
{
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "not shared");
    DeverirOptions.ShareUsageData = shared;
    const std::unique_ptr<TWhatsNew> form = Open();
    EXPECT_EQ(form->CurrentStep(), wsDarkTheme);
    EXPECT_TRUE(form->plDarkTheme->isVisible());
    EXPECT_EQ(form->laTitle->text(), u"UI Theme"_s);
    // The two themes are named by their looks.
    EXPECT_EQ(form->rbWindowsTheme->text(), u"Light"_s);
    EXPECT_EQ(form->rbDarkTheme->text(), u"Dark"_s);
    EXPECT_EQ(VisibleButtons(*form), QStringList{u"plNextButtonContainer"_s});
    Click(form->plNextButtonContainer);
    EXPECT_EQ(form->CurrentStep(), wsCloud);
    EXPECT_EQ(form->laSubtitle->text(), u"Collaboration"_s);
    EXPECT_EQ(VisibleButtons(*form), (QStringList{u"plPrevButtonContainer"_s, u"plNextButtonContainer"_s}));
    // Without a context Manage Cloud is disabled.
    EXPECT_FALSE(form->plManageCloudButtonContainer->IsButtonEnabled());
    Click(form->plNextButtonContainer);
    if (!shared) {
      EXPECT_EQ(form->CurrentStep(), wsUsageData);
      EXPECT_TRUE(form->laLearnMore->isVisible());
      EXPECT_EQ(VisibleButtons(*form), (QStringList{u"plPrevButtonContainer"_s, u"plDontShareButtonContainer"_s,
                                                    u"plShareButtonContainer"_s}));
      EXPECT_LT(form->plShareButtonContainer->x(), form->plDontShareButtonContainer->x()) << "Share stands left";
      continue;
    }
    EXPECT_EQ(form->CurrentStep(), wsFinish);
    EXPECT_FALSE(form->plTitle->isVisible());
    EXPECT_EQ(form->laSubtitle->text(), u"Welcome to Deverir Dravent 3!"_s);
    EXPECT_EQ(VisibleButtons(*form), QStringList{u"plGetStartedButtonContainer"_s});
  }
}

// Next and Back act only when the release lies inside their label.
TEST_F(WhatsNewTest, ReleasingOutsideNextOrBackDoesNothing)
{
  const std::unique_ptr<TWhatsNew> form = Open();
  PressAndRelease(form->plNextButtonContainer, QPoint(-5, -5));
  EXPECT_EQ(form->CurrentStep(), wsDarkTheme);
  Click(form->plNextButtonContainer);
  PressAndRelease(form->plPrevButtonContainer, form->plPrevButtonContainer->Label()->rect().bottomRight() + QPoint(8, 8));
  EXPECT_EQ(form->CurrentStep(), wsCloud);
  Click(form->plPrevButtonContainer);
  EXPECT_EQ(form->CurrentStep(), wsDarkTheme);
}

// The usage page's buttons stay locked while the seconds count down in the captions; Esc waits
// too; going back and forth once unlocked does not start the count again; Esc then answers
// "Don't Share".
TEST_F(WhatsNewTest, TheUsageButtonsUnlockAfterTheCountdownWhichNeverRestarts)
{
  const std::unique_ptr<TWhatsNew> form = Open();
  form->tmUsageData->setInterval(50);
  std::vector<QString> captions;
  QObject::connect(form->tmUsageData, &QTimer::timeout, form.get(),
                   [&] { captions.push_back(form->plShareButtonContainer->Label()->text()); });
  Click(form->plNextButtonContainer);
  Click(form->plNextButtonContainer);
  EXPECT_EQ(form->plShareButtonContainer->Label()->text(), u"Share (3)"_s);
  EXPECT_EQ(form->plDontShareButtonContainer->Label()->text(), u"Don't Share (3)"_s);
  for (TWelcomeButton* button :
       {form->plPrevButtonContainer, form->plShareButtonContainer, form->plDontShareButtonContainer})
    EXPECT_FALSE(button->IsButtonEnabled());
  QTest::keyClick(form.get(), Qt::Key_Escape);
  Click(form->plPrevButtonContainer);
  EXPECT_EQ(form->CurrentStep(), wsUsageData);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->UsageDataStepCountdown() == 0; }, 20000))
    << form->UsageDataStepCountdown();
  EXPECT_EQ(captions, (std::vector<QString>{u"Share (2)"_s, u"Share (1)"_s, u"Share"_s}));
  Click(form->plPrevButtonContainer);
  EXPECT_EQ(form->CurrentStep(), wsCloud);
  Click(form->plNextButtonContainer);
  EXPECT_FALSE(form->tmUsageData->isActive());
  EXPECT_TRUE(form->plShareButtonContainer->IsButtonEnabled());
  EXPECT_EQ(form->plDontShareButtonContainer->Label()->text(), u"Don't Share"_s);
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_EQ(form->CurrentStep(), wsFinish);
  EXPECT_EQ(StoredDword(u"AlreadyShowDeverirOrvantaV2WelcomeScreen"_s).value_or(0), 1u);
  EXPECT_FALSE(DeverirOptions.ShareUsageData);
}

// Once the countdown has ended, the usage page's plain buttons, Back and "Don't Share", show their
// captions readable in both themes, at 1x and 2x.
TEST_F(WhatsNewTest, ThePlainButtonsCaptionsStandOutInBothThemes)
{
  const std::unique_ptr<TWhatsNew> form = Open();
  form->tmUsageData->setInterval(1);
  Click(form->plNextButtonContainer);
  Click(form->plNextButtonContainer);
  ASSERT_EQ(form->CurrentStep(), wsUsageData);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->plDontShareButtonContainer->IsButtonEnabled(); }, 20000));
  const std::vector<TMendShot> shots =
    ShootMend(form.get(), u"welcome-usage-buttons"_s, [&](bool) { form->ApplyTheme(); });
  for (const TMendShot& shot : shots)
    for (TWelcomeButton* button : {form->plPrevButtonContainer, form->plDontShareButtonContainer}) {
      QLabel* label = button->Label();
      const QRect area(label->mapTo(form.get(), QPoint(0, 0)), label->size());
      EXPECT_GE(AreaContrast(shot.Image, area), TextContrastMinimum)
        << ShotName(shot) << " " << label->text().toStdString();
    }
}

// A user who clicks on where Next sat, page after page, past the usage page's countdown, answers
// "Don't Share": the consent button stands where no earlier page had a button.
TEST_F(WhatsNewTest, ClickingOnWhereNextSatThroughTheWizardLeavesSharingOff)
{
  const std::unique_ptr<TWhatsNew> form = Open();
  form->tmUsageData->setInterval(1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QLabel* next = form->plNextButtonContainer->Label();
  const QPoint spot = next->mapTo(form.get(), next->rect().center());
  const auto clickSpot = [&] {
    QWidget* under = form->childAt(spot);
    ASSERT_TRUE(under);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(form.get(), spot));
  };
  clickSpot();
  ASSERT_EQ(form->CurrentStep(), wsCloud);
  clickSpot();
  ASSERT_EQ(form->CurrentStep(), wsUsageData);
  // The consent buttons lie elsewhere than the spot on every earlier page.
  const QRect share(form->plShareButtonContainer->mapTo(form.get(), QPoint(0, 0)),
                    form->plShareButtonContainer->size());
  EXPECT_FALSE(share.contains(spot));
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->UsageDataStepCountdown() == 0; }, 20000))
    << form->UsageDataStepCountdown();
  clickSpot();
  EXPECT_EQ(form->CurrentStep(), wsFinish);
  EXPECT_FALSE(DeverirOptions.ShareUsageData);
  EXPECT_EQ(StoredDword(u"ShareUsageData"_s).value_or(1), 0u);
}

// Share stores the option and the welcome mark; Get Started closes; neither the window manager's
// close (Alt+F4) nor anything but the buttons and Esc closes the window.
TEST_F(WhatsNewTest, ShareAndGetStartedStoreTheirAnswersAndOnlyTheyClose)
{
  const std::unique_ptr<TWhatsNew> form = Open();
  EXPECT_FALSE(WelcomeScreenAlreadyShown());
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  QTest::keyClick(form.get(), Qt::Key_Escape);
  QTest::keyClick(form.get(), Qt::Key_Escape);
  ASSERT_EQ(form->CurrentStep(), wsUsageData);
  form->tmUsageData->setInterval(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->UsageDataStepCountdown() == 0; }, 20000))
    << form->UsageDataStepCountdown();
  Click(form->plShareButtonContainer);
  EXPECT_TRUE(DeverirOptions.ShareUsageData);
  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly(ProductKey));
  EXPECT_TRUE(registry.ValueExists(u"ShareUsageData"_s));
  EXPECT_TRUE(WelcomeScreenAlreadyShown());
  EXPECT_EQ(form->CurrentStep(), wsFinish);
  EXPECT_TRUE(form->plGetStartedButtonContainer->hasFocus());
  Click(form->plGetStartedButtonContainer);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Accepted);
}

// A theme choice from a radio or a preview changes the window's colours at once and calls the
// callback once per choice; the arrows move between the two themes.
TEST_F(WhatsNewTest, ChoosingAThemeRecoloursTheWindowAndCallsTheCallbackOncePerChoice)
{
  const std::unique_ptr<TWhatsNew> form = Open();
  std::vector<TDeverirTheme> calls;
  form->SetThemeChangedCallback([&](TDeverirTheme theme) { calls.push_back(theme); });
  const auto frameColour = [&] { return form->grab().toImage().pixelColor(0, form->height() / 2); };
  EXPECT_EQ(frameColour(), QColor(0xCC, 0xCC, 0xCC));
  form->rbDarkTheme->click();
  EXPECT_EQ(DeverirOptions.DeverirTheme, themeDark);
  EXPECT_EQ(frameColour(), QColor(0x50, 0x50, 0x50));
  QTest::keyClick(form->rbDarkTheme, Qt::Key_Left);
  EXPECT_TRUE(form->rbWindowsTheme->isChecked());
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), form->imgDarkTheme->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(form->imgDarkTheme, &release);
  EXPECT_TRUE(form->rbDarkTheme->isChecked());
  EXPECT_EQ(calls, (std::vector<TDeverirTheme>{themeDark, themeWindows, themeDark}));
}

// The workspace window shows the welcome window while the settings lack the mark, and not once
// it is there; skipping the check shows it all the same.
TEST_F(WhatsNewTest, TheWorkspaceWindowShowsItOnlyWhileTheSettingsLackTheMark)
{
  int shown = 0;
  const auto showAndLeave = [&](bool skip) {
    OnModalDialog<TWhatsNew>([&](TWhatsNew& welcome) {
      ++shown;
      // Get Started from any page: Esc walks on until the usage page, which is skipped here.
      QTest::keyClick(&welcome, Qt::Key_Escape);
      QTest::keyClick(&welcome, Qt::Key_Escape);
      QTest::keyClick(&welcome, Qt::Key_Escape);
    });
    TChartsWorkspaceHelp::ShowWhatsNew(skip, nullptr);
  };
  DeverirOptions.ShareUsageData = true;
  showAndLeave(false);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(WelcomeScreenAlreadyShown());
  TChartsWorkspaceHelp::ShowWhatsNew(false, nullptr);
  EXPECT_EQ(shown, 1);
  showAndLeave(true);
  EXPECT_EQ(shown, 2);
}

// Every page in both themes, saved for a look: the frame and the page follow the theme.
TEST_F(WhatsNewTest, EveryPageIsDrawnInBothThemes)
{
  for (const auto& [step, name] : {std::pair{0, u"welcome-theme"_s}, std::pair{1, u"welcome-cloud"_s},
                                   std::pair{2, u"welcome-usage"_s}, std::pair{3, u"welcome-finish"_s}}) {
    SCOPED_TRACE(name.toStdString());
    // Esc walks the pages; the finish page is reached past the usage page, skipped when shared.
    DeverirOptions.ShareUsageData = step == 3;
    const std::array<QImage, 2> pictures = DrawInBothThemes([&](bool dark) {
      TWhatsNew form;
      form.PrepareShow();
      form.show();
      for (int next = 0; next < std::min(step, 2); ++next)
        QTest::keyClick(&form, Qt::Key_Escape);
      form.ApplyTheme();
      QCoreApplication::processEvents();
      const QImage picture = form.grab().toImage();
      picture.save(TestOutputFolder(u"options"_s) + u'/' + name + (dark ? u"-dark.png"_s : u"-light.png"_s));
      return picture;
    });
    for (const bool dark : {false, true}) {
      const QImage& picture = pictures[dark];
      EXPECT_EQ(picture.pixelColor(0, picture.height() / 2), dark ? QColor(0x50, 0x50, 0x50) : QColor(0xCC, 0xCC, 0xCC));
      EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() - 4),
                dark ? QColor(0x28, 0x28, 0x28) : QColor(Qt::white));
    }
  }
}

// On a screen of 800 x 500 logical pixels the window opens inside it, centred on the window it
// greets, or on the screen without one, and its Next button shows.
TEST_F(WhatsNewTest, OpensWithinASmallScreenAtTwiceTheDensity)
{
  if (!OnSmallScreen())
    GTEST_SKIP() << "runs in the SmallScreenDialogs run, on a small screen at twice the density";
  TSmallScreenOwner owner;
  for (QWidget* parent : {static_cast<QWidget*>(&owner), static_cast<QWidget*>(nullptr)}) {
    TWhatsNew form(parent);
    form.PrepareShow();
    ExpectFitsTheSmallScreen(&form, parent ? "welcome over its window" : "welcome alone");
    const auto* next = form.findChild<QWidget*>(u"plNextButtonContainer"_s);
    ASSERT_TRUE(next);
    EXPECT_TRUE(form.rect().contains(QRect(next->mapTo(&form, QPoint(0, 0)), next->size())));
    // The theme pictures shrink so that both choices show whole without scrolling.
    const auto* step = form.findChild<QScrollArea*>(u"sbStep"_s);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(step->horizontalScrollBar()->maximum(), 0);
    for (const char* name : {"rbWindowsTheme", "rbDarkTheme", "imgWindowsTheme", "imgDarkTheme"}) {
      const auto* shown = form.findChild<QWidget*>(QString::fromLatin1(name));
      ASSERT_TRUE(shown) << name;
      const QRect inView(shown->mapTo(step->viewport(), QPoint(0, 0)), shown->size());
      EXPECT_TRUE(step->viewport()->rect().contains(inView)) << name;
    }
  }
}

} // namespace

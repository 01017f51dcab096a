// The notification bar: its texts, colours and images per style, the layout of its parts, its
// timers (auto-hide, loading animation, the hold-back buffer) and the links it opens.
#include "theme/NotificationBar.h"
#include "theme/NotificationBarLinks.h"

#include "theme/CopyToClipboardButton.h"
#include "core/DeverirOptions.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"

#include "support/ImageChecks.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for waiting on a timer. A wait ends as soon as its condition holds,
// so only a failing test takes this long.
constexpr int TimerBound = 20000;

// Records every link handed to the desktop instead of opening it.
class LinkRecorder {
public:
  // The opener is shared by the whole process and keeps a pointer to this recorder. Returning true
  // reports the link as opened, which OpenLink passes on as its own answer.
  LinkRecorder()
  {
    SetLinkOpener([this](const QUrl& url) {
      opened.push_back(url);
      return true;
    });
  }
  // Takes the opener out again, since it would otherwise go on pointing at a destroyed recorder.
  ~LinkRecorder() { SetLinkOpener(nullptr); }
  std::vector<QUrl> opened;
};

// The dark theme while it lives; the colours of the bar follow the process's theme.
struct DarkTheme {
  // Sets only the option and tells no widget, so it has to be created before the bar whose colours
  // are to be dark.
  DarkTheme() { DeverirOptions.DeverirTheme = themeDark; }
  // Goes back to the light theme rather than to whatever was set before, so two of these must not
  // be nested.
  ~DarkTheme() { DeverirOptions.DeverirTheme = themeWindows; }
};

// The bar belongs to host, which deletes it with itself. Tests may therefore drop the pointer, and
// one test lets the bar free itself earlier.
class NotificationBarTest : public testing::Test {
protected:
  void SetUp() override
  {
    host.resize(700, 200);
    bar = new TNotificationBar(&host);
    bar->resize(700, 32);
    // A child counts as visible only while its parents are, so the isVisible checks need the host
    // on screen.
    host.show();
  }

  QWidget host;
  TNotificationBar* bar = nullptr;
};

// An empty link means that the word holds no address that may be opened.
struct TLinkTextCase {
  const char* name;
  const char* word;
  const char* link;
};

class LinkText : public testing::TestWithParam<TLinkTextCase> {};

// Text before the scheme and closing punctuation after the address are cut, but a bracket opened
// inside the address keeps its partner: "Foo_(bar))." ends as "Foo_(bar)", losing the second
// bracket and the full stop.
TEST_P(LinkText, IsTheAddressWithoutTheTextAroundIt)
{
  EXPECT_EQ(LinkTextIn(QString::fromUtf8(GetParam().word)), QString::fromUtf8(GetParam().link));
}

INSTANTIATE_TEST_SUITE_P(
  Table, LinkText,
  testing::Values(TLinkTextCase{"Plain", "https://example.com/a", "https://example.com/a"},
                  TLinkTextCase{"FullStop", "https://example.com/a.", "https://example.com/a"},
                  TLinkTextCase{"CommaAndBracket", "(see:http://example.org/path),", "http://example.org/path"},
                  TLinkTextCase{"OwnBrackets", "http://example.org/wiki/Foo_(bar)).",
                                "http://example.org/wiki/Foo_(bar)"},
                  TLinkTextCase{"Quoted", "\"https://example.org/q?a=1\"", "https://example.org/q?a=1"},
                  TLinkTextCase{"Mail", "mailto:someone@example.com;", "mailto:someone@example.com"},
                  TLinkTextCase{"SchemeOnly", "http://", ""}, TLinkTextCase{"NoAddress", "word", ""},
                  TLinkTextCase{"OtherScheme", "file:///etc/passwd", ""}),
  [](const testing::TestParamInfo<TLinkTextCase>& info) { return std::string(info.param.name); });

struct TOpenCase {
  const char* name;
  const char* address;
  bool opens;
};

class LinkOpening : public testing::TestWithParam<TOpenCase> {};

// The recorder is checked as well as the answer, so a refused address is known never to have
// reached the opener.
TEST_P(LinkOpening, OpensOnlyWebAndMailAddresses)
{
  LinkRecorder recorder;
  EXPECT_EQ(OpenLink(QString::fromUtf8(GetParam().address)), GetParam().opens);
  EXPECT_EQ(recorder.opened.size(), GetParam().opens ? 1u : 0u);
}

// A permitted scheme is not enough: "http:relative" has no host and "mailto:" no recipient, and
// both are refused. The case of the scheme does not matter.
INSTANTIATE_TEST_SUITE_P(
  Table, LinkOpening,
  testing::Values(TOpenCase{"Http", "http://example.com/", true}, TOpenCase{"Https", "https://example.com/x?y=1", true},
                  TOpenCase{"UpperCaseScheme", "HTTPS://EXAMPLE.COM", true},
                  TOpenCase{"Mailto", "mailto:help@example.com", true}, TOpenCase{"File", "file:///etc/passwd", false},
                  TOpenCase{"Javascript", "javascript:alert(1)", false}, TOpenCase{"Ftp", "ftp://example.com/", false},
                  TOpenCase{"LocalPath", "/usr/bin/xterm", false}, TOpenCase{"NoHost", "http:relative", false},
                  TOpenCase{"EmptyMail", "mailto:", false}, TOpenCase{"Empty", "", false}),
  [](const testing::TestParamInfo<TOpenCase>& info) { return std::string(info.param.name); });

TEST_F(NotificationBarTest, TheLinkOpensItsAddressOnAClick)
{
  LinkRecorder recorder;
  bar->SetURL(u"https://example.com/help"_s);
  bar->SetURLCaption(u"Help"_s);
  EXPECT_TRUE(bar->URLLabel()->isVisible());
  EXPECT_EQ(bar->URLLabel()->toolTip(), u"https://example.com/help"_s);
  QTest::mouseClick(bar->URLLabel(), Qt::LeftButton);
  ASSERT_EQ(recorder.opened.size(), 1u);
  EXPECT_EQ(recorder.opened[0], QUrl(u"https://example.com/help"_s));

  // The bar takes any address; the refusal comes at the click, so the count stays at the one link
  // opened before.
  bar->SetURL(u"file:///etc/passwd"_s);
  QTest::mouseClick(bar->URLLabel(), Qt::LeftButton);
  EXPECT_EQ(recorder.opened.size(), 1u) << "a local file is never opened";
}

// A caption alone does not bring the link up; it needs an address to go to.
TEST_F(NotificationBarTest, AnEmptyAddressHidesTheLink)
{
  bar->SetURLCaption(u"Help"_s);
  EXPECT_FALSE(bar->URLLabel()->isVisible());
  bar->SetURL(u"https://example.com"_s);
  bar->UpdateLayout();
  EXPECT_TRUE(bar->URLLabel()->isVisible());
}

TEST_F(NotificationBarTest, ReadyMadeBarsCarryTheirTexts)
{
  int reloads = 0;
  int dismissals = 0;
  TNotificationBar* reload = CreateReloadNotificationBar(
    &host, [&] { ++reloads; }, [&] { ++dismissals; });
  ASSERT_EQ(reload->Buttons().size(), 1);
  EXPECT_EQ(reload->Buttons()[0]->text(), u"Reload"_s);
  EXPECT_TRUE(reload->ShowDismissButton());
  EXPECT_EQ(reload->DismissButton()->toolTip(), u"Dismiss"_s);
  // A child created after its parent was shown stays hidden until it is shown itself, and the last
  // check needs it visible.
  reload->show();
  reload->Buttons()[0]->click();
  reload->DismissButton()->click();
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(dismissals, 1);
  EXPECT_TRUE(reload->isVisible()) << "dismissing is the owner's business";
}

// The style is a warning from the start, but the image index stays 0 until the bar gets a parent.
// Setting the style it already has does not load the image either.
TEST_F(NotificationBarTest, ANewBarIsAWarningWhoseImageComesFromParenting)
{
  TNotificationBar unparented;
  EXPECT_EQ(unparented.Style(), nbsWarning);
  EXPECT_EQ(unparented.StatusImageIndex(), 0);
  unparented.SetStyle(nbsWarning);
  EXPECT_EQ(unparented.StatusImageIndex(), 0) << "the same style changes nothing";
  unparented.setParent(&host);
  EXPECT_EQ(unparented.StatusImageIndex(), TNotificationBar::iiWarning);
  EXPECT_EQ(unparented.Alpha(), 255);
  unparented.setParent(nullptr);
}

// Colours are written blue, green, red from the high byte down: 0x00E5E0FF is red 255, green 224,
// blue 229, a light pink.
struct TStyleCase {
  const char* name;
  TNotificationBarStyle style;
  bool dark;
  TColor bar;
  int image;
  TColor title;
};

class NotificationBarStyles : public testing::TestWithParam<TStyleCase> {};

TEST_P(NotificationBarStyles, ColourTheBarAndPickTheImage)
{
  const TStyleCase& c = GetParam();
  // Declared before the host, so the theme is dark when the bar is built and stays so until the
  // bar is gone.
  std::unique_ptr<DarkTheme> dark = c.dark ? std::make_unique<DarkTheme>() : nullptr;
  QWidget host;
  auto* bar = new TNotificationBar(&host);
  // Starts from a different style, because setting the current one again changes nothing and the
  // checks would then see only the initial state.
  bar->SetStyle(c.style == nbsWarning ? nbsError : nbsWarning);
  // An arbitrary colour that no style uses, so the check below can tell that SetStyle replaced it.
  bar->SetMessageColor(0x123456);
  bar->SetStyle(c.style);
  EXPECT_EQ(bar->BarColor(), c.bar);
  EXPECT_EQ(bar->TitleColor(), c.title);
  EXPECT_EQ(bar->MessageColor(), c.dark ? clDarkText : clWindowText) << "every style resets the message colour";
  // The loading image is animated, so its index depends on the moment; the 0 in that row of the
  // table is not read.
  if (c.style != nbsLoading) {
    EXPECT_EQ(bar->StatusImageIndex(), c.image);
  }
  EXPECT_EQ(bar->palette().color(QPalette::Window), ColorRefToQColor(c.bar));
  // The title and the message read on their bar as text must.
  EXPECT_GE(ContrastRatio(ColorRefToQColor(bar->TitleColor()), ColorRefToQColor(c.bar)), 4.5);
  // 4.5 to 1 is the least contrast that WCAG level AA asks for text of normal size.
  EXPECT_GE(ContrastRatio(ColorRefToQColor(bar->MessageColor()), ColorRefToQColor(c.bar)), 4.5);
}

// The steepest step between neighbouring pixels along each row that has one, averaged over those
// rows: drawn at its pixels an edge rises in about one pixel, enlarged from fewer pixels over two.
double EdgeSteepness(const QImage& image)
{
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  double sum = 0;
  int rows = 0;
  for (int y = 0; y < argb.height(); ++y) {
    int steepest = 0;
    for (int x = 1; x < argb.width(); ++x) {
      const QRgb a = argb.pixel(x, y);
      const QRgb b = argb.pixel(x - 1, y);
      // The larger of the two steps counts: a shape against a transparent ground shows in alpha, a
      // mark inside a filled shape in grey. Values of 0, 255 give 255, while 0, 128, 255 give only
      // 128.
      steepest = std::max({steepest, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qGray(a) - qGray(b))});
    }
    // Rows without any edge are left out, as empty margins would pull the average down. A picture
    // with no edges at all gives 0.
    if (steepest > 0) {
      sum += steepest;
      ++rows;
    }
  }
  return rows ? sum / rows : 0;
}

// The bar's status pictures (and the designer's invalid data source mark, which is one of them)
// on a screen of two device pixels per logical pixel: twice the pixels, drawn at them rather
// than enlarged, in both themes.
TEST(NotificationBarImages, StatusPicturesAreDrawnAtTheScreensDevicePixels)
{
  for (const bool darkTheme : {false, true}) {
    std::unique_ptr<DarkTheme> dark = darkTheme ? std::make_unique<DarkTheme>() : nullptr;
    for (const int image : {int(TNotificationBar::iiWarning), int(TNotificationBar::iiError),
                            int(TNotificationBar::iiInformation), int(TNotificationBar::iiUnknown)}) {
      SCOPED_TRACE(std::to_string(image) + (darkTheme ? " dark" : " light"));
      // The size is in logical pixels and the ratio multiplies it: 16 at a ratio of 2 must give 32
      // by 32 pixels.
      const QPixmap sharp = TNotificationBar::CollectionImage(image, 16, 2);
      const QPixmap single = TNotificationBar::CollectionImage(image, 16, 1);
      ASSERT_FALSE(sharp.isNull() || single.isNull());
      EXPECT_EQ(sharp.size(), QSize(32, 32));
      EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
      // The yardstick is the single-density picture stretched to the same 32 pixels. A sharp
      // picture made by such stretching would have no steeper edges and fail.
      const QImage enlarged = single.toImage().scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      EXPECT_GT(EdgeSteepness(sharp.toImage()), EdgeSteepness(enlarged));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, NotificationBarStyles,
                         testing::Values(TStyleCase{"ErrorLight", nbsError, false, 0x00E5E0FF, 167, 0x002A00C4},
                                         TStyleCase{"ErrorDark", nbsError, true, 0x00504B66, 167, 0x00BEB3FF},
                                         TStyleCase{"InfoLight", nbsInfo, false, 0x00FDEBD5, 229, 0x00C85F0A},
                                         TStyleCase{"InfoDark", nbsInfo, true, 0x00776040, 229, 0x00FFDCB8},
                                         TStyleCase{"LoadingLight", nbsLoading, false, 0x00FDEBD5, 0, 0x00C85F0A},
                                         TStyleCase{"ReadyLight", nbsReady, false, 0x00D8FAD7, 410, 0x001D6B17},
                                         TStyleCase{"ReadyDark", nbsReady, true, 0x00486048, 410, 0x00B8F5B4},
                                         TStyleCase{"WarningLight", nbsWarning, false, 0x00E1FFFF, 507, clWindowText},
                                         TStyleCase{"WarningDark", nbsWarning, true, 0x004E5F5F, 507, 0x00F0F0F0},
                                         TStyleCase{"UnknownLight", nbsUnknown, false, 0x00E1FFFF, 496, clWindowText}),
                         [](const testing::TestParamInfo<TStyleCase>& info) { return std::string(info.param.name); });

TEST_F(NotificationBarTest, ASwitchOfThemeRecoloursTheBarOfEveryStyle)
{
  bar->SetStyle(nbsInfo);
  // The bar is switched directly while the process's option stays light, so the new colours come
  // from the argument.
  bar->ApplyTheme(true);
  EXPECT_EQ(bar->BarColor(), 0x776040u);
  EXPECT_EQ(bar->MessageColor(), 0xF0F0F0u);
  // Styled in the light theme, then switched: the dark background and title its light message
  // reads on.
  for (const auto& [style, background, title] : {std::tuple{nbsError, 0x504B66u, 0xBEB3FFu},
                                                 std::tuple{nbsReady, 0x486048u, 0xB8F5B4u}}) {
    // Back to light first, so that the style is set with light colours and the switch after it has
    // something to change.
    bar->ApplyTheme(false);
    bar->SetStyle(style);
    bar->ApplyTheme(true);
    EXPECT_EQ(bar->BarColor(), background) << style;
    EXPECT_EQ(bar->TitleColor(), title) << style;
    EXPECT_EQ(bar->MessageColor(), 0xF0F0F0u) << style;
  }
  // The loop leaves the bar dark, so this covers the way back to the light colours.
  bar->SetStyle(nbsWarning);
  bar->ApplyTheme(false);
  EXPECT_EQ(bar->BarColor(), 0xE1FFFFu);
  EXPECT_EQ(bar->MessageColor(), clWindowText);
}

TEST_F(NotificationBarTest, TheLoadingImageTurnsEvery40Milliseconds)
{
  bar->SetStyle(nbsLoading);
  EXPECT_EQ(bar->StatusImageIndex(), 242) << "the first frame shows at once";
  // Waits for a change rather than for a certain frame, since a slow machine may let several ticks
  // pass between two looks. After that any frame from 241 to 260 will do.
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->StatusImageIndex() != 242; }, TimerBound));
  const int frame = bar->StatusImageIndex();
  EXPECT_GE(frame, 241);
  EXPECT_LE(frame, 260);
  bar->SetStyle(nbsReady);
  EXPECT_EQ(bar->StatusImageIndex(), 410);
  QTest::qWait(0);
  EXPECT_EQ(bar->StatusImageIndex(), 410) << "the animation stops with the style";
}

// From left to right the order is buttons, image buttons, cross. The cross ends 8 pixels before
// the right edge, at 692 on this bar of 700.
TEST_F(NotificationBarTest, ButtonsLineUpLeftOfTheImageButtonsAndTheCross)
{
  bar->SetShowDismissButton(true);
  bar->AddPngSpeedButton(TNotificationBar::iiInformation, u"Info"_s, nullptr);
  for (const QString& caption : {u"A"_s, u"B"_s, u"C"_s})
    bar->AddButton(caption, nullptr);
  const QList<TButton*> buttons = bar->Buttons();
  EXPECT_LT(buttons[0]->x(), buttons[1]->x());
  EXPECT_LT(buttons[1]->x(), buttons[2]->x());
  EXPECT_LT(buttons[2]->x() + buttons[2]->width(), bar->PngSpeedButtons()[0]->x());
  EXPECT_LT(bar->PngSpeedButtons()[0]->x(), bar->DismissButton()->x());
  EXPECT_EQ(bar->DismissButton()->x() + bar->DismissButton()->width(), bar->width() - 8);
  // A short caption gets the standard 75 by 25; a long one widens its button to the text's width
  // plus 24, as checked below.
  EXPECT_EQ(buttons[0]->width(), 75);
  EXPECT_EQ(buttons[0]->height(), 25);

  const QString longCaption = u"Open the connection settings again"_s;
  bar->SetButtonCaption(1, longCaption);
  EXPECT_EQ(buttons[1]->width(), buttons[1]->fontMetrics().horizontalAdvance(longCaption) + 24);
  bar->SetButtonVisible(2, false);
  // A hidden button gives up its place: the second button moves right until only the 8 pixel gap
  // separates it from the image button.
  EXPECT_EQ(buttons[1]->x() + buttons[1]->width() + 8, bar->PngSpeedButtons()[0]->x());
  bar->ClearAllButtons();
  EXPECT_TRUE(bar->Buttons().isEmpty());
}

TEST_F(NotificationBarTest, EachButtonRunsItsOwnActionWhateverItsCaption)
{
  // Buttons of one caption (and captions with an accelerator mark) stay apart: each runs the
  // action it was added with, also after its caption changed.
  std::vector<int> clicked;
  const QStringList captions{u"Retry"_s, u"Retry"_s, u"&Open"_s};
  for (int index = 0; index < captions.size(); ++index)
    EXPECT_EQ(bar->AddButton(captions[index], [&clicked, index] { clicked.push_back(index); }), index);
  bar->SetButtonCaption(0, u"Retry"_s + u"&"_s);
  // Clicked out of order and with one index twice, so an action found by caption or by position in
  // a run would give a different list.
  for (const int index : {1, 0, 2, 1})
    bar->Buttons()[index]->click();
  EXPECT_EQ(clicked, (std::vector<int>{1, 0, 2, 1}));
}

TEST_F(NotificationBarTest, TheTitleShowsOnlyWithText)
{
  bar->SetMessage(u"Saved."_s);
  EXPECT_FALSE(bar->TitleLabel()->isVisible());
  bar->SetTitle(u"Done"_s);
  EXPECT_TRUE(bar->TitleLabel()->isVisible());
  bar->UpdateLayout(); // the message settles after the title on the following pass
  EXPECT_GT(bar->MessageLabel()->x(), bar->TitleLabel()->x() + bar->TitleLabel()->width());
}

// Message always gives back the whole text, while the label holds what fits. The 40 sentences come
// to 1360 characters, far more than 700 pixels can show on one line.
TEST_F(NotificationBarTest, ALongMessageEndsInAnEllipsisOrWraps)
{
  QString message;
  for (int i = 0; i < 40; ++i)
    message += u"The server closed the connection. "_s;
  bar->SetMessage(message);
  EXPECT_EQ(bar->Message(), message);
  EXPECT_EQ(bar->MessageLabel()->toolTip(), message);
  EXPECT_TRUE(bar->MessageLabel()->text().endsWith(QChar(0x2026)));
  EXPECT_EQ(bar->height(), 32);

  bar->SetWordWrap(true);
  // With wrapping the bar grows with its text: the label's height plus 8 pixels above and 8 below.
  EXPECT_EQ(bar->height(), 16 + bar->MessageLabel()->height());
  EXPECT_GT(bar->height(), 32);
  EXPECT_EQ(bar->MessageLabel()->y(), 8);
  EXPECT_EQ(bar->TitleLabel()->y(), 8);
}

// The timer keeps running after the bar has been hidden, so the owner is told at every interval
// until auto-hide is switched off.
TEST_F(NotificationBarTest, AutoHideHidesAndTellsTheOwnerAgainAndAgain)
{
  int hides = 0;
  bar->OnAutoHide = [&] { ++hides; };
  bar->show();
  bar->SetAutoHideInterval(30);
  bar->SetAutoHideEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return hides >= 2; }, TimerBound));
  EXPECT_FALSE(bar->isVisible());
  // OnAutoHide refers to the local counter and the bar outlives this function, so the timer is
  // stopped before the counter goes.
  bar->SetAutoHideEnabled(false);
  EXPECT_FALSE(bar->AutoHideEnabled());
}

// The QPointer turns null when the bar is deleted, which makes it the only pointer that may be
// used afterwards; the fixture's bar is left dangling. The owner is told once, as the timer goes
// with the bar.
TEST_F(NotificationBarTest, AutoHideAndFreeFreesTheBarAfterItsTimerEvent)
{
  int hides = 0;
  QPointer<TNotificationBar> watched = bar;
  bar->OnAutoHide = [&] {
    ++hides;
    EXPECT_FALSE(watched.isNull()) << "the bar still lives while it tells its owner";
  };
  bar->AutoHideAndFree = true;
  bar->SetAutoHideInterval(30);
  bar->SetAutoHideEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, TimerBound));
  EXPECT_EQ(hides, 1);
}

// The Enter event is sent to the label by hand, so the test does not depend on where the real
// pointer is. Switching the option off hides a button that is already showing.
TEST_F(NotificationBarTest, TheCopyButtonShowsOverTheMessageOnlyWhenAsked)
{
  bar->SetMessage(u"Copy me"_s);
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(bar->MessageLabel(), &enter);
  EXPECT_FALSE(bar->CopyButton()->isVisible());
  bar->SetShowCopyButton(true);
  QApplication::sendEvent(bar->MessageLabel(), &enter);
  EXPECT_TRUE(bar->CopyButton()->isVisible());
  bar->SetShowCopyButton(false);
  EXPECT_FALSE(bar->CopyButton()->isVisible());
}

// Indexes count from 0 over the added images only; the status image is not among them.
TEST_F(NotificationBarTest, ImagesAfterTheStatusImage)
{
  const int first = bar->AddImage(TNotificationBar::iiReady);
  const int second = bar->AddImage(QPixmap(10, 10));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(bar->Images()[1]->x(), bar->Images()[0]->x() + bar->Images()[0]->width() + 8);
  bar->SetImageVisible(0, false);
  // With the first image hidden the second takes its place: 8 of margin, 16 for the status image
  // and 8 of gap put it at 32.
  EXPECT_EQ(bar->Images()[1]->x(), 8 + 16 + 8);
  bar->SetImageVisible(9, true); // out of range: ignored
  bar->ClearAllImages();
  EXPECT_TRUE(bar->Images().isEmpty());
}

class BufferNotificationBarTest : public testing::Test {
protected:
  void SetUp() override
  {
    bar = new TBufferNotificationBar(&host);
    bar->OnBufferEnded = [this] { ++ended; };
    // Style and message are set before the buffer is switched on, so they are what the bar shows
    // while later writes are held back.
    bar->SetStyle(nbsLoading);
    bar->SetMessage(u"Loading"_s);
    bar->SetBufferInterval(50);
    bar->SetBufferEnabled(true);
  }

  QWidget host;
  TBufferNotificationBar* bar = nullptr;
  int ended = 0;
};

// Two things must come together before held settings apply: the interval has passed and the owner
// has allowed the end. Here the permission comes first, so the getters go on answering with the
// loading state until the timer fires.
TEST_F(BufferNotificationBarTest, HoldsTheResultBackUntilTheIntervalHasPassed)
{
  EXPECT_FALSE(bar->CanEndBuffer());
  bar->SetCanEndBuffer(true);
  bar->SetStyle(nbsReady);
  bar->SetMessage(u"Done"_s);
  EXPECT_EQ(bar->Message(), u"Loading"_s);
  EXPECT_EQ(bar->Style(), nbsLoading);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->Message() == u"Done"_s; }, TimerBound))
    << bar->Message().toStdString();
  EXPECT_EQ(bar->Style(), nbsReady);
  EXPECT_EQ(ended, 1);
}

// The same two conditions in the other order. The interval runs out without permission, so nothing
// is applied or announced; SetCanEndBuffer then does both within the call, with no wait for an
// event.
TEST_F(BufferNotificationBarTest, KeepsTheSnapshotUntilTheOwnerAllowsTheEnd)
{
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->BufferEnabled(); }, TimerBound));
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(bar->Message(), u"Loading"_s);
  bar->SetCanEndBuffer(true);
  EXPECT_EQ(ended, 1) << "the kept settings apply at once";
  bar->SetMessage(u"Done"_s);
  EXPECT_EQ(bar->Message(), u"Done"_s) << "after the buffer, writes go straight through";
}

// The title colour is written before the style, yet survives it, although a style brings a title
// colour of its own. Switching the buffer off by hand announces an end even without permission,
// unlike the timer running out, so the later permission brings the count to two.
TEST_F(BufferNotificationBarTest, TheTitleColourWinsOverTheStyle)
{
  bar->SetTitleColor(0x0000FF);
  bar->SetStyle(nbsError);
  bar->SetBufferEnabled(false);
  EXPECT_EQ(ended, 1) << "the end is announced even when nothing could be applied";
  EXPECT_EQ(bar->Style(), nbsLoading) << "the owner has not allowed the end";
  bar->SetCanEndBuffer(true);
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(bar->Style(), nbsError);
  EXPECT_EQ(bar->TitleColor(), 0x0000FFu);
}

} // namespace

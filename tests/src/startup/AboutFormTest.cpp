// The about window: Enter, Esc and a click on the picture or the version text close it; other
// keys and the credits button leave it open (the credits then scroll).
#include "startup/AboutForm.h"
#include "startup/QRCodeForm.h"

#include "forms/WDialogForm.h"

#include "icons/ImageControl.h"
#include "platform/DeverirRegistry.h"
#include "support/ContrastShots.h"
#include "support/ModalDialogs.h"
#include "support/OpenedUrls.h"
#include "workspace/ChartsWorkspaceHelp.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>

using namespace Qt::StringLiterals;

namespace {

void ClickAt(QWidget* form, QWidget* child)
{
  const QPoint at = child->mapTo(form, child->rect().center());
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), form->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form, &press);
}

struct TAboutCase {
  std::string Name;
  std::function<void(TAboutForm&)> Act;
  bool Closes;
};

class AboutFormCase : public testing::TestWithParam<TAboutCase> {};

TEST_P(AboutFormCase, ClosesOnlyOnItsKeysAndClicks)
{
  TAboutForm about;
  about.show();
  GetParam().Act(about);
  EXPECT_EQ(about.isVisible(), !GetParam().Closes);
}

INSTANTIATE_TEST_SUITE_P(
  Dismissals, AboutFormCase,
  testing::Values(TAboutCase{"Enter", [](TAboutForm& f) { QTest::keyClick(&f, Qt::Key_Return); }, true},
                  TAboutCase{"Esc", [](TAboutForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }, true},
                  TAboutCase{"Picture", [](TAboutForm& f) { ClickAt(&f, f.imBackground()); }, true},
                  TAboutCase{"Version", [](TAboutForm& f) { ClickAt(&f, f.laVersion()); }, true},
                  TAboutCase{"OtherKey", [](TAboutForm& f) { QTest::keyClick(&f, Qt::Key_A); }, false},
                  TAboutCase{"Credits",
                             [](TAboutForm& f) {
                               ClickAt(&f, f.imgCredit());
                               EXPECT_TRUE(f.Timer2()->isActive());
                             },
                             false}),
  [](const auto& info) { return info.param.Name; });

// The workspace window's About shows the window, modal, and it goes when dismissed.
TEST(AboutForm, TheInstalledAboutBoxShowsTheWindowModallyAndFreesItWhenClosed)
{
  InstallAboutBox();
  ShowAboutBox(nullptr);
  QPointer<TAboutForm> about = qobject_cast<TAboutForm*>(QApplication::activeModalWidget());
  ASSERT_TRUE(about);
  EXPECT_TRUE(about->imgCredit()->isVisible());
  QTest::keyClick(about, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !about; }, 20000));
  SetAboutBoxPresenter({});
}

// About in each stored theme, kept in test-output/options: the theme's picture fills the window
// (more than one colour), its border takes the picture's colour, and the two themes differ there.
TEST(AboutForm, IsDrawnInBothThemes)
{
  const QString folder = QCoreApplication::applicationDirPath() + u"/../test-output/options"_s;
  ASSERT_TRUE(QDir().mkpath(folder));
  QColor borders[2];
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    {
      TDeverirRegistry registry;
      ASSERT_TRUE(registry.OpenKey(u"\\Software\\Ambervale\\DeverirOrvanta"_s, true));
      if (dark)
        registry.WriteString(u"DeverirTheme"_s, u"themeDark"_s);
      else
        registry.DeleteValue(u"DeverirTheme"_s);
    }
    TAboutForm about;
    about.show();
    const QImage image = about.grab().toImage().scaled(about.size());
    EXPECT_TRUE(image.save(folder + (dark ? u"/about-dark.png"_s : u"/about-light.png"_s)));
    QSet<QRgb> colours;
    for (int x = 10; x < image.width(); x += 40)
      colours.insert(image.pixel(x, image.height() / 3));
    EXPECT_GT(colours.size(), 1);
    borders[dark] = image.pixelColor(0, image.height() / 2);
    EXPECT_EQ(borders[dark].rgb(), about.imBackground()->Picture().pixelColor(2, 498).rgb());
  }
  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKey(u"\\Software\\Ambervale\\DeverirOrvanta"_s, true));
  registry.DeleteValue(u"DeverirTheme"_s);
  EXPECT_NE(borders[0], borders[1]);
}

// The link pictures that open a page, in scrolling order; imgChat, between imgPhotos and
// imgStream, opens the window with the code to scan instead.
const QStringList LinkIconNames{u"imgDeverir"_s, u"imgSocial"_s, u"imgMicroblog"_s, u"imgNetwork"_s,
                                u"imgVideo"_s,   u"imgFilm"_s,   u"imgNews"_s,      u"imgTv"_s,
                                u"imgPhotos"_s,  u"imgStream"_s, u"imgDevelopers"_s};

void StoreSplashTheme(bool dark)
{
  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKey(u"\\Software\\Ambervale\\DeverirOrvanta"_s, true));
  if (dark)
    registry.WriteString(u"DeverirTheme"_s, u"themeDark"_s);
  else
    registry.DeleteValue(u"DeverirTheme"_s);
}

// The link pictures stand in one row and each stands out from the picture behind the row, in
// both themes; a click on one opens its own web page and leaves the window open.
TEST(AboutForm, ShowsTheLinkPicturesAndEachOpensItsPage)
{
  TOpenedUrls opened;
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    StoreSplashTheme(dark);
    DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
    dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    TAboutForm about;
    about.show();
    QCoreApplication::processEvents();
    const QImage image = about.grab().toImage().scaled(about.size());
    image.save(TestOutputFolder(u"mends"_s) + (dark ? u"/about-links-dark.png"_s : u"/about-links-light.png"_s));
    int previousRight = -1;
    for (const QString& name : LinkIconNames) {
      SCOPED_TRACE(name.toStdString());
      auto* icon = about.findChild<TImage*>(name);
      ASSERT_TRUE(icon);
      ASSERT_TRUE(icon->isVisible());
      const QRect place(icon->mapTo(&about, QPoint(0, 0)), icon->size());
      EXPECT_GT(place.left(), previousRight);
      previousRight = place.right();
      const QColor behind = DominantColor(image, place.translated(0, -place.height() - 4));
      EXPECT_GE(InkContrast(image, place, behind), MarkContrastMinimum);
      ClickAt(&about, icon);
      EXPECT_TRUE(about.isVisible());
    }
  }
  DeverirOptions.DeverirTheme = themeWindows;
  ApplyLightStyle(false);
  StoreSplashTheme(false);
  ASSERT_EQ(opened.Urls.size(), 2 * LinkIconNames.size());
  const QList<QUrl> firstTheme = opened.Urls.mid(0, LinkIconNames.size());
  EXPECT_EQ(QSet<QUrl>(firstTheme.begin(), firstTheme.end()).size(), LinkIconNames.size());
  for (const QUrl& url : std::as_const(opened.Urls))
    EXPECT_EQ(url.scheme(), u"https"_s) << url.toString().toStdString();
}

// What the code window shows: a white panel, on it a code of dark and light squares (its three
// corner marks dark, the quiet border around it light) and under it the line in its grey.
void ExpectTheCodeAndItsLineShow(TQRCodeForm& form)
{
  const QImage shot = form.grab().toImage().scaled(form.size());
  shot.save(TestOutputFolder(u"completion"_s) + u"/qr-code.png"_s);
  const QRect code = form.imgQR()->geometry();
  const auto dark = [](const QColor& c) { return RelativeLuminance(c) < 0.1; };
  const auto light = [](const QColor& c) { return RelativeLuminance(c) > 0.9; };
  EXPECT_TRUE(light(shot.pixelColor(10, 10))) << "the panel";
  EXPECT_TRUE(light(shot.pixelColor(code.left() - 8, code.center().y()))) << "left of the code";
  int darkCount = 0;
  int lightCount = 0;
  for (int y = code.top(); y <= code.bottom(); y += 2)
    for (int x = code.left(); x <= code.right(); x += 2) {
      const QColor pixel = shot.pixelColor(x, y);
      darkCount += dark(pixel) ? 1 : 0;
      lightCount += light(pixel) ? 1 : 0;
    }
  const int samples = ((code.width() + 1) / 2) * ((code.height() + 1) / 2);
  EXPECT_GT(darkCount, samples / 5) << "the code's dark squares";
  EXPECT_GT(lightCount, samples / 5) << "the code's light squares";
  // The code is 25 squares wide: a light border of two, then the three corner marks of seven,
  // each a dark ring, a light ring and a dark centre of three.
  const double square = code.width() / 25.0;
  const auto at = [&](double x, double y) {
    return shot.pixelColor(code.left() + int(x * square), code.top() + int(y * square));
  };
  for (const QPointF corner : {QPointF(2, 2), QPointF(16, 2), QPointF(2, 16)}) {
    SCOPED_TRACE(corner.x() * 100 + corner.y());
    EXPECT_TRUE(light(at(corner.x() - 1, corner.y() + 3.5))) << "the border";
    EXPECT_TRUE(dark(at(corner.x() + 0.5, corner.y() + 3.5))) << "the dark ring";
    EXPECT_TRUE(light(at(corner.x() + 1.5, corner.y() + 3.5))) << "the light ring";
    EXPECT_TRUE(dark(at(corner.x() + 3.5, corner.y() + 3.5))) << "the centre";
  }
  const QRect line = form.Label1()->geometry();
  EXPECT_GE(InkContrast(shot, line, Qt::white), 4.5) << "the line reads on the panel";
  EXPECT_LT(InkContrast(shot, line, Qt::white), 7.0) << "in its grey, not black";
}

// The chat picture opens, modally and over a window made a little see-through, the code to scan
// with its line, at the window's size; Enter, Escape and a click on the code, the line or the panel
// each close it, and it is gone once closed. No page opens.
TEST(AboutForm, TheChatPictureShowsTheCodeToScanUntilAKeyOrAClick)
{
  TOpenedUrls opened;
  TAboutForm about;
  about.show();
  QCoreApplication::processEvents();
  auto* chat = about.findChild<TImage*>(u"imgChat"_s);
  ASSERT_TRUE(chat);
  ASSERT_TRUE(chat->isVisible());
  const struct {
    const char* Case;
    std::function<void(TQRCodeForm&)> Close;
  } cases[] = {
    {"Enter", [](TQRCodeForm& form) { QTest::keyClick(&form, Qt::Key_Return); }},
    {"Escape", [](TQRCodeForm& form) { QTest::keyClick(&form, Qt::Key_Escape); }},
    {"the code", [](TQRCodeForm& form) { QTest::mouseClick(form.imgQR(), Qt::LeftButton); }},
    {"the line", [](TQRCodeForm& form) { QTest::mouseClick(form.Label1(), Qt::LeftButton); }},
    {"the panel", [](TQRCodeForm& form) { QTest::mouseClick(&form, Qt::LeftButton, {}, QPoint(20, 20)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    QPointer<TQRCodeForm> shown;
    OnModalDialog<TQRCodeForm>([&](TQRCodeForm& form) {
      shown = &form;
      EXPECT_EQ(form.size(), QSize(452, 377));
      EXPECT_NEAR(form.windowOpacity(), 230.0 / 255.0, 0.01);
      EXPECT_EQ(form.imgQR()->geometry(), QRect(125, 87, 200, 200));
      EXPECT_FALSE(form.imgQR()->Picture().isNull());
      EXPECT_EQ(form.Label1()->text(), u"\u5173\u6CE8\u516C\u4F17\u53F7: Deverir"_s);
      EXPECT_FALSE(QGuiApplication::overrideCursor()) << "the hourglass goes once the window is open";
      ExpectTheCodeAndItsLineShow(form);
      c.Close(form);
      EXPECT_FALSE(form.isVisible());
    });
    ClickAt(&about, chat);
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(about.isVisible());
  }
  EXPECT_TRUE(opened.Urls.isEmpty());
}

// The credits run with steps as uneven as a busy machine or a screen of twice the density gives
// them (the timer moves by the time gone): the link pictures go out of the window ahead of the
// credits and come back behind them to the very places they left, one beside the other, none
// over another, and look as they did before.
TEST(AboutForm, TheLinkPicturesComeBackToTheirPlacesAfterTheCredits)
{
  TAboutForm about;
  about.show();
  QCoreApplication::processEvents();
  const auto placeOf = [&about](const QString& name) {
    const TImage* icon = about.findChild<TImage*>(name);
    return QRect(icon->mapTo(&about, QPoint(0, 0)), icon->size());
  };
  QList<QRect> places;
  for (const QString& name : LinkIconNames)
    places.append(placeOf(name));
  const QRect row = std::accumulate(places.cbegin(), places.cend(), QRect(), std::bit_or<QRect>());
  const QImage before = about.grab(row).toImage();

  ClickAt(&about, about.imgCredit());
  ASSERT_TRUE(about.Timer2()->isActive());
  // The test takes the timer's part, step by step.
  about.Timer2()->stop();
  const auto running = [&about] {
    return std::any_of(about.laCredits().cbegin() + 1, about.laCredits().cend(),
                       [](const QLabel* label) { return label->x() + label->width() + 150 >= 0; });
  };
  const int steps[] = {3, 41, 7, 90, 2, 55, 13, 36, 1, 72};
  bool wentOut = false;
  for (int i = 0; running(); ++i) {
    ASSERT_LT(i, 100000) << "the credits never ended";
    about.MoveCredits(steps[i % std::size(steps)]);
    wentOut = wentOut || about.findChild<TImage*>(LinkIconNames.first())->x() < 0;
  }
  EXPECT_TRUE(wentOut) << "the pictures make way for the credits";
  for (qsizetype i = 0; i < LinkIconNames.size(); ++i)
    EXPECT_EQ(placeOf(LinkIconNames.at(i)), places.at(i)) << LinkIconNames.at(i).toStdString();
  QCoreApplication::processEvents();
  EXPECT_EQ(about.grab(row).toImage(), before);
}

// On a desktop without a web browser a link picture opens nothing: a box names the page's address
// and offers to copy it; Copy Address puts it on the clipboard, Cancel leaves the clipboard alone.
TEST(AboutForm, ALinkWithoutABrowserNamesTheAddressAndOffersToCopyIt)
{
  QTemporaryDir nothing;
  const QByteArray searchPath = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(nothing.path()));
  const auto restorePath = qScopeGuard([&searchPath] { qputenv("PATH", searchPath); });
  TAboutForm about;
  about.show();
  auto* icon = about.findChild<TImage*>(u"imgDeverir"_s);
  ASSERT_TRUE(icon);
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "copy" : "cancel");
    QGuiApplication::clipboard()->setText(u"before"_s);
    QString told, offered;
    OnModalDialog<TWDialogForm>([&told, &offered, copy](TWDialogForm& box) {
      told = box.laMessage->text();
      offered = box.btOK->text();
      (copy ? box.btOK : box.btCancel)->click();
    });
    // The box is modal: the click returns once it was answered.
    ClickAt(&about, icon);
    ASSERT_FALSE(told.isEmpty());
    const QRegularExpression address(u"https://\\S+"_s);
    const QString named = address.match(told).captured(0);
    EXPECT_FALSE(named.isEmpty()) << told.toStdString();
    EXPECT_TRUE(told.contains(u"no web browser"_s)) << told.toStdString();
    EXPECT_EQ(offered, u"Copy Address"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), copy ? named : u"before"_s);
    EXPECT_TRUE(about.isVisible());
  }
}

} // namespace

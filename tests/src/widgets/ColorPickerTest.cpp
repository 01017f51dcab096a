/*
 * Checks colours on their way from text to screen: the conversions to and from clipboard and
 * registry text, a swatch's mark, the dialog that picks a colour with an opacity, and the
 * drop-down of fixed cells. The text tests call plain functions and open no window. Dialog tests
 * that need recent colours write them to the registry before the picker is made. The theme, the
 * clipboard and the message presenter are shared by the whole process, so a test sets what it
 * depends on.
 */
#include "src/widgets/WidgetsFixture.h"

#include "core/DeverirOptions.h"
#include "core/MessageBoxes.h"
#include "platform/DeverirRegistry.h"
#include "widgets/ColorPicker.h"
#include "widgets/ColorTexts.h"
#include "widgets/DeverirColorPicker.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// One clipboard text and what it must parse to. Color and Opacity count only when Kind is Applied;
// in the other rows their zeros are fillers that are not compared.
struct PasteCase {
  const char* Text;
  QChar DecimalPoint;
  TPastedColor::TKind Kind;
  TColor Color;
  int Opacity;
};

class ColorPasteTest : public testing::TestWithParam<PasteCase> {};

TEST_P(ColorPasteTest, ParsesTheClipboardForms)
{
  const PasteCase& c = GetParam();
  const TPastedColor pasted = ParseColorText(QString::fromUtf8(c.Text), c.DecimalPoint);
  EXPECT_EQ(pasted.Kind, c.Kind) << c.Text;
  if (c.Kind == TPastedColor::Applied) {
    EXPECT_EQ(pasted.Color, c.Color) << c.Text;
    EXPECT_EQ(pasted.Opacity, c.Opacity) << c.Text;
  }
}

// TColor keeps red in the lowest byte, so as a number this is 0x0080FF, while the texts write it
// red first as FF8000.
constexpr TColor Orange = RGB(255, 128, 0);
const QChar Dot = QLatin1Char('.');

// The fourth part may be a percentage, a fraction or an alpha byte: 50%, 0.5 and 128 (50.2% of
// 255) all give 50, and 150% is held at 100. In eight-digit hex the last pair is the alpha. A
// single part may be hex when marked with $ or x, so $FF, x80, 0 is 255, 128, 0. Semicolons, a
// minus sign, a trailing space, a wrong digit or a wrong count of digits leave the whole text
// ignored, with no partial reading.
INSTANTIATE_TEST_SUITE_P(Forms, ColorPasteTest,
                         testing::Values(PasteCase{"255, 128, 0", Dot, TPastedColor::Applied, Orange, 100},
                                         PasteCase{"255, 128, 0, 50%", Dot, TPastedColor::Applied, Orange, 50},
                                         PasteCase{"255 128 0 0.5", Dot, TPastedColor::Applied, Orange, 50},
                                         PasteCase{"255;128;0", Dot, TPastedColor::Ignored, 0, 0},
                                         PasteCase{"255, 128, 0, 128", Dot, TPastedColor::Applied, Orange, 50},
                                         PasteCase{"#FF800080", Dot, TPastedColor::Applied, Orange, 50},
                                         PasteCase{"ff8000", Dot, TPastedColor::Applied, Orange, 100},
                                         PasteCase{"$FF, x80, 0", Dot, TPastedColor::Applied, Orange, 100},
                                         PasteCase{"0, 0, 0, 150%", Dot, TPastedColor::Applied, 0, 100},
                                         PasteCase{"#", Dot, TPastedColor::Ignored, 0, 0},
                                         PasteCase{"", Dot, TPastedColor::Ignored, 0, 0},
                                         PasteCase{"255, 128", Dot, TPastedColor::Ignored, 0, 0},
                                         PasteCase{"#FF80", Dot, TPastedColor::Ignored, 0, 0},
                                         PasteCase{"#FF80G0", Dot, TPastedColor::Ignored, 0, 0},
                                         PasteCase{"255 128 0 ", Dot, TPastedColor::Ignored, 0, 0},
                                         PasteCase{"-1, 0, 0", Dot, TPastedColor::Ignored, 0, 0},
                                         // Out of range is refused, not taken modulo 256.
                                         PasteCase{"300, 0, 0", Dot, TPastedColor::OutOfRange, 0, 0}));

TEST(ColorTextsTest, CopyAndRecentFormsRoundTrip)
{
  EXPECT_EQ(ColorToCopyText(Orange, false, 50), QStringLiteral("FF8000"));
  // Half of 255 is 127.5, written as 7F (127), so the fraction is dropped.
  EXPECT_EQ(ColorToCopyText(Orange, true, 50), QStringLiteral("FF80007F"));
  // Every opacity survives a write and a read.
  for (int opacity = 0; opacity <= 100; ++opacity)
    ASSERT_EQ(StoredAlphaToOpacity(OpacityToAlpha(opacity)), opacity);
  // 7F must read back as 50 although 127 / 255 is 49.8%: reading has to round where writing cuts,
  // or a colour would lose a percent when it is stored and read.
  const auto recent = ReadRecentColorText(QStringLiteral("FF80007F"));
  ASSERT_TRUE(recent.has_value());
  EXPECT_EQ(recent->Color, Orange);
  EXPECT_EQ(recent->Opacity, 50);
  EXPECT_EQ(RecentColorText(Orange, 0x7F), QStringLiteral("FF80007F"));
  // Unreadable recents are skipped rather than read as made-up channels.
  for (const char* bad : {"FF80", "FF80007F00", "FF8Z007F", ""})
    EXPECT_FALSE(ReadRecentColorText(QString::fromLatin1(bad)).has_value()) << bad;
}

struct MarkCase {
  TDeverirTheme Theme;
  TColor Color;
  TColor Mark;
};

TEST(ColorPanelTest, MarkColoursStandOffTheSwatch)
{
  // White shows the theme's part: its mark is 235 in themeWindows but 250 in themeDark, while
  // black gets 20 in both. In the last case the channels move separately: 20 to 5, 5 to 15 and 200
  // to 180.
  const MarkCase cases[] = {{themeDark, 0x000000, RGB(20, 20, 20)},
                            {themeWindows, 0x000000, RGB(20, 20, 20)},
                            {themeWindows, 0xFFFFFF, RGB(235, 235, 235)},
                            {themeDark, 0xFFFFFF, RGB(250, 250, 250)},
                            {themeWindows, RGB(20, 5, 200), RGB(5, 15, 180)}};
  for (const MarkCase& c : cases) {
    DeverirOptions.DeverirTheme = c.Theme;
    TColorPanel panel;
    panel.setDisplayColor(c.Color);
    EXPECT_EQ(panel.GetMarkColor(), c.Mark);
    // Selection overrides both theme and colour, so the same blue is expected in every case.
    panel.IsSelected = true;
    EXPECT_EQ(panel.GetMarkColor(), RGB(33, 190, 250));
  }
  DeverirOptions.DeverirTheme = themeWindows;
  EXPECT_EQ(ColorHintText(Orange, true, 50), QStringLiteral("#FF80007F\r\n255, 128, 0, 50%"));
}

class ColorPickerFormTest : public WidgetsFixture {
protected:
  void SetUp() override
  {
    WidgetsFixture::SetUp();
    SetMessagePresenter([this](const QString& message, int) { FMessages.append(message); });
  }
  void TearDown() override
  {
    // The presenter holds a pointer to this fixture, so it is taken out before the fixture is
    // destroyed.
    SetMessagePresenter({});
    WidgetsFixture::TearDown();
  }

  // Writes Color0, Color1 and so on, one per value; slots past the end of the list are left as
  // they were. A failed ASSERT ends only this helper, not the calling test.
  static void StoreRecents(const QStringList& values)
  {
    TDeverirRegistry registry;
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\") + ProductKey + QStringLiteral("\\ColorPicker"), true));
    for (int n = 0; n < values.size(); ++n)
      registry.WriteString(QStringLiteral("Color%1").arg(n), values[n]);
  }
  // Returns ten entries even when the key cannot be opened, with an empty string for a missing
  // value, so callers can compare whole lists.
  static QStringList StoredRecents()
  {
    TDeverirRegistry registry;
    if (!registry.OpenKeyReadOnly(QStringLiteral("\\") + ProductKey + QStringLiteral("\\ColorPicker")))
      return QStringList(10, QString());
    QStringList values;
    for (int n = 0; n < 10; ++n)
      values.append(registry.ReadString(QStringLiteral("Color%1").arg(n)).value_or(QString()));
    return values;
  }
  // Makes a prepared but unshown dialog, with both callbacks in place before PrepareShow. Template
  // 0 gives red, green and blue; template 1 is empty and gets no palette row. With opacity on,
  // cell 0 of the row is the transparent swatch, so red is cell 1 and green is cell 2.
  static std::unique_ptr<TColorPickerForm> Picker(TColor color, bool withOpacity, int opacity)
  {
    auto picker = std::make_unique<TColorPickerForm>();
    picker->OnGetColorSeriesTemplateCount = [] { return 2u; };
    picker->OnGetColorSeriesValues = [](TColorPickerForm*, unsigned index) {
      return index == 0 ? QList<TColor>{0x0000FF, 0x00FF00, 0xFF0000} : QList<TColor>{};
    };
    picker->PrepareShow(color, withOpacity, opacity);
    return picker;
  }

  QStringList FMessages;
};

TEST_F(ColorPickerFormTest, ConfirmingARecentColourMovesItToTheFront)
{
  const QStringList before = {u"000000FF"_s, u"111111FF"_s, u"222222FF"_s, u"333333FF"_s, u"444444FF"_s,
                              u"555555FF"_s, u"666666FF"_s, u"777777FF"_s, u"888888FF"_s, u"999999FF"_s};
  StoreRecents(before);
  auto picker = Picker(RGB(0x22, 0x22, 0x22), false, 100);
  ASSERT_EQ(picker->RecentColors().size(), 10);
  EXPECT_TRUE(picker->RecentColors()[2]->IsSelected);
  picker->btOKClick();
  EXPECT_EQ(picker->result(), QDialog::Accepted);
  // The chosen entry leaves index 2 and the two ahead of it move back by one, so it is not listed
  // twice and the count stays ten.
  EXPECT_EQ(StoredRecents(), (QStringList{u"222222FF"_s, u"000000FF"_s, u"111111FF"_s, u"333333FF"_s, u"444444FF"_s,
                                          u"555555FF"_s, u"666666FF"_s, u"777777FF"_s, u"888888FF"_s, u"999999FF"_s}));

  // A new colour pushes the oldest out.
  auto next = Picker(0x0000FF, true, 50);
  // Red at 50 is not in the list yet, so it goes to the front as FF00007F and 999999FF drops off
  // the end.
  next->btOKClick();
  const QStringList after = StoredRecents();
  EXPECT_EQ(after.first(), QStringLiteral("FF00007F"));
  EXPECT_EQ(after.last(), QStringLiteral("888888FF"));
}

TEST_F(ColorPickerFormTest, MissingAndUnreadableRecentsShowWhite)
{
  // The second value has the eight characters of a readable entry, so it is refused for its
  // digits, not its length.
  StoreRecents({u"FF80007F"_s, u"garbage!"_s});
  auto picker = Picker(0x0000FF, true, 100);
  EXPECT_EQ(picker->RecentColors()[0]->DisplayColor(), Orange);
  EXPECT_EQ(picker->RecentColors()[0]->Opacity, 50);
  for (int n = 1; n < 10; ++n) {
    EXPECT_EQ(picker->RecentColors()[n]->DisplayColor(), 0xFFFFFFu);
    EXPECT_EQ(picker->RecentColors()[n]->Opacity, 100);
  }
  // The palette swatch of the colour is the one selected.
  EXPECT_TRUE(picker->PaletteRows()[0][1]->IsSelected);
}

TEST_F(ColorPickerFormTest, WhiteAtNoOpacitySelectsTransparentAndLocksTheOpacity)
{
  auto picker = Picker(0xFFFFFF, true, 0);
  ASSERT_EQ(picker->PaletteRows().size(), 1);
  TColorPanel* transparent = picker->PaletteRows()[0][0];
  EXPECT_TRUE(transparent->IsTransparent);
  EXPECT_TRUE(transparent->IsSelected);
  EXPECT_FALSE(picker->OpacityTrackBar()->isEnabled());
  // Leaving transparent has to raise the opacity as well, or the green just chosen would stay
  // invisible at 0.
  picker->SwatchClick(picker->PaletteRows()[0][2]);
  EXPECT_EQ(picker->ColorPicked(), 0x00FF00u);
  EXPECT_EQ(picker->Opacity(), 100);
  EXPECT_TRUE(picker->OpacitySpinEdit()->isEnabled());
  EXPECT_FALSE(transparent->IsSelected);
}

TEST_F(ColorPickerFormTest, CopyAndPasteThroughTheClipboard)
{
  auto picker = Picker(0x0000FF, true, 100);
  QGuiApplication::clipboard()->setText(QStringLiteral("255, 128, 0, 50%"));
  picker->acPasteExecute();
  EXPECT_EQ(picker->ColorPicked(), Orange);
  EXPECT_EQ(picker->Opacity(), 50);
  EXPECT_EQ(picker->OpacityTrackBar()->value(), 50);
  EXPECT_EQ(picker->ColorPreview()->Opacity, 50);
  picker->acCopyExecute();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("FF80007F"));

  QGuiApplication::clipboard()->setText(QStringLiteral("300, 0, 0"));
  // A channel of 300 is out of range, so the colour stays orange and one message quotes the text.
  // The count of one also shows that the good paste before it raised none.
  picker->acPasteExecute();
  EXPECT_EQ(picker->ColorPicked(), Orange);
  ASSERT_EQ(FMessages.size(), 1);
  EXPECT_TRUE(FMessages.first().contains(QStringLiteral("300, 0, 0")));

  picker->OpacitySpinEdit()->setValue(30);
  EXPECT_EQ(picker->Opacity(), 30);
  EXPECT_EQ(picker->OpacityTrackBar()->value(), 30);
}

TEST_F(ColorPickerFormTest, ScreenshotsInBothThemes)
{
  StoreRecents({u"FF80007F"_s, u"00FF00FF"_s});
  for (TDeverirTheme theme : {themeWindows, themeDark}) {
    SwitchTo(theme);
    auto picker = Picker(0x00FF00, true, 100);
    picker->ApplyTheme();
    picker->show();
    const QImage shot = Grab(*picker);
    const bool dark = theme == themeDark;
    SaveWidgetScreenshot(shot,
                         dark ? QStringLiteral("color-picker-dark.png") : QStringLiteral("color-picker-light.png"));
    // The selected green palette swatch carries the blue mark; the face follows the theme.
    const QRect selected = picker->PaletteRows()[0][2]->geometry();
    // A swatch's corner lies in its mark and its centre in its fill, so the two pixels check
    // selection and colour separately.
    EXPECT_EQ(Pixel(shot, selected.left(), selected.top()), ColorRefToQColor(RGB(33, 190, 250)));
    EXPECT_EQ(Pixel(shot, selected.center().x(), selected.center().y()), QColor(0, 255, 0));
    EXPECT_EQ(Pixel(shot, 4, 4).lightness() < 128, dark);
    picker->close();
  }
}

// With or without the opacity row, in both themes, the dialog's face runs without a break from
// its top down to the line above the buttons: down its right margin the first pixel that is not
// the face's is that line's.
TEST_F(ColorPickerFormTest, TheFaceRunsUnbrokenDownToTheButtonsLine)
{
  for (TDeverirTheme theme : {themeWindows, themeDark})
    for (const bool withOpacity : {false, true}) {
      SCOPED_TRACE(std::string(theme == themeDark ? "dark" : "light") + (withOpacity ? ", opacity" : ""));
      SwitchTo(theme);
      auto picker = Picker(0x00FF00, withOpacity, 100);
      picker->ApplyTheme();
      picker->show();
      const QImage shot = Grab(*picker);
      const int x = shot.width() - 3;
      const QColor face = Pixel(shot, x, 2);
      int y = 2;
      while (y < shot.height() && Pixel(shot, x, y) == face)
        ++y;
      const QPushButton* ok = nullptr;
      for (const QPushButton* button : picker->findChildren<QPushButton*>())
        if (button->text() == u"OK"_s)
          ok = button;
      ASSERT_TRUE(ok);
      // mapTo gives the button's top in the dialog's coordinates even if it sits in a nested
      // widget. With the top at 200 and no scaling, the line is expected at 200 - 8 - 1 = 191.
      const int buttonsLine = ok->mapTo(picker.get(), QPoint(0, 0)).y() - picker->GetScaledValue(8) - 1;
      EXPECT_EQ(y, buttonsLine) << "the face breaks off above the line";
      picker->close();
    }
}

class ColorDropDownTest : public WidgetsFixture {
protected:
  void SetUp() override
  {
    WidgetsFixture::SetUp();
    FOwner = std::make_unique<QWidget>();
    FOwner->resize(300, 200);
    FOwner->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FOwner.get()));
  }
  void TearDown() override
  {
    FOwner.reset();
    WidgetsFixture::TearDown();
  }
  // The drop-down is deleted after it closes, so it is handed out as a QPointer, which turns null
  // at that moment; a plain pointer would dangle.
  QPointer<TDeverirColorPicker> Open()
  {
    auto* picker = new TDeverirColorPicker(FOwner.get());
    picker->PrepareShow();
    picker->Popup(40, 40);
    return picker;
  }
  std::unique_ptr<QWidget> FOwner;
};

TEST_F(ColorDropDownTest, FirstCellHandsBackItsColourAndCloses)
{
  QPointer<TDeverirColorPicker> picker = Open();
  QList<TColor> chosen;
  picker->SetColorPickerCallback([&](TColor color) { chosen.append(color); });
  QTest::mouseClick(picker->ColorButtons().first(), Qt::LeftButton);
  // The low byte is red: FF, 9D and 9D give 255, 157, 157, the colour the screenshot test reads
  // from this cell.
  EXPECT_EQ(chosen, QList<TColor>{0xFF9D9DFF});
  EXPECT_TRUE(WaitUntil([&] { return picker.isNull(); }));
}

TEST_F(ColorDropDownTest, MoreCancelledStaysOpenAndDefaultCloses)
{
  QPointer<TDeverirColorPicker> picker = Open();
  int calls = 0;
  picker->SetColorPickerCallback([&](TColor) { ++calls; });
  bool wasOpenDuringDialog = false;
  picker->ChooseColor = [&](QWidget*, TColor, TColor&) {
    // The dialog takes the activation; the drop-down must stay.
    FOwner->activateWindow();
    // Gives the change of activation time to be handled. The pointer is tested before use because
    // a drop-down that had closed could be gone by then.
    QTest::qWait(50);
    wasOpenDuringDialog = picker && picker->isVisible();
    return false;
  };
  picker->sbMoreClick();
  EXPECT_TRUE(wasOpenDuringDialog);
  ASSERT_FALSE(picker.isNull());
  EXPECT_EQ(calls, 0);

  picker->sbDefaultClick();
  EXPECT_TRUE(WaitUntil([&] { return picker.isNull(); }));
  EXPECT_EQ(calls, 0);
}

TEST_F(ColorDropDownTest, HoverGrowsACellWithItsRingsAndLosingTheActivationCloses)
{
  QPointer<TDeverirColorPicker> picker = Open();
  // The drop-down has to be active first, or there would be no activation to lose at the end.
  ASSERT_TRUE(QTest::qWaitForWindowActive(picker.data()));
  TColorButton* cell = picker->ColorButtons()[2];
  // Enter and leave are sent by hand, so the test does not have to move the real mouse pointer.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(cell, &enter);
  EXPECT_EQ(cell->size(), QSize(16, 16));
  EXPECT_TRUE(cell->Highlight());
  const QImage lit = cell->grab().toImage();
  EXPECT_EQ(lit.pixelColor(0, 0), QColor(255, 255, 170));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(cell, &leave);
  EXPECT_EQ(cell->size(), QSize(12, 12));

  int calls = 0;
  picker->SetColorPickerCallback([&](TColor) { ++calls; });
  FOwner->activateWindow();
  EXPECT_TRUE(WaitUntil([&] { return picker.isNull(); }));
  EXPECT_EQ(calls, 0);
}

TEST_F(ColorDropDownTest, ScreenshotsInBothThemes)
{
  for (TDeverirTheme theme : {themeWindows, themeDark}) {
    SwitchTo(theme);
    QPointer<TDeverirColorPicker> picker = Open();
    picker->ApplyTheme();
    const QImage shot = Grab(*picker);
    const bool dark = theme == themeDark;
    SaveWidgetScreenshot(shot,
                         dark ? QStringLiteral("color-palette-dark.png") : QStringLiteral("color-palette-light.png"));
    // center() rounds down for a cell 12 pixels wide, to 5 from its left edge; adding 1 gives 6,
    // still in the fill.
    const QPoint first = picker->ColorButtons().first()->geometry().center() + QPoint(1, 1);
    EXPECT_EQ(Pixel(shot, first.x(), first.y()), QColor(255, 157, 157));
    EXPECT_EQ(Pixel(shot, 0, 0), dark ? QColor(0x78, 0x78, 0x78) : QColor(0x80, 0x80, 0x80));
    picker->close();
  }
}

} // namespace

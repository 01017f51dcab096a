// The dark theme stays readable: disabled button captions and disabled menu entries stand out
// from what they are drawn on by at least 3:1 (WCAG contrast), measured in the drawn pictures.
#include "support/ImageChecks.h"
#include "ThemeFixture.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

constexpr double Readable = 3.0;

// The face of a button: the colour most of its pixels have.
QColor MostFrequentColour(const QImage& image)
{
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ++counts[image.pixel(x, y)];
  QRgb face = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > counts.value(face))
      face = it.key();
  return QColor::fromRgb(face);
}

struct TDisabledButtonCase {
  std::string Name;
  std::function<QAbstractButton*(QWidget* parent)> Make;
};

void PrintTo(const TDisabledButtonCase& c, std::ostream* out) { *out << c.Name; }

class DisabledDarkButton : public ThemeFixture, public testing::WithParamInterface<TDisabledButtonCase> {};

// The caption against the face, measured away from the frame.
TEST_P(DisabledDarkButton, CaptionIsReadable)
{
  SwitchTo(themeDark);
  QWidget form;
  form.resize(200, 60);
  QAbstractButton* button = GetParam().Make(&form);
  button->setText(QStringLiteral("WWWW"));
  QFont font = button->font();
  font.setPixelSize(14);
  button->setFont(font);
  button->setGeometry(10, 10, 120, 32);
  button->setEnabled(false);
  form.show();
  const QImage image = Grab(*button);
  const QColor face = MostFrequentColour(image);
  EXPECT_GE(InkContrast(image, image.rect().adjusted(6, 6, -6, -6), face), Readable) << face.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Theme, DisabledDarkButton,
                         testing::Values(TDisabledButtonCase{"Button", [](QWidget* p) { return new TButton(p); }},
                                         TDisabledButtonCase{"PlainPushButton",
                                                             [](QWidget* p) { return new QPushButton(p); }},
                                         TDisabledButtonCase{"SpeedButton",
                                                             [](QWidget* p) {
                                                               auto button = new TSpeedButton(p);
                                                               button->setToolButtonStyle(Qt::ToolButtonTextOnly);
                                                               return button;
                                                             }}),
                         [](const testing::TestParamInfo<TDisabledButtonCase>& info) { return info.param.Name; });

using DarkReadability = ThemeFixture;

// The entry against the menu around it; the light theme keeps the platform's colours.
TEST_F(DarkReadability, DisabledMenuEntryIsReadable)
{
  SwitchTo(themeDark);
  QMenu menu;
  QFont font = menu.font();
  font.setPixelSize(14);
  menu.setFont(font);
  menu.addAction(QStringLiteral("Open"));
  QAction* disabled = menu.addAction(QStringLiteral("WWWW Print"));
  disabled->setEnabled(false);
  menu.ensurePolished();
  menu.adjustSize();
  const QImage image = Grab(menu);
  const QRect entry = menu.actionGeometry(disabled);
  const QColor background = Pixel(image, entry.right() - 3, entry.center().y());
  EXPECT_LT(background.lightness(), 100);
  EXPECT_GE(InkContrast(image, entry, background), Readable) << background.name().toStdString();

  SwitchTo(themeWindows);
  EXPECT_EQ(menu.palette().color(QPalette::Disabled, QPalette::Text),
            QApplication::palette().color(QPalette::Disabled, QPalette::Text));
}

// A disabled tool button's light icon is drawn visibly fainter than the enabled one in the dark
// theme, so a user tells at once which page buttons do something.
TEST_F(DarkReadability, ADisabledToolButtonsIconIsFainterThanAnEnabledOnes)
{
  SwitchTo(themeDark);
  QPixmap light(16, 16);
  light.fill(QColor(0xE0, 0xE0, 0xE0));
  QWidget form;
  form.resize(80, 40);
  const auto shot = [&](bool enabled) {
    auto* button = new QToolButton(&form);
    button->setAutoRaise(true);
    button->setIcon(QIcon(light));
    button->setGeometry(enabled ? 4 : 40, 4, 30, 30);
    button->setEnabled(enabled);
    return button;
  };
  QToolButton* enabled = shot(true);
  QToolButton* disabled = shot(false);
  const QImage image = Grab(form);
  const auto middle = [&](QToolButton* button) { return Pixel(image, button->geometry().center().x(), button->geometry().center().y()); };
  const QColor face = Pixel(image, 2, 2);
  EXPECT_GE(InkContrast(image, enabled->geometry(), face), Readable);
  EXPECT_LT(middle(disabled).lightness(), (middle(enabled).lightness() + face.lightness()) / 2 + 10)
    << middle(disabled).name().toStdString() << " against " << middle(enabled).name().toStdString();
}

} // namespace

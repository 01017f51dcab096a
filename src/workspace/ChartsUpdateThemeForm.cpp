/*
 * A modal dialog that lets the user pick the light or dark chart theme of a workspace from two
 * drawn previews. SwitchChartTheme runs it: it has PrepareShow draw the previews, selects the
 * workspace's present theme, and writes the choice back only after OK. Clicks on a radio button, a
 * preview picture or the frame around it go through SetTheme, which keeps the frame fills and the
 * radio buttons in step. The radio buttons hold the choice, and Theme reads it from them.
 */
#include "workspace/ChartsUpdateThemeForm.h"

#include "core/ColorRoutines.h"
#include "core/DeverirTheme.h"
#include "core/Localization.h"
#include "engine/LibDV.h"
#include "icons/ImageControl.h"
#include "theme/ThemePalette.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString SwitchThemeText(const char* text) { return Translate(QString::fromUtf8(text)); }

// The colours a chart theme paints its charts' background, axes and grid lines with.
struct TChartThemeColors {
  QRgb Background;
  QRgb Ink;
  QRgb Grid;
};

// The light chart theme, then the dark one.
constexpr TChartThemeColors ChartThemeColors[] = {{0xFFFFFF, 0x404040, 0xE0E0E0}, {0x202020, 0xD0D0D0, 0x404040}};

// A chart as the theme draws it: a few bars on the theme's background with its grid and text.
QImage ChartThemePreview(bool dark, int width, int height)
{
  const TChartThemeColors& colours = ChartThemeColors[dark ? 1 : 0];
  QImage preview(width, height, QImage::Format_ARGB32_Premultiplied);
  // QColor ignores the alpha byte of a QRgb, so the table's values without one still paint opaque.
  preview.fill(QColor(colours.Background));
  QPainter painter(&preview);
  const QColor ink(colours.Ink);
  const QColor grid(colours.Grid);
  // The measures follow the image size. At 180 x 120, left is 18 and bottom 105, so the grid lines
  // lie at y 84, 63, 42 and 21 and end at x 171.
  const int left = width / 10;
  const int bottom = height - height / 8;
  painter.setPen(grid);
  for (int line = 1; line <= 4; ++line)
    painter.drawLine(left, bottom - line * bottom / 5, width - left / 2, bottom - line * bottom / 5);
  painter.setPen(ink);
  painter.drawLine(left, bottom, width - left / 2, bottom);
  const QColor bars[] = {QColor(0x4E, 0x79, 0xA7), QColor(0xF2, 0x8E, 0x2B), QColor(0x59, 0xA1, 0x4F),
                         QColor(0xE1, 0x57, 0x59)};
  const int heights[] = {55, 80, 40, 65};
  const int step = (width - left * 3 / 2) / 4;
  for (int bar = 0; bar < 4; ++bar) {
    // The heights are percentages of the space between the baseline and a top margin of an eighth:
    // at 180 x 120 the 80 bar is 80 * 90 / 100 = 72 pixels high. With a step of 38 the bars are 19
    // wide and start at x 27, 65, 103 and 141.
    const int barHeight = heights[bar] * (bottom - height / 8) / 100;
    painter.fillRect(left + bar * step + step / 4, bottom - barHeight, step / 2, barHeight, bars[bar]);
  }
  return preview;
}

// A preview's frame: filled with the selection colour while its theme is the chosen one.
class TChartThemeChoiceFrame : public QFrame {
public:
  void SetFill(const QColor& fill)
  {
    FFill = fill;
    update();
  }

protected:
  void paintEvent(QPaintEvent* event) override
  {
    // An invalid colour means no fill. The temporary painter is gone before QFrame::paintEvent,
    // which can then paint the same widget on top.
    if (FFill.isValid())
      QPainter(this).fillRect(rect(), FFill);
    QFrame::paintEvent(event);
  }

private:
  QColor FFill;
};

} // namespace

TChartsUpdateThemeForm::TChartsUpdateThemeForm(QWidget* owner) : TBaseForm(owner)
{
  setObjectName(QStringLiteral("ChartsUpdateThemeForm"));
  setWindowTitle(SwitchThemeText("Switch Theme"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(GetScaledValue(520), GetScaledValue(360));

  auto* choice = new QFrame;
  choice->setObjectName(QStringLiteral("plDarkTheme"));
  choice->setBackgroundRole(QPalette::Base);
  choice->setAutoFillBackground(true);
  auto* title = new QLabel(SwitchThemeText("Choose a theme for charts and dashboards"));
  title->setObjectName(QStringLiteral("laSwitchTheme"));
  title->setAlignment(Qt::AlignCenter);
  auto* previews = new QHBoxLayout;
  const auto addPreview = [&](const QString& name, const QString& caption, QFrame*& container, TImage*& image,
                              QRadioButton*& radio) {
    container = new TChartThemeChoiceFrame;
    container->setObjectName(QStringLiteral("pl%1ThemeContainer").arg(name));
    container->setFixedSize(GetScaledValue(220), GetScaledValue(154));
    container->installEventFilter(this);
    image = new TImage(container);
    image->setObjectName(QStringLiteral("img%1Theme").arg(name));
    // Smaller than the container, so a border of the frame stays visible and can show the
    // selection fill.
    image->setGeometry(GetScaledValue(20), GetScaledValue(20), GetScaledValue(180), GetScaledValue(120));
    image->installEventFilter(this);
    radio = new QRadioButton(caption);
    radio->setObjectName(QStringLiteral("rb%1Theme").arg(name));
    auto* column = new QVBoxLayout;
    column->addWidget(container, 0, Qt::AlignHCenter);
    column->addWidget(radio, 0, Qt::AlignHCenter);
    previews->addLayout(column);
  };
  addPreview(QStringLiteral("Light"), SwitchThemeText("Light"), plLightThemeContainer, imgLightTheme, rbLightTheme);
  addPreview(QStringLiteral("Dark"), SwitchThemeText("Dark"), plDarkThemeContainer, imgDarkTheme, rbDarkTheme);
  // Qt emits clicked for the user's action but not for setChecked, so SetTheme can set the buttons
  // without being called again.
  connect(rbLightTheme, &QRadioButton::clicked, this, [this] { SetTheme(DVChartThemeStyleLight); });
  connect(rbDarkTheme, &QRadioButton::clicked, this, [this] { SetTheme(DVChartThemeStyleDark); });
  auto* choiceLayout = new QVBoxLayout(choice);
  choiceLayout->addWidget(title);
  choiceLayout->addLayout(previews, 1);

  auto* line = new QFrame;
  line->setObjectName(QStringLiteral("plLine"));
  line->setFrameShape(QFrame::HLine);
  btOK = new QPushButton(SwitchThemeText("OK"));
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setDefault(true);
  btCancel = new QPushButton(SwitchThemeText("Cancel"));
  btCancel->setObjectName(QStringLiteral("btCancel"));
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, GetScaledValue(8));
  layout->addWidget(choice, 1);
  layout->addWidget(line);
  layout->addLayout(buttons);
  // Leaves one button checked from the start; with neither checked, Theme would report dark.
  SetTheme(DVChartThemeStyleLight);
}

void TChartsUpdateThemeForm::PrepareShow()
{
  // Drawn in device pixels and then tagged with the ratio to stay sharp: at ratio 1.5 a 180 x 120
  // picture is drawn as 270 x 180. Both pictures have the same geometry, so one size serves for
  // both.
  const qreal ratio = devicePixelRatioF();
  const QSize size = imgLightTheme->size() * ratio;
  for (const auto& [image, dark] : {std::pair{imgLightTheme, false}, std::pair{imgDarkTheme, true}}) {
    QImage preview = ChartThemePreview(dark, size.width(), size.height());
    preview.setDevicePixelRatio(ratio);
    image->SetPicture(preview);
  }
}

// The chosen preview's frame takes the selection colour; the other shows the panel behind it.
void TChartsUpdateThemeForm::SetTheme(TDVChartThemeStyle style)
{
  const bool dark = style == DVChartThemeStyleDark;
  const QColor selection = ThemeQColor(TThemeColor::ChartThemeChoiceSelection);
  // The downcast relies on the constructor creating both containers as TChartThemeChoiceFrame.
  for (const auto& [container, chosen] :
       {std::pair{plLightThemeContainer, !dark}, std::pair{plDarkThemeContainer, dark}})
    static_cast<TChartThemeChoiceFrame*>(container)->SetFill(chosen ? selection : QColor());
  // The buttons share a parent and exclude each other, and Qt ignores unchecking the checked one
  // of such a group. On a change to dark this call therefore does nothing, and checking the dark
  // button is what clears the light one.
  rbLightTheme->setChecked(!dark);
  rbDarkTheme->setChecked(dark);
}

TDVChartThemeStyle TChartsUpdateThemeForm::Theme() const
{
  return rbLightTheme->isChecked() ? DVChartThemeStyleLight : DVChartThemeStyleDark;
}

bool TChartsUpdateThemeForm::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == plLightThemeContainer || watched == imgLightTheme)
      SetTheme(DVChartThemeStyleLight);
    else if (watched == plDarkThemeContainer || watched == imgDarkTheme)
      SetTheme(DVChartThemeStyleDark);
  }
  return TBaseForm::eventFilter(watched, event);
}

bool SwitchChartTheme(TDeverirHandle dvWorkspace, QWidget* owner)
{
  if (!dvWorkspace)
    return false;
  TChartsUpdateThemeForm form(owner);
  form.PrepareShow();
  form.SetTheme(TDVChartThemeStyle(LibDV::dv_workspaceObtainChartTheme(dvWorkspace)));
  if (form.exec() != QDialog::Accepted)
    return false;
  // Runs after OK even when the theme is the same as before, so a true result means accepted, not
  // changed.
  LibDV::dv_workspaceUpdateChartTheme(dvWorkspace, form.Theme());
  return true;
}

/*
 * Builds the getting-started panel from top to bottom: a title, a row of steps with arrows between
 * them, and the sample's picture with its button. The panel watches its parent's events, and each
 * resize or layout request there makes it fit and centre itself again. A click on the button
 * leaves as the OpenSampleWorkspace signal. The button's colours are plain values, so they are set
 * once while building and again on each palette or style change.
 */
#include "workspace/ChartsWorkspaceGuideline.h"

#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "theme/ColorButton.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"
#include "theme/ThemedControls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Font sizes are in points, while the distances in this panel are pixels that go through
// ScaleValue.
constexpr qreal TitlePointSize = 14;
constexpr qreal StepPointSize = 11;
// The narrowest a step's text gets, at 96 pixels per inch: a longer text wraps.
constexpr int StepTextWidth = 140;

QLabel* GuideLabel(const QString& name, const QString& text, QWidget* parent, qreal pointSize)
{
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignHCenter);
  // Only the size changes; family and weight stay those the label already had.
  QFont font = label->font();
  font.setPointSizeF(pointSize);
  label->setFont(font);
  return label;
}

QLabel* GuidePicture(const QString& name, const QString& picture, QWidget* parent)
{
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  BindThemePicture(label, picture);
  return label;
}

// The two titles are quieter than the steps they introduce: the hint colour, whichever role the
// panel's background would give their text.
void QuietTitle(QLabel* title)
{
  // On a Base background a label would by default draw with the Text role, and the WindowText
  // colour bound next would not show.
  title->setForegroundRole(QPalette::WindowText);
  BindThemeColor(title, QPalette::WindowText, TThemeColor::ControlHintText);
}

} // namespace

TChartsWorkspaceGuideline::TChartsWorkspaceGuideline(QWidget* parent) : QFrame(parent)
{
  setObjectName(u"plGuideline"_s);
  // Opaque over the empty list it stands on.
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  auto* layout = new QVBoxLayout(this);
  const int space = ScaleValue(this, 16);
  layout->setContentsMargins(space, space, space, space);
  layout->setSpacing(space);
  QLabel* title =
    GuideLabel(u"laGuidelineTitle"_s, Translate(u"Follow these steps to get started"_s), this, TitlePointSize);
  QuietTitle(title);
  layout->addWidget(title);
  layout->addWidget(CreateSteps());
  layout->addWidget(CreateSample());
  // The parent must not be null. Nothing is placed here: the panel gets its position from the
  // parent's next resize or layout request, or from a direct call of Centre.
  parent->installEventFilter(this);
}

QWidget* TChartsWorkspaceGuideline::CreateSteps()
{
  auto* steps = new QWidget(this);
  auto* row = new QHBoxLayout(steps);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(ScaleValue(this, 24));
  // This stretch and its twin after the loop share the spare width, which keeps the steps in the
  // middle of the row.
  row->addStretch(1);
  const QStringList texts{Translate(u"Create data source"_s), Translate(u"Design chart"_s),
                          Translate(u"Present your dashboard"_s)};
  for (qsizetype step = 0; step < texts.size(); ++step) {
    // Numbers start at 1 and also pick the picture: the first text goes with imgStep1, laStep1 and
    // CHARTS_GUIDELINE01. A further text would need a picture of the next number.
    const QString number = QString::number(step + 1);
    QLabel* picture = GuidePicture(u"imgStep"_s + number, u"CHARTS_GUIDELINE0"_s + number, steps);
    // Each step but the first puts an arrow before itself, so three steps get two arrows,
    // imgArrow1 and imgArrow2.
    if (step > 0) {
      // Level with the middle of the pictures it stands between.
      QLabel* arrow = GuidePicture(u"imgArrow"_s + QString::number(step), u"CHARTS_GUIDELINEARROW"_s, steps);
      // The label is at least as tall as the picture and centres its content: beside a picture 100
      // pixels high, an arrow of 20 starts 40 below the top. The picture must have its size by
      // now.
      arrow->setMinimumHeight(picture->sizeHint().height());
      row->addWidget(arrow, 0, Qt::AlignTop);
    }
    auto* column = new QVBoxLayout;
    column->addWidget(picture);
    QLabel* text = GuideLabel(u"laStep"_s + number, texts.at(step), steps, StepPointSize);
    text->setWordWrap(true);
    text->setMinimumWidth(ScaleValue(this, StepTextWidth));
    column->addWidget(text);
    // Takes up the height left over when another step's text wraps to more lines, so that the
    // pictures stay level at the top.
    column->addStretch(1);
    row->addLayout(column);
  }
  row->addStretch(1);
  return steps;
}

// The sample's picture with its Open button centred under it, touching its bottom edge.
QWidget* TChartsWorkspaceGuideline::CreateSample()
{
  auto* sample = NewNamedPanel(this, u"plGuideline2"_s);
  auto* column = NewColumnLayout(sample);
  QLabel* title =
    GuideLabel(u"laViewSampleWorkspaceTitle"_s, Translate(u"Or view our sample workspace"_s), sample, TitlePointSize);
  QuietTitle(title);
  column->addWidget(title);
  column->addSpacing(ScaleValue(this, 8));
  FSampleWorkspace = GuidePicture(u"imgSampleWorkspace"_s, u"CHARTS_GUIDELINE_WORKSPACE_SAMPLE"_s, sample);
  column->addWidget(FSampleWorkspace, 0, Qt::AlignHCenter);
  FOpenSampleWorkspaceButton = new TDeverirColorButton(sample);
  FOpenSampleWorkspaceButton->setObjectName(u"btOpenSampleWorkspace"_s);
  QFont font = FOpenSampleWorkspaceButton->Label()->font();
  font.setPointSizeF(StepPointSize);
  FOpenSampleWorkspaceButton->Label()->setFont(font);
  FOpenSampleWorkspaceButton->SetButtonCaption(Translate(u"Open"_s));
  // Measured with the font just given to the button's label, and after the caption is set, since
  // the caption is read back for its width. At 96 pixels per inch, a caption 30 wide and 14 high
  // makes a button of 65 by 19; a longer translation widens it.
  const QFontMetrics metrics(font);
  FOpenSampleWorkspaceButton->setFixedSize(metrics.horizontalAdvance(FOpenSampleWorkspaceButton->ButtonCaption()) +
                                             ScaleValue(this, 35),
                                           metrics.height() + ScaleValue(this, 5));
  FOpenSampleWorkspaceButton->setCursor(Qt::PointingHandCursor);
  // Needs the button to exist already, as it uses the pointer without a test.
  ApplyButtonColors();
  connect(FOpenSampleWorkspaceButton, &TDeverirColorButton::Click, this,
          &TChartsWorkspaceGuideline::OpenSampleWorkspace);
  column->addWidget(FOpenSampleWorkspaceButton, 0, Qt::AlignHCenter);
  return sample;
}

void TChartsWorkspaceGuideline::ApplyButtonColors()
{
  FOpenSampleWorkspaceButton->SetBackgroundColor(ThemeColor(TThemeColor::ActionButton));
  FOpenSampleWorkspaceButton->SetMouseDownColor(ThemeColor(TThemeColor::ActionButtonPressed));
  FOpenSampleWorkspaceButton->SetFontColor(ThemeColor(TThemeColor::ActionButtonText));
}

void TChartsWorkspaceGuideline::Centre()
{
  const QWidget* host = parentWidget();
  // A panel taller than its host is cut to the host's height and starts at 0. With a host of 601
  // and a panel of 400, the top is (201 + 1) / 2 = 101.
  const int height = std::min(sizeHint().height(), host->height());
  // The top is the ceiling of half the difference.
  setGeometry(0, (host->height() - height + 1) / 2, host->width(), height);
  // Brings the panel above its siblings, which would otherwise cover it if they were added later.
  raise();
}

// Can be called while the constructor is still at work, before CreateSample has made the button,
// hence the test of the pointer.
void TChartsWorkspaceGuideline::changeEvent(QEvent* event)
{
  QFrame::changeEvent(event);
  // The button's faces are theme colours: a theme switch repaints the palette.
  if (FOpenSampleWorkspaceButton && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
    ApplyButtonColors();
}

bool TChartsWorkspaceGuideline::eventFilter(QObject* watched, QEvent* event)
{
  // A resize event arrives when the parent already has its new size, so Centre can read it
  // directly. A layout request covers the other case, a child whose size hint changed while the
  // parent's size did not.
  if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
    Centre();
  // The event is not consumed here, so the parent still handles it itself.
  return QFrame::eventFilter(watched, event);
}

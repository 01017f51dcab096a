/*
 * Lays itself over a control by becoming its child, and returns to its home widget when hidden.
 * ShowOver sets the card up for the kind and starts the clock; from then on a timer refreshes the
 * time, and an event filter on the cover keeps the geometry in step with its size. The Stop button
 * is only passed on as a signal: the receiver has to end the work and call HideOverlay.
 */
#include "dataeditor/FetchingOverlay.h"

#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

TFetchingOverlay::TFetchingOverlay(QWidget* home) : QWidget(home), FHome(home)
{
  setObjectName(QStringLiteral("FetchingOverlay"));
  FCard = new QWidget(this);
  FCard->setObjectName(QStringLiteral("PanelFetching"));
  FCard->setAutoFillBackground(true);
  auto* layout = new QGridLayout(FCard);
  FMessage = new QLabel(QStringLiteral("Fetching"), FCard);
  FTime = new QLabel(QStringLiteral("(0s)"), FCard);
  FTitle = new QLabel(QStringLiteral("Fetched Records:"), FCard);
  FValue = new QLabel(QStringLiteral("0"), FCard);
  FValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FStop = new QPushButton(QStringLiteral("Stop"), FCard);
  FStop->setObjectName(QStringLiteral("btFetchingStop"));
  layout->addWidget(FMessage, 0, 0);
  layout->addWidget(FTime, 0, 1);
  layout->addWidget(FTitle, 1, 0);
  layout->addWidget(FValue, 1, 1);
  layout->addWidget(FStop, 1, 2);
  connect(FStop, &QPushButton::clicked, this, &TFetchingOverlay::StopClicked);
  // Two ticks for each tenth of a second shown, so the time runs smoothly.
  FTimer.setInterval(50);
  connect(&FTimer, &QTimer::timeout, this, &TFetchingOverlay::Tick);
  ApplyTheme();
  hide();
}

void TFetchingOverlay::ShowOver(QWidget* cover, TKind kind)
{
  cover = cover ? cover : FHome;
  if (parentWidget() != cover) {
    // The filter leaves the old cover before the move, so that one cover is watched at a time.
    // Changing the parent hides a widget, hence the show at the end.
    if (parentWidget())
      parentWidget()->removeEventFilter(this);
    setParent(cover);
  }
  cover->installEventFilter(this);
  const bool fetching = kind == Fetching;
  // Stopping keeps the size and rows of the kind before it, so the card does not jump when a fetch
  // is being stopped.
  if (kind != Stopping) {
    FTitle->setVisible(fetching);
    FValue->setVisible(fetching);
    FStop->setVisible(fetching);
    FCard->setFixedSize(ScaleValue(this, fetching ? 320 : 160), ScaleValue(this, fetching ? 100 : 54));
  }
  FMessage->setText(kind == Fetching    ? QStringLiteral("Fetching")
                    : kind == Analyzing ? QStringLiteral("Analyzing...")
                                        : QStringLiteral("Stopping..."));
  FTime->setVisible(fetching);
  if (fetching)
    FValue->setText(QStringLiteral("0"));
  // Started before Tick reads it, so a second use does not flash the time of the last one.
  FClock.start();
  FTimer.start();
  Tick();
  Place();
  show();
  raise();
}

void TFetchingOverlay::HideOverlay()
{
  FTimer.stop();
  hide();
  // A widget deletes its children with itself, so the overlay must not stay on a cover that may go
  // first.
  if (parentWidget() != FHome) {
    if (parentWidget())
      parentWidget()->removeEventFilter(this);
    setParent(FHome);
    hide();
  }
}

void TFetchingOverlay::SetFetchedValue(const QString& value) { FValue->setText(value); }

void TFetchingOverlay::ApplyTheme()
{
  QPalette palette = FCard->palette();
  palette.setColor(QPalette::Window, ThemeQColor(TThemeColor::FetchingOverlayCover));
  FCard->setPalette(palette);
  update();
}

bool TFetchingOverlay::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == parentWidget() && event->type() == QEvent::Resize)
    Place();
  return QWidget::eventFilter(watched, event);
}

void TFetchingOverlay::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  QColor cover = ThemeQColor(TThemeColor::FetchingOverlayCover);
  cover.setAlpha(100);
  painter.fillRect(rect(), cover);
  if (IsDarkTheme())
    painter.fillRect(FCard->geometry().adjusted(-1, -1, 1, 1), ThemeQColor(TThemeColor::FetchingOverlayCardFrame));
}

void TFetchingOverlay::Tick() { FTime->setText(FetchingElapsedText(FClock.elapsed())); }

void TFetchingOverlay::Place()
{
  if (!parentWidget())
    return;
  // Needs the card's final size: a 320 by 100 card in an 800 by 600 cover lands at 240, 250.
  setGeometry(parentWidget()->rect());
  FCard->move((width() - FCard->width()) / 2, (height() - FCard->height()) / 2);
}

QString FetchingElapsedText(qint64 milliseconds)
{
  // Nothing is rounded up and there are no minutes: 59999 gives "(59.9s)" and 75400 gives
  // "(75.4s)".
  return QStringLiteral("(%1.%2s)").arg(milliseconds / 1000).arg(milliseconds % 1000 / 100);
}

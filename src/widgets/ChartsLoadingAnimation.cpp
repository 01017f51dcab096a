/*
 * Animates a loading panel from one timer: a tick draws the picture for the current tag, changes
 * the dots when that tag calls for it, then advances the tag. Picture and dots derive from the tag
 * alone, so resetting it restarts both together.
 */
#include "widgets/ChartsLoadingAnimation.h"

#include "core/Localization.h"

#include "ThemeImages.h"

#include <QLabel>
#include <QPixmap>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int TickInterval = 50;
constexpr int FrameCount = 12;
constexpr int DotTicks = 10;

} // namespace

TChartsLoadingAnimation::TChartsLoadingAnimation(QLabel* imgLoading, QLabel* laLoading, QLabel* laLoadingPending)
    : QObject(laLoading), imgLoading(imgLoading), laLoading(laLoading), laLoadingPending(laLoadingPending)
{
  FTimer.setInterval(TickInterval);
  connect(&FTimer, &QTimer::timeout, this, &TChartsLoadingAnimation::Tick);
}

QString TChartsLoadingAnimation::FrameName(int tag)
{
  // Picture names count from 1: tag 0 gives number 1, tag 11 gives 12 and tag 12 gives 1 again.
  return u"CHARTS_SCHEMA_LOADING_"_s + QString::number(tag % FrameCount + 1);
}

std::optional<QString> TChartsLoadingAnimation::PendingText(int tag)
{
  if (tag % DotTicks != 0)
    return std::nullopt;
  // Tag 30 gives 30 % 40 / 10 = 3 dots; tag 40 gives an empty string, which must still reach the
  // label to clear it.
  return QString(tag % (4 * DotTicks) / DotTicks, u'.');
}

void TChartsLoadingAnimation::Start() { Start(Translate(u"Preparing"_s)); }

void TChartsLoadingAnimation::Start(const QString& caption)
{
  FTag = 0;
  Tick();
  FTimer.start();
  imgLoading->show();
  laLoadingPending->show();
  laLoading->setText(caption);
}

void TChartsLoadingAnimation::Stop(bool showError)
{
  FTimer.stop();
  if (!showError)
    return;
  imgLoading->hide();
  laLoadingPending->hide();
  laLoading->setText(Translate(u"Error"_s));
}

void TChartsLoadingAnimation::Tick()
{
  imgLoading->setPixmap(
    QPixmap::fromImage(ThemeImages::ResourceImage(ThemeImages::TImageModule::ResCharts, FrameName(FTag))));
  if (const std::optional<QString> dots = PendingText(FTag))
    laLoadingPending->setText(*dots);
  ++FTag;
}

/*
 * Lays out and paints the chat's clickable bubbles, and stacks a set of them into a panel offering
 * other configurations for an answer. A bubble's fields and width come first; SetupControls then
 * measures, fixes the size and stores the rectangles that paintEvent draws from. The compare panel
 * discards its configuration bubbles at each SetupControls and builds those still on offer anew,
 * while its More bubble stays. A bubble's Clicked becomes CompareRequested, or an expanded rebuild
 * followed by HeightChanged.
 */
#include "ai/AIChatOptionPanel.h"

#include "ai/AIChatRoutines.h"
#include "icons/ResourceImages.h"
#include "model/AIAssistantOptions.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int OptionPadX = 8;
constexpr int OptionPadY = 6;
constexpr int CollapsedConfigs = 3;

// Scales from the application's font, not the widget's current one, so repeated zooming does not
// compound: 10 points at 150 give 15 every time.
QFont ZoomedFont(int zoom)
{
  QFont font = QApplication::font();
  font.setPointSizeF(font.pointSizeF() * zoom / 100.0);
  return font;
}

} // namespace

TAIAssistantChatOptionPanel::TAIAssistantChatOptionPanel(QWidget* parent) : QWidget(parent)
{
  setCursor(Qt::PointingHandCursor);
}

void TAIAssistantChatOptionPanel::SetupControls(int zoom)
{
  FZoom = zoom;
  setFont(ZoomedFont(zoom));
  FElide = OptionType == otConfig;
  FFitWidth = OptionType == otMore || OptionType == otSample;
  FWordWrap = OptionType == otSample;
  const QSize size = LayoutContent(width());
  setFixedSize(size);
  // The first pass may return a narrower bubble than the width it measured in, so the rectangles
  // are computed again for the final width.
  LayoutContent(size.width());
  update();
}

QSize TAIAssistantChatOptionPanel::LayoutContent(int width)
{
  const QRect content(OptionPadX, OptionPadY, std::max(width - 2 * OptionPadX, 1), 0);
  int left = content.left();
  FIconRect = {};
  const QFontMetrics metrics(font());
  if (!ResourceName.isEmpty()) {
    // At 100 % the picture keeps its own size; otherwise it scales with the zoom.
    const int side = FZoom == 100 ? 16 : int(std::lround(16 * FZoom / 100.0));
    // The top stays 0 until the content height is known; moveTop below centres the picture.
    FIconRect = QRect(left, 0, side, side);
    left += side + 4;
  }
  const int available = std::max(content.right() + 1 - left, 1);
  int textWidth = metrics.horizontalAdvance(Text);
  int textHeight = metrics.height();
  if (FWordWrap) {
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, available, 100000), Qt::TextWordWrap, Text);
    textWidth = wrapped.width();
    textHeight = wrapped.height();
  }
  // Text2 gets its room first and Text takes what is left, at least 1 pixel. In a width of 300
  // without a picture, available is 284; a Text2 of 60 pixels takes 64 with its gap, so Text is
  // capped at 220.
  const int text2Width = Text2.isEmpty() ? 0 : 4 + metrics.horizontalAdvance(Text2);
  textWidth = std::min(textWidth, std::max(available - text2Width, 1));
  const int contentHeight = std::max(textHeight, FIconRect.height());
  const int height = contentHeight + 2 * OptionPadY;
  FTextRect = QRect(left, OptionPadY + (contentHeight - textHeight) / 2, textWidth, textHeight);
  FText2Rect = Text2.isEmpty() ? QRect() : QRect(FTextRect.right() + 1 + 4, FTextRect.top(), text2Width - 4, metrics.height());
  if (!FIconRect.isNull())
    FIconRect.moveTop(OptionPadY + (contentHeight - FIconRect.height()) / 2);
  const int right = FText2Rect.isNull() ? FTextRect.right() : FText2Rect.right();
  return QSize(FFitWidth ? std::min(right + 1 + OptionPadX, width) : width, height);
}

QString TAIAssistantChatOptionPanel::ShownText() const
{
  return FElide ? QFontMetrics(font()).elidedText(Text, Qt::ElideRight, FTextRect.width()) : Text;
}

void TAIAssistantChatOptionPanel::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), ThemeQColor(TThemeColor::ChatBack));
  // Half a pixel inwards puts the one-pixel pen on pixel centres, which keeps the antialiased
  // border sharp and inside the widget.
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = OptionType == otSample ? 6 : frame.height() / 2;
  painter.setPen(ThemeQColor(OptionType == otSample ? TThemeColor::ChatSampleBorder : TThemeColor::ChatOptionBorder));
  painter.setBrush(ThemeQColor(TThemeColor::ChatBack));
  painter.drawRoundedRect(frame, radius, radius);
  if (!FIconRect.isNull())
    painter.drawPixmap(FIconRect, ProgramPicture(ResourceName));
  painter.setPen(ThemeQColor(TThemeColor::ChatResponseText));
  painter.drawText(FTextRect, (FWordWrap ? Qt::TextWordWrap : Qt::TextSingleLine) | Qt::AlignLeft | Qt::AlignTop,
                   ShownText());
  if (!FText2Rect.isNull()) {
    painter.setPen(ThemeQColor(TThemeColor::ChatModelText));
    painter.drawText(FText2Rect, Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignTop, Text2);
  }
}

void TAIAssistantChatOptionPanel::mouseReleaseEvent(QMouseEvent* event)
{
  QWidget::mouseReleaseEvent(event);
  // A release after dragging off the bubble does not count as a click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit Clicked();
}

TAIAssistantChatComparePanel::TAIAssistantChatComparePanel(QWidget* parent) : QWidget(parent)
{
  setObjectName(u"plCompareAI"_s);
  FTitle = new QLabel(u"You can compare this answer with..."_s, this);
  FTitle->setObjectName(u"laTitle"_s);
  FMore = new TAIAssistantChatOptionPanel(this);
  FMore->setObjectName(u"plMore"_s);
  FMore->OptionType = otMore;
  FMore->Text = u"More"_s;
  connect(FMore, &TAIAssistantChatOptionPanel::Clicked, this, [this] {
    // FExpanded is not set back, so the panel stays expanded through later zoom changes.
    // HeightChanged is emitted here alone; whoever calls SetupControls directly has to read the
    // new height itself.
    FExpanded = true;
    SetupControls(FZoom);
    emit HeightChanged();
  });
}

void TAIAssistantChatComparePanel::SetupControls(int zoom)
{
  FZoom = zoom;
  FTitle->setFont(ZoomedFont(zoom));
  BindThemeColor(FTitle, QPalette::WindowText, TThemeColor::ChatResponseText);
  QList<TCMAIAssistantConfig*> offered;
  // Prepending puts the default configuration first wherever it stands in the list; the others
  // keep their order.
  for (TCMAIAssistantConfig* config : VisibleAIAssistantConfigs)
    if (!ExistingConfigUUIDList.contains(config->FUUID_Cache))
      (config == DefaultAIAssistantConfig ? offered.prepend(config) : offered.append(config));
  qDeleteAll(FConfigPanels);
  FConfigPanels.clear();
  if (offered.isEmpty()) {
    hide();
    return;
  }
  show();
  FTitle->adjustSize();
  FTitle->move(16, 4);
  int y = FTitle->geometry().bottom() + 1;
  for (qsizetype i = 0; i < offered.size(); ++i) {
    TCMAIAssistantConfig* config = offered[i];
    auto* panel = new TAIAssistantChatOptionPanel(this);
    panel->setObjectName(u"plConfig"_s);
    panel->OptionType = otConfig;
    panel->ResourceName = ObtainAIProviderImageName(config->FProvider_Cache);
    panel->Text = config->FName_Cache;
    panel->Text2 = config->FModel_Cache.isEmpty() ? QString() : u"("_s + config->FModel_Cache + u")"_s;
    // The handler copies the UUID, so a click does not depend on the configuration object still
    // existing; RequestText is read at the time of the click.
    const QString uuid = config->FUUID_Cache;
    connect(panel, &TAIAssistantChatOptionPanel::Clicked, this,
            [this, uuid] { emit CompareRequested(uuid, RequestText); });
    FConfigPanels.append(panel);
    // Bubbles past the third are made but not laid out while collapsed, so ConfigPanels() still
    // holds them. With 5 offered, 3 show and More appears; with exactly 3, More stays hidden.
    if (!FExpanded && i >= CollapsedConfigs) {
      panel->hide();
      continue;
    }
    // SetupControls lays out within the current width, so the resize must precede it.
    panel->resize(width() - 16 - 16, panel->height());
    panel->SetupControls(zoom);
    panel->move(16, y + 6);
    panel->show();
    y = panel->geometry().bottom() + 1;
  }
  const bool more = !FExpanded && offered.size() > CollapsedConfigs;
  FMore->setVisible(more);
  if (more) {
    FMore->resize(width() - 32, FMore->height());
    FMore->SetupControls(zoom);
    FMore->move((width() - FMore->width()) / 2, y + 6);
    FMore->raise();
    y = FMore->geometry().bottom() + 1;
  }
  setFixedHeight(y + 12);
}

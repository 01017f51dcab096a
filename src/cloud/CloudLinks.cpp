#include "cloud/CloudLinks.h"

#include "theme/ThemePalette.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

class TLinkBehaviour : public QObject {
public:
  TLinkBehaviour(QLabel* label, std::function<void()> onClick) : QObject(label), FOnClick(std::move(onClick)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    auto* label = static_cast<QLabel*>(watched);
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave: {
      QFont font = label->font();
      font.setUnderline(event->type() == QEvent::Enter && label->isEnabled());
      label->setFont(font);
      break;
    }
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && label->isEnabled() &&
          label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()) && FOnClick)
        FOnClick();
      break;
    default:
      break;
    }
    return false;
  }

private:
  std::function<void()> FOnClick;
};

} // namespace

QLabel* NewLink(QWidget* parent, const QString& name, std::function<void()> onClick)
{
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setCursor(Qt::PointingHandCursor);
  label->setAlignment(Qt::AlignCenter);
  BindThemeColor(label, QPalette::WindowText, TThemeColor::CloudLinkText);
  label->installEventFilter(new TLinkBehaviour(label, std::move(onClick)));
  return label;
}

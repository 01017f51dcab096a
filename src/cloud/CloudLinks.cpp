/*
 * Makes labels and other widgets act as links through one event filter, which watches the widget
 * and calls the stored function on a left click. The filter is a child of its widget, so Qt
 * deletes it together with the widget.
 */
#include "cloud/CloudLinks.h"

#include "theme/ThemePalette.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

// A link's text is underlined while the mouse is over it; a picture has no text to underline.
class TLinkBehaviour : public QObject {
public:
  TLinkBehaviour(QWidget* widget, std::function<void()> onClick) : QObject(widget), FOnClick(std::move(onClick)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
      if (auto* label = qobject_cast<QLabel*>(widget)) {
        QFont font = label->font();
        // Leaving clears the underline even when the label was disabled while the mouse was over
        // it.
        font.setUnderline(event->type() == QEvent::Enter && label->isEnabled());
        label->setFont(font);
      }
      break;
    // The click counts on release, and only inside the widget, so dragging off before letting go
    // cancels it.
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && widget->isEnabled() &&
          widget->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()) && FOnClick)
        FOnClick();
      break;
    default:
      break;
    }
    // The events are only observed: the widget still handles them itself.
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

void MakeClickable(QWidget* widget, std::function<void()> onClick)
{
  widget->setCursor(Qt::PointingHandCursor);
  widget->installEventFilter(new TLinkBehaviour(widget, std::move(onClick)));
}

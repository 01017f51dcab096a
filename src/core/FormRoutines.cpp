#include "core/FormRoutines.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QIconEngine>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The widget's own flags, as they stand whether or not its window is shown.
bool OwnVisible(const QWidget* widget) { return !widget->isHidden(); }

bool OwnEnabled(const QWidget* widget) { return !widget->testAttribute(Qt::WA_ForceDisabled); }

// Depth first, in child order, descending only through visible, enabled widgets; windows owned
// by a widget are not inside it.
bool ReachableWithin(const QWidget* node, const QWidget* control)
{
  if (node == control)
    return true;
  if (!OwnVisible(node) || !OwnEnabled(node))
    return false;
  for (const QObject* child : node->children()) {
    const auto* widget = qobject_cast<const QWidget*>(child);
    if (widget && !widget->isWindow() && ReachableWithin(widget, control))
      return true;
  }
  return false;
}

bool CanFocus(const QWidget* control)
{
  for (const QWidget* widget = control; !widget->isWindow(); widget = widget->parentWidget())
    if (!OwnVisible(widget) || !OwnEnabled(widget))
      return false;
  return true;
}

// The tool bar names its extension button so; it is no public class of its own.
const QString ToolBarExtensionName = u"qt_toolbar_ext_button"_s;

// A symbolic picture drawn in the text colour of the palette in use when it is drawn, so that it
// reads in either theme: the desktop's symbolic pictures come in one dark ink.
class TTextInkIconEngine final : public QIconEngine {
public:
  explicit TTextInkIconEngine(QIcon shape) : FShape(std::move(shape)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
  {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap inked = scaledPixmap(rect.size(), mode, state, ratio);
    painter->drawPixmap(rect, inked);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
  {
    return scaledPixmap(size, mode, state, 1.0);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
  {
    QPixmap inked = FShape.pixmap(size, scale, QIcon::Normal, state);
    if (inked.isNull())
      return inked;
    QPainter painter(&inked);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
    painter.fillRect(QRect(QPoint(0, 0), inked.size()), QGuiApplication::palette().color(group, QPalette::Text));
    return inked;
  }
  QIconEngine* clone() const override { return new TTextInkIconEngine(FShape); }

private:
  QIcon FShape;
};

QIcon RevealIcon(const QString& name)
{
  const QString file = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                              u"icons/Adwaita/scalable/actions/"_s + name + u".svg"_s);
  return QIcon(new TTextInkIconEngine(QIcon::fromTheme(name, QIcon(file))));
}

constexpr int RevealMilliseconds = 15000;

// The reveal button of a password edit; the edit owns it.
class TPasswordReveal final : public QObject {
public:
  explicit TPasswordReveal(QLineEdit* edit) : QObject(edit), FEdit(edit)
  {
    FAction = edit->addAction(RevealIcon(u"view-reveal-symbolic"_s), QLineEdit::TrailingPosition);
    FAction->setVisible(false);
    QObject::connect(FAction, &QAction::triggered, this, [this] { Revealed() ? Mask() : Reveal(); });
    FTimer->setSingleShot(true);
    FTimer->setInterval(RevealMilliseconds);
    QObject::connect(FTimer, &QTimer::timeout, this, [this] { Mask(); });
    edit->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() == QEvent::KeyPress) {
      if (!FAction->isVisible() && FEdit->text().isEmpty())
        FAction->setVisible(true);
      else if (Revealed())
        FTimer->start();
    }
    return QObject::eventFilter(watched, event);
  }

private:
  bool Revealed() const { return FEdit->echoMode() == QLineEdit::Normal; }

  void Reveal()
  {
    FEdit->setEchoMode(QLineEdit::Normal);
    FAction->setIcon(RevealIcon(u"view-conceal-symbolic"_s));
    FTimer->start();
  }

  void Mask()
  {
    FEdit->setEchoMode(QLineEdit::Password);
    FAction->setIcon(RevealIcon(u"view-reveal-symbolic"_s));
    FTimer->stop();
  }

  QLineEdit* FEdit;
  QAction* FAction;
  QTimer* FTimer = new QTimer(this);
};

template <class Layout>
Layout* NewTightLayout(QWidget* panel)
{
  auto* layout = new Layout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

} // namespace

bool CanFocusControlWithin(QWidget* container, QWidget* control)
{
  return container && control && ReachableWithin(container, control) && CanFocus(control);
}

bool IsControlChainVisible(QWidget* control) { return control && control->isVisible(); }

bool IsPointInControl(QWidget* control, QPoint screenPoint)
{
  return control && control->rect().contains(control->mapFromGlobal(screenPoint));
}

bool IsMouseOverControl(QWidget* control) { return IsPointInControl(control, QCursor::pos()); }

QWidget* FindActionBarControl(QToolBar* bar, QAction* action)
{
  return bar && action ? bar->widgetForAction(action) : nullptr;
}

QWidget* FindToolScrollButton(QWidget* container)
{
  if (!container)
    return nullptr;
  const QList<QToolButton*> buttons =
    container->findChildren<QToolButton*>(ToolBarExtensionName, Qt::FindDirectChildrenOnly);
  return buttons.isEmpty() ? nullptr : buttons.last();
}

int GetModifierKeys() { return ModifierKeyBits(QGuiApplication::queryKeyboardModifiers()); }

int ModifierKeyBits(Qt::KeyboardModifiers modifiers)
{
  return (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) + (modifiers.testFlag(Qt::AltModifier) ? 2 : 0) +
         (modifiers.testFlag(Qt::ControlModifier) ? 4 : 0);
}

void SetupPasswordEdit(QLineEdit* edit)
{
  if (!edit)
    return;
  edit->setEchoMode(QLineEdit::Password);
  new TPasswordReveal(edit);
}

void SetListViewSortArrow(QHeaderView* header, int column, int order)
{
  if (!header || column < 0 || column >= header->count())
    return;
  if (order == 1 || order == 2) {
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, order == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
  } else if (header->sortIndicatorSection() == column) {
    header->setSortIndicator(-1, header->sortIndicatorOrder());
  }
}

QStringList EditTexts(const QList<QWidget*>& boxes)
{
  QStringList texts;
  for (const QWidget* box : boxes) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(box))
      texts.append(edit->text());
    else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(box))
      texts.append(memo->toPlainText());
  }
  return texts;
}

QWidget* NewNamedPanel(QWidget* parent, const QString& name)
{
  auto* panel = new QWidget(parent);
  panel->setObjectName(name);
  return panel;
}

QVBoxLayout* NewColumnLayout(QWidget* panel) { return NewTightLayout<QVBoxLayout>(panel); }

QHBoxLayout* NewRowLayout(QWidget* panel) { return NewTightLayout<QHBoxLayout>(panel); }

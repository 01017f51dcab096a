#include "forms/WDialogForm.h"

#include "theme/CopyToClipboardButton.h"
#include "forms/ImageLoadFunctions.h"
#include "forms/WDialogAdvOptions.h"
#include "forms/WDialogs.h"
#include "theme/NotificationBarLinks.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"

#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonRowTop = 136;
// One line of a check box or radio button; a wrapped caption takes a multiple of it.
constexpr int CheckBoxLineHeight = 17;
constexpr int BottomMargin = 16;
constexpr int OptionSpacing = 8;

// Callers write line ends as CR LF, CR or LF; Qt breaks lines at LF only.
QString WithLineFeeds(QString text)
{
  text.replace(u"\r\n"_s, u"\n"_s);
  text.replace(u'\r', u'\n');
  return text;
}

// The words of a message line: every space separates, and a word that starts with a double
// quote runs to the closing quote and loses the quotes.
QStringList SplitWords(const QString& line)
{
  QStringList words;
  qsizetype at = 0;
  while (at < line.size()) {
    if (line[at] == u'"') {
      const qsizetype close = line.indexOf(u'"', at + 1);
      const qsizetype end = close < 0 ? line.size() : close;
      words.append(line.mid(at + 1, end - at - 1));
      at = close < 0 ? end : close + 1;
    } else {
      const qsizetype space = line.indexOf(u' ', at);
      const qsizetype end = space < 0 ? line.size() : space;
      words.append(line.mid(at, end - at));
      at = end;
    }
    if (at < line.size() && line[at] == u' ' && ++at == line.size())
      words.append(QString());
  }
  return words;
}

// Sizes a word-wrapping label as the toolkit's auto size does: to the extent of its text
// wrapped at maxWidth, which QLabel then draws with the same breaks.
void FitLabelToText(QLabel* label, int maxWidth)
{
  const QRect text = label->fontMetrics().boundingRect(QRect(0, 0, maxWidth, QWIDGETSIZE_MAX),
                                                       Qt::AlignLeft | Qt::TextWordWrap, label->text());
  label->resize(text.size());
}

// Check boxes and radio buttons never wrap their captions: they get the line breaks of the
// caption wrapped beside their indicator at their current width, and one line height per line.
void SetWrappedCaption(QAbstractButton* button, const QString& caption)
{
  QStyleOptionButton option;
  option.initFrom(button);
  const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
  const int width =
    button->style()
      ->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button)
      .width();
  QString text = caption;
  text.replace(u'\n', QChar::LineSeparator);
  QTextLayout layout(text, button->font());
  QTextOption wrapping;
  wrapping.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(wrapping);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(1, width));
    lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  button->setText(lines.join(u'\n'));
  button->resize(button->width(), std::max<int>(1, lines.size()) * CheckBoxLineHeight);
}

bool IsLeftClick(QObject* watched, QEvent* event)
{
  if (event->type() != QEvent::MouseButtonRelease)
    return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const auto* widget = static_cast<QWidget*>(watched);
  return mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint());
}

// A check box in a grouping node or a group box excludes its sibling check boxes.
bool InGroup(const TWDialogAdvOption& option)
{
  const TWDialogAdvOption* parent = option.Parent();
  return parent && (parent->ControlClass() == TWDialogAdvControlClass::None ||
                    parent->ControlClass() == TWDialogAdvControlClass::GroupBox);
}

QWidget* NewOptionControl(TWDialogAdvControlClass controlClass, QWidget* parent)
{
  switch (controlClass) {
  case TWDialogAdvControlClass::Label:
    return new TLabel(parent);
  case TWDialogAdvControlClass::CheckBox:
    return new TCheckBox(parent);
  case TWDialogAdvControlClass::RadioButton:
    return new TRadioButton(parent);
  case TWDialogAdvControlClass::GroupBox:
    return new TGroupBox(parent);
  case TWDialogAdvControlClass::None:
    break;
  }
  return nullptr;
}

template <typename F>
void ForEachChildControl(const TWDialogAdvOptions& children, F action)
{
  for (int i = 0; i < children.Count(); ++i)
    if (QWidget* control = children.GetItem(i)->Control())
      action(control);
}

} // namespace

TWDialogForm::TWDialogForm(QWidget* parent) : QDialog(parent)
{
  SetClientSize(400, 267);

  Image1 = new TLabel(this);
  Image1->setObjectName(u"Image1"_s);
  Image1->setGeometry(8, 8, 32, 32);

  laMessage = new TLabel(this);
  laMessage->setObjectName(u"laMessage"_s);
  laMessage->setTextFormat(Qt::PlainText);
  laMessage->setWordWrap(true);
  laMessage->move(48, 16);

  edUserInput = new TEdit(this);
  edUserInput->setObjectName(u"edUserInput"_s);
  edUserInput->setGeometry(16, 72, 121, 21);
  edUserInput->hide();

  btOK = AddButton(u"btOK"_s, WDialogCaptions::OK(), mrOk, 8);
  btYes = AddButton(u"btYes"_s, WDialogCaptions::Yes(), mrYes, 88);
  btNo = AddButton(u"btNo"_s, WDialogCaptions::No(), mrNo, 168);
  btCancel = AddButton(u"btCancel"_s, WDialogCaptions::Cancel(), mrCancel, 248);
  // Qt keeps one default button per dialog: OK here; a box that shows Yes, which never shows
  // together with OK, makes Yes the default.
  btOK->setDefault(true);
  SetCancel(btNo, true);
  SetCancel(btCancel, true);

  ckMessage = new TCheckBox(this);
  ckMessage->setObjectName(u"ckMessage"_s);
  ckMessage->setGeometry(16, 104, 97, CheckBoxLineHeight);
  ckMessage->hide();

  btAdvanced = new TButton(WDialogCaptions::Advanced(), this);
  btAdvanced->setObjectName(u"btAdvanced"_s);
  btAdvanced->setGeometry(328, ButtonRowTop, ButtonWidth, ButtonHeight);
  btAdvanced->hide();
  connect(btAdvanced, &QPushButton::clicked, this, &TWDialogForm::btAdvancedClick);

  gbAdvanced = new TGroupBox(this);
  gbAdvanced->setObjectName(u"gbAdvanced"_s);
  gbAdvanced->setGeometry(104, 176, 193, 73);
  gbAdvanced->hide();
}

QPushButton* TWDialogForm::AddButton(const QString& name, const QString& caption, int modalResult, int left)
{
  auto* button = new TButton(caption, this);
  button->setObjectName(name);
  button->setGeometry(left, ButtonRowTop, ButtonWidth, ButtonHeight);
  connect(button, &QPushButton::clicked, this, [this, modalResult] { done(modalResult); });
  return button;
}

void TWDialogForm::LoadStockIcon(int iconId)
{
  const auto pixmap = StockIconPixmap(iconId);
  Image1->setPixmap(pixmap ? style()->standardIcon(*pixmap).pixmap(Image1->size(), devicePixelRatio()) : QPixmap());
}

void TWDialogForm::SetMessage(const QString& message)
{
  laMessage->setText(WithLineFeeds(message));
  FitLabelToText(laMessage, QGuiApplication::primaryScreen()->geometry().width() / 2);
}

int TWDialogForm::MessageRight() const { return laMessage->x() + laMessage->width(); }

void TWDialogForm::SetClientSize(int width, int height) { setFixedSize(width, height); }

int TWDialogForm::CaptionWidth(const QString& caption) const { return fontMetrics().horizontalAdvance(caption); }

int TWDialogForm::BottomRowTop() const { return height() - btOK->height() - BottomMargin; }

void TWDialogForm::FitButton(QPushButton* button, const QString& caption)
{
  button->setText(caption);
  button->resize(std::max(ButtonWidth, CaptionWidth(caption) + 16), button->height());
  button->move(button->x(), height() - button->height() - BottomMargin);
  button->show();
}

void TWDialogForm::ShowLoneOKButton()
{
  btYes->hide();
  btNo->hide();
  btCancel->hide();
  btOK->move((width() - btOK->width()) / 2, BottomRowTop());
  SetCancel(btOK, true);
  btOK->show();
}

void TWDialogForm::SetCancel(QPushButton* button, bool cancel)
{
  if (cancel)
    FCancelButtons.insert(button);
  else
    FCancelButtons.remove(button);
}

void TWDialogForm::MakeCancelDefault()
{
  btOK->setDefault(false);
  btCancel->setDefault(true);
  btCancel->setFocus();
}

void TWDialogForm::reject() { done(mrCancel); }

void TWDialogForm::keyPressEvent(QKeyEvent* event)
{
  if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
    QDialog::keyPressEvent(event);
    return;
  }
  for (QPushButton* button : {btOK, btCancel, btYes, btNo}) {
    if (FCancelButtons.contains(button) && button->isVisible() && button->isEnabled()) {
      button->click();
      return;
    }
  }
}

bool TWDialogForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == laMessage && FMessageCopyButton) {
    if (event->type() == QEvent::Enter)
      laMessageCopyMouseEnter();
    else if (event->type() == QEvent::Leave)
      laMessageCopyMouseLeave();
  } else if (IsLeftClick(watched, event)) {
    if (watched == FURLLabel)
      laURLClick();
    else if (auto* link = qobject_cast<QLabel*>(watched); link && FMessageLinks.contains(link))
      laMessageLinkClick(link);
  }
  return QDialog::eventFilter(watched, event);
}

QLabel* TWDialogForm::AddLinkLabel(const QString& text, QPoint position)
{
  auto* link = new QLabel(text, this);
  link->setTextFormat(Qt::PlainText);
  QFont font = link->font();
  font.setUnderline(true);
  link->setFont(font);
  link->setForegroundRole(QPalette::Link);
  link->setCursor(Qt::PointingHandCursor);
  link->move(position);
  link->adjustSize();
  link->installEventFilter(this);
  return link;
}

void TWDialogForm::AddMessageLinks()
{
  int lineIndex = 0;
  for (const QString& line : laMessage->text().split(u'\n'))
    AddMessageLineLinks(line, lineIndex);
}

// Follows the label's word wrapping with the label's font: a word that would end beyond the
// label's width starts the next line. A word wider than the label by itself keeps a line of its
// own.
void TWDialogForm::AddMessageLineLinks(const QString& line, int& lineIndex)
{
  const QFontMetrics metrics = laMessage->fontMetrics();
  const QStringList words = SplitWords(line);
  int running = 0;
  for (qsizetype i = 0; i < words.size();) {
    const int wordWidth = metrics.horizontalAdvance(words[i]);
    const bool fits = running + wordWidth <= laMessage->width();
    if (!fits && running > 0) {
      ++lineIndex;
      running = 0;
      continue;
    }
    // A message may quote outside input: only the address itself becomes a link, never the
    // punctuation around it, and a click opens web and mail addresses only.
    if (const QString link = LinkTextIn(words[i]); !link.isEmpty()) {
      const int offset = metrics.horizontalAdvance(words[i].left(words[i].indexOf(link)));
      FMessageLinks.append(
        AddLinkLabel(link, laMessage->pos() + QPoint(running + offset, lineIndex * metrics.lineSpacing())));
    }
    running += wordWidth + metrics.horizontalAdvance(u' ');
    if (!fits) {
      ++lineIndex;
      running = 0;
    }
    ++i;
  }
  ++lineIndex;
}

void TWDialogForm::laMessageLinkClick(QLabel* sender) { OpenLink(sender->text()); }

QLabel* TWDialogForm::AddURLLabel(const QString& caption, const QString& url)
{
  FURL = url;
  FURLLabel = AddLinkLabel(caption, QPoint(laMessage->x(), laMessage->y() + laMessage->height()));
  return FURLLabel;
}

void TWDialogForm::laURLClick() { OpenLink(FURL); }

void TWDialogForm::AddMessageCopyButton()
{
  FMessageCopyButton = new TCopyToClipboardButton(this);
  FMessageCopyButton->SetRefControl(laMessage);
  FMessageCopyButton->UpdatePosition();
  FMessageCopyButton->hide();
  laMessage->installEventFilter(this);
}

void TWDialogForm::laMessageCopyMouseEnter()
{
  FMessageCopyButton->UpdatePosition();
  FMessageCopyButton->move(FMessageCopyButton->pos() - QPoint(0, 1));
  FMessageCopyButton->show();
  FMessageCopyButton->raise();
}

// The button lies over the label: moving onto it leaves the label but keeps the button.
void TWDialogForm::laMessageCopyMouseLeave()
{
  if (!laMessage->rect().contains(laMessage->mapFromGlobal(QCursor::pos())))
    FMessageCopyButton->hide();
}

void TWDialogForm::ShowConfirmCheckBox(const QString& caption)
{
  const int left = laMessage->x();
  ckMessage->setGeometry(left, ckMessage->y(), std::max(1, width() - left - 8), CheckBoxLineHeight);
  SetWrappedCaption(ckMessage, caption);
  ckMessage->show();
  SetClientSize(this->width(), std::max(100, laMessage->height() + ckMessage->height() + btOK->height() + 56));
  btOK->setEnabled(false);
  connect(ckMessage, &QCheckBox::clicked, this, &TWDialogForm::ckMessageClick);
}

void TWDialogForm::ckMessageClick() { btOK->setEnabled(ckMessage->isChecked()); }

void TWDialogForm::SetupAdvancedOptions(TWDialogAdvOptions& options, bool openAtOnce)
{
  const int left = laMessage->x() - 8;
  gbAdvanced->setGeometry(left, gbAdvanced->y(), width() - 2 * left, gbAdvanced->height());
  int top = OptionSpacing;
  BuildOptionControls(options, top, OptionSpacing);
  const int groupTop = ckMessage->isHidden() ? btOK->y() : ckMessage->y();
  gbAdvanced->setGeometry(left, groupTop, gbAdvanced->width(), AdvancedGroupHeight());
  if (openAtOnce)
    btAdvancedClick();
}

void TWDialogForm::BuildOptionControls(TWDialogAdvOptions& options, int& top, int left)
{
  for (int i = 0; i < options.Count(); ++i) {
    TWDialogAdvOption& option = *options.GetItem(i);
    if (option.ControlClass() != TWDialogAdvControlClass::None)
      top = AddOptionControl(option, top, left);
    if (option.Options().Count() > 0)
      BuildOptionChildren(option, top, left);
  }
}

// Makes the option's control at top and left and answers the top of the next control. Only
// top-level options start enabled; the others wait for their parent control.
int TWDialogForm::AddOptionControl(TWDialogAdvOption& option, int top, int left)
{
  QWidget* control = NewOptionControl(option.ControlClass(), gbAdvanced);
  control->setGeometry(left, top, std::max(1, gbAdvanced->width() - left - 8), CheckBoxLineHeight);
  control->setEnabled(!option.Parent());
  option.SetControl(control);
  FOptionOfControl.insert(control, &option);
  FOptionControls.append(control);
  if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setWordWrap(true);
    label->setText(option.Caption());
    FitLabelToText(label, label->width());
    return top + label->height() + OptionSpacing;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    SetWrappedCaption(button, option.Caption());
    button->setChecked(option.Default());
    ConnectOptionClick(option, button);
    return top + button->height() + OptionSpacing;
  }
  auto* group = static_cast<QGroupBox*>(control);
  group->setTitle(option.Caption());
  group->resize(gbAdvanced->width() - 2 * left, 24);
  return top + 24;
}

void TWDialogForm::ConnectOptionClick(const TWDialogAdvOption& option, QAbstractButton* button)
{
  const bool hasChildren = option.Options().Count() > 0;
  const bool excludes = qobject_cast<QCheckBox*>(button) && InGroup(option);
  void (TWDialogForm::*handler)(QWidget*) = nullptr;
  if (excludes)
    handler =
      hasChildren ? &TWDialogForm::MutualExclusiveAndParentControlChange : &TWDialogForm::MutualExclusiveControlChange;
  else if (hasChildren)
    handler = &TWDialogForm::ParentControlChange;
  if (handler)
    connect(button, &QAbstractButton::clicked, this, [this, handler, button] { (this->*handler)(button); });
}

// Children of a grouping node line up with it, children of a group box sit inside its frame,
// children of any other control are indented under it.
void TWDialogForm::BuildOptionChildren(TWDialogAdvOption& option, int& top, int left)
{
  TWDialogAdvOptions& children = option.Options();
  const bool topLevel = !option.Parent();
  switch (option.ControlClass()) {
  case TWDialogAdvControlClass::None:
    BuildOptionControls(children, top, left);
    if (topLevel)
      ForEachChildControl(children, [](QWidget* control) { control->setEnabled(true); });
    break;
  case TWDialogAdvControlClass::GroupBox: {
    QWidget* group = option.Control();
    BuildOptionControls(children, top, left + 8);
    ForEachChildControl(children, [group, topLevel](QWidget* control) {
      control->resize(group->width() - 48, control->height());
      if (topLevel)
        control->setEnabled(true);
    });
    group->resize(group->width(), top - group->y());
    top += OptionSpacing;
    break;
  }
  default:
    BuildOptionControls(children, top, left + 24);
    break;
  }
}

// To the bottom of the last windowed option control, or of the last label when there is none:
// the toolkit lists a parent's labels before its windowed controls.
int TWDialogForm::AdvancedGroupHeight() const
{
  if (FOptionControls.isEmpty())
    return 0;
  const auto windowed = std::find_if(FOptionControls.rbegin(), FOptionControls.rend(),
                                     [](const QWidget* control) { return !qobject_cast<const QLabel*>(control); });
  const QWidget* last = windowed != FOptionControls.rend() ? *windowed : FOptionControls.last();
  return last->y() + last->height() + OptionSpacing;
}

// The group takes the place of the check-box or button row, and the row moves below it.
void TWDialogForm::btAdvancedClick()
{
  if (FOptionControls.isEmpty())
    return;
  if (gbAdvanced->isHidden()) {
    SetClientSize(width(), height() + gbAdvanced->height() + 8);
    const int rowTop = BottomRowTop();
    for (QPushButton* button : {btOK, btCancel, btAdvanced})
      button->move(button->x(), rowTop);
    ckMessage->move(ckMessage->x(), rowTop - ckMessage->height() - 8);
    gbAdvanced->show();
  }
  btAdvanced->setEnabled(false);
}

// Ticking a check box unticks and disables its sibling check boxes; unticking re-enables them.
void TWDialogForm::MutualExclusiveControlChange(QWidget* sender)
{
  const auto* box = qobject_cast<QCheckBox*>(sender);
  if (!box)
    return;
  const TWDialogAdvOptions& siblings = FOptionOfControl.value(sender)->Collection();
  for (int i = 0; i < siblings.Count(); ++i) {
    auto* sibling = qobject_cast<QCheckBox*>(siblings.GetItem(i)->Control());
    if (!sibling || sibling == box)
      continue;
    sibling->setEnabled(!box->isChecked());
    if (sibling->isChecked())
      sibling->setChecked(sibling->isEnabled());
  }
}

void TWDialogForm::ParentControlChange(QWidget* sender)
{
  EnableChildControls(FOptionOfControl.value(sender)->Options(), sender);
}

void TWDialogForm::MutualExclusiveAndParentControlChange(QWidget* sender)
{
  MutualExclusiveControlChange(sender);
  ParentControlChange(sender);
}

// A child control is enabled while its ticked (check box or radio button) or enabled (any
// other) parent control allows it; a disabled check box loses its tick, and the change runs
// down the tree.
void TWDialogForm::EnableChildControls(const TWDialogAdvOptions& children, QWidget* sender)
{
  const auto* parentButton = qobject_cast<QAbstractButton*>(sender);
  const bool allowed = parentButton ? parentButton->isChecked() : sender->isEnabled();
  for (int i = 0; i < children.Count(); ++i) {
    const TWDialogAdvOption& child = *children.GetItem(i);
    QWidget* control = child.Control();
    if (!control) {
      EnableChildControls(child.Options(), sender);
      continue;
    }
    control->setEnabled(allowed);
    if (auto* box = qobject_cast<QCheckBox*>(control); box && box->isChecked())
      box->setChecked(box->isEnabled());
    EnableChildControls(child.Options(), control);
    control->update();
  }
}

void TWDialogForm::WriteOptionResults() const
{
  for (const QWidget* control : FOptionControls)
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
      FOptionOfControl.value(control)->SetResult(button->isChecked());
}

/*
 * Lays out and shows a message panel over its parent. ShowMessage sizes the overlay, has
 * SetupControls set colours, texts and the button's procedure, then makes it visible.
 * LayoutControls measures the texts, fits the panel to them and centres it; the texts are kept so
 * that a resize can repeat this.
 */
#include "forms/OverlayDialogPanel.h"

#include "core/ColorRoutines.h"
#include "core/DeverirOptions.h"
#include "core/FormRoutines.h"
#include "theme/ColorButton.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>

namespace {

void SetBackground(QWidget* widget, const QColor& color)
{
  // A child widget does not paint its Window colour without this.
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, color);
  widget->setPalette(palette);
}

void SetTextColor(QWidget* widget, const QColor& color)
{
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  widget->setPalette(palette);
}

} // namespace

TOverlayDialogPanel::TOverlayDialogPanel(QWidget* owner) : TOverlayPanel(owner)
{
  const QColor face = QApplication::palette().color(QPalette::Button);
  SetColor(face);
  FPanel = NewNamedPanel(this, QStringLiteral("OverlayDialogInnerPanel"));
  SetBackground(FPanel, face);
  FImgError = new QLabel(FPanel);
  FImgError->resize(ScaleValue(this, 32), ScaleValue(this, 32));
  FTitle = new TLabel(FPanel);
  FTitle->setTextFormat(Qt::PlainText);
  FMsg = new TLabel(FPanel);
  FMsg->setTextFormat(Qt::PlainText);
  FButton = new TDeverirColorButton(FPanel);
  FButton->SetBackgroundColor(ThemeColor(TThemeColor::ActionButton));
  FButton->SetMouseDownColor(ThemeColor(TThemeColor::ActionButtonPressed));
  FButton->resize(ScaleValue(this, 75), ScaleValue(this, 25));
  connect(FButton, &TDeverirColorButton::Click, this, [this] {
    // Set again at each click and before the procedure runs, so the procedure can keep the panel
    // open with SetCanClose(false), and an earlier refusal does not last.
    FCanClose = true;
    if (FButtonActionProc)
      FButtonActionProc();
  });
  resize(ScaleValue(this, 330), height());
}

void TOverlayDialogPanel::PrepareShowOnParent()
{
  if (QWidget* parent = parentWidget())
    setGeometry(0, 0, parent->width(), parent->height());
  else
    move(0, 0);
  // A hidden widget gets its resize event only when shown; the panel is centred now.
  CentrePanel();
  raise();
}

void TOverlayDialogPanel::SetupControls(bool isError, const QString& title, const QString& msg,
                                        const QString& AButtonCaption, std::function<void()> AButtonOnClick)
{
  const bool dark = DeverirOptions.DeverirTheme == themeDark;
  if (dark) {
    SetColor(ThemeQColor(TThemeColor::Form, themeDark));
    SetBackground(FPanel, ThemeQColor(TThemeColor::ButtonFace, themeDark));
  }
  const QColor text = ThemeQColor(TThemeColor::Text);
  SetTextColor(FTitle, text);
  SetTextColor(FMsg, text);
  FButton->SetBackgroundColor(ThemeColor(isError ? TThemeColor::ErrorActionButton : TThemeColor::ActionButton));
  FButton->SetMouseDownColor(
    ThemeColor(isError ? TThemeColor::ErrorActionButtonPressed : TThemeColor::ActionButtonPressed));
  // Rendered once at the label's size, and reused by later messages.
  if (FImgError->pixmap().isNull())
    FImgError->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(FImgError->size()));
  // Must come before LayoutControls, which leaves space for the icon only when it is not hidden.
  FImgError->setVisible(isError);
  FButton->setVisible(!AButtonCaption.isEmpty());
  FButton->SetButtonCaption(AButtonCaption);
  LayoutControls(title, msg);
  FButtonActionProc = std::move(AButtonOnClick);
  Invalidate();
}

// The panel is 330 wide, narrower in a narrow window, and grows with the message's lines; it
// never grows past the window: a longer message is cut at the panel's bottom, so that the button
// stays in reach.
void TOverlayDialogPanel::LayoutControls(const QString& title, const QString& msg)
{
  // On a resize the arguments are these very members; assigning a QString to itself is harmless.
  FTitleText = title;
  FMsgText = msg;
  const auto S = [this](int v) { return ScaleValue(this, v); };
  // The fonts are set before anything is measured, since eliding, wrapping and line height depend
  // on them.
  for (QWidget* label : {static_cast<QWidget*>(FTitle), static_cast<QWidget*>(FMsg), static_cast<QWidget*>(FButton)}) {
    QFont font = label->font();
    font.setPointSize(10);
    font.setBold(label == FTitle);
    label->setFont(font);
  }
  // Unscaled, an overlay 1000 wide gives 330, one 250 wide gives 230, and one 100 wide gives the
  // minimum of 160.
  const int panelWidth = std::min(S(330), std::max(S(160), width() - S(20)));
  FPanel->resize(panelWidth, FPanel->height());
  FTitle->setVisible(!title.isEmpty());
  FImgError->move(S(15), FImgError->y());
  FTitle->move(FTitle->x(), S(20));
  // isHidden tells the label's own setting even while the overlay is not shown, when isVisible
  // would be false. With a 32-wide icon the text starts at 15 + 32 + 5 = 52, without it at 20.
  const int textLeft = !FImgError->isHidden() ? FImgError->x() + FImgError->width() + S(5) : S(20);
  const int textWidth = std::max(S(40), panelWidth - textLeft - S(20));
  FTitle->setText(FTitle->fontMetrics().elidedText(title, Qt::ElideRight, textWidth));
  FTitle->adjustSize();
  // Without a title the message starts at 20 + 10 = 30; under a title 16 high it starts at 41.
  const int msgTop = !FTitle->isHidden() ? FTitle->y() + FTitle->height() + S(5) : FTitle->y() + S(10);
  FImgError->move(FImgError->x(), msgTop - S(2));
  FTitle->move(textLeft, FTitle->y());
  FMsg->setWordWrap(true);
  FMsg->setText(msg);
  FMsg->resize(textWidth, FMsg->heightForWidth(textWidth));
  FMsg->move(textLeft, msgTop);

  const int lineHeight = FMsg->fontMetrics().height();
  const int lines = lineHeight > 0 ? FMsg->height() / lineHeight : 0;
  int panelHeight = S(140);
  // Three lines fit the base height; five lines of 16 give 140 + 2 * 16 = 172.
  if (lines > 3)
    panelHeight += (lines - 3) * lineHeight;
  // An overlay 400 high leaves room for 380; the room is at least 140, even in a lower window.
  const int room = std::max(S(140), height() - S(20));
  if (panelHeight > room) {
    panelHeight = room;
    // The message gets what the button and margins leave, at least one line: 380 - 41 - 25 - 30 =
    // 284.
    FMsg->resize(textWidth, std::max(lineHeight, panelHeight - msgTop - FButton->height() - S(30)));
  }
  FPanel->resize(FPanel->width(), panelHeight);
  // Placed from the bottom right corner, so only once the final height is known.
  FButton->move(FPanel->width() - S(20) - FButton->width(), panelHeight - S(20) - FButton->height());
  CentrePanel();
}

void TOverlayDialogPanel::CentrePanel()
{
  FPanel->move((width() - FPanel->width()) / 2, (height() - FPanel->height()) / 2);
}

void TOverlayDialogPanel::resizeEvent(QResizeEvent* event)
{
  TOverlayPanel::resizeEvent(event);
  if (FMsgText.isEmpty() && FTitleText.isEmpty())
    CentrePanel();
  else
    LayoutControls(FTitleText, FMsgText);
}

void TOverlayDialogPanel::ShowMessage(bool isError, const QString& title, const QString& msg,
                                      const QString& AButtonCaption, std::function<void()> AButtonOnClick)
{
  // Comes first because the layout reads the overlay's width and height.
  PrepareShowOnParent();
  SetupControls(isError, title, msg, AButtonCaption, [this, AButtonOnClick = std::move(AButtonOnClick)] {
    // Without a host procedure the button just closes the panel.
    if (AButtonOnClick)
      AButtonOnClick();
    if (CanClose())
      hide();
  });
  show();
  raise();
}

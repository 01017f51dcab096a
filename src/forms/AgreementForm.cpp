/*
 * Shows a block of terms in a dialog whose OK button works only while the agreement box is ticked.
 * The owner sets AgreementType first and then calls PrepareShow, which fills in the texts, places
 * the controls and clears the tick. Ticking runs ckAgreeClick, which enables the OK panel and
 * colours it. OK and Cancel are plain labels on panels, so an event filter turns mouse presses and
 * releases on them into accept or reject, and the Return and Escape keys end in the same two
 * handlers. The check box class at the top paints its own glyph and caption when wrapping is on.
 */
#include "forms/AgreementForm.h"

#include "core/DeverirOptions.h"
#include "core/Localization.h"
#include "theme/ThemePalette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace {

constexpr TLanguageID SimplifiedChineseLanguage = 3;
constexpr TColor AgreementAccent = 0xDAAD3A;
constexpr TColor AgreementAccentPressed = 0xCA9D2A;

} // namespace

// ---- Word-wrapping check box

TWordWrapCheckBox::TWordWrapCheckBox(QWidget* parent) : TCheckBox(parent) {}

// The dark theme uses a fixed 16 scaled pixels. Otherwise the style is asked, and the same 16
// stands in when it reports no usable width.
int TWordWrapCheckBox::GlyphWidth() const
{
  if (IsDarkTheme())
    return ScaleValue(this, 16);
  QStyleOptionButton option;
  option.initFrom(this);
  const int width = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
  return width > 0 ? width : ScaleValue(this, 16);
}

QRect TWordWrapCheckBox::TextArea() const
{
  // With a glyph of 16 at scale 1 the caption starts at 20, so a box 100 wide leaves 80 for text.
  // The lower bound of 0 keeps the rectangle valid when the box is narrower than its glyph.
  const int left = GlyphWidth() + ScaleValue(this, 4);
  return QRect(left, 0, std::max(0, width() - left), height());
}

int TWordWrapCheckBox::TextHeight() const
{
  // The area is far taller than a caption needs, so only its width decides where lines break and
  // the measured height is not cut off.
  const QRect area(0, 0, TextArea().width(), 100000);
  const int flags = Qt::AlignLeft | Qt::AlignTop | (WordWrap ? Qt::TextWordWrap : 0);
  return fontMetrics().boundingRect(area, flags, text()).height();
}

// The current width decides the wrapping, so set it before calling this.
void TWordWrapCheckBox::UpdateHeight() { resize(width(), TextHeight() + ScaleValue(this, 8)); }

bool TWordWrapCheckBox::hitButton(const QPoint& pos) const
{
  // A wrapped caption covers several lines, so the whole widget takes the click instead of the
  // area the base class works out.
  return WordWrap ? rect().contains(pos) : TCheckBox::hitButton(pos);
}

void TWordWrapCheckBox::paintEvent(QPaintEvent* event)
{
  if (!WordWrap) {
    TCheckBox::paintEvent(event);
    return;
  }
  QPainter painter(this);
  QStyleOptionButton option;
  // initFrom copies the general widget state such as enabled and focused, but not the tick, which
  // is why On or Off is added by hand.
  option.initFrom(this);
  option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
  const int glyph = GlyphWidth();
  // The dark theme's glyph stands a pixel further left and up than the light one's.
  const bool dark = IsDarkTheme();
  option.rect = QRect(dark ? -1 : 0, ScaleValue(this, dark ? 1 : 2), glyph, glyph);
  style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  const QRect area = TextArea();
  painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text());
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // Measured with the same flags as the drawing above, so the focus frame hugs the wrapped text
    // and not the whole text area.
    focus.rect = painter.boundingRect(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

// ---- Dialog

TAgreementForm::TAgreementForm(QWidget* owner) : TBaseForm(owner)
{
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(GetScaledValue(720), GetScaledValue(540));
  SetFitsScreenOnShow(true);
  auto s = [this](int value) { return GetScaledValue(value); };

  plMain = new TPanel(this);
  plMain->setGeometry(rect());
  laTitle = new TLabel(plMain);
  laTitle->move(0, s(16));
  plTermsContainer = new TPanel(plMain);
  plTermsContainer->setGeometry(s(24), s(40), s(672), s(370));
  reTerms = new QTextEdit(plTermsContainer);
  reTerms->setFrameShape(QFrame::NoFrame);
  reTerms->setReadOnly(true);
  reTerms->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The inset of one pixel lets the container's colour show as a thin border around the terms.
  reTerms->setGeometry(plTermsContainer->rect().adjusted(1, 1, -1, -1));
  plOKContainer = new TPanel(plMain);
  // The later layout only moves the OK and Cancel panels, so the size given here is the one they
  // keep.
  plOKContainer->setGeometry(s(480), s(500), s(100), s(25));
  plOKContainer->setFocusPolicy(Qt::TabFocus);
  laOK = new TLabel(rsOK, plOKContainer);
  laOK->setAlignment(Qt::AlignCenter);
  laOK->setGeometry(plOKContainer->rect());
  plCancelContainer = new TPanel(plMain);
  plCancelContainer->setGeometry(s(596), s(500), s(100), s(25));
  plCancelContainer->setFocusPolicy(Qt::TabFocus);
  laCancel = new TLabel(rsCancel, plCancelContainer);
  laCancel->setAlignment(Qt::AlignCenter);
  // Cancel's face is the label itself, filled with its own colour, while the panel behind shows as
  // a one-pixel frame. OK differs: its face is the panel, and the label covers all of it.
  laCancel->setAutoFillBackground(true);
  laCancel->setGeometry(plCancelContainer->rect().adjusted(1, 1, -1, -1));
  ckAgree = new TWordWrapCheckBox(plMain);
  // The box is created last and would otherwise come after the OK and Cancel panels in the tab
  // order.
  setTabOrder(plTermsContainer, ckAgree);
  connect(ckAgree, &QAbstractButton::clicked, this, &TAgreementForm::ckAgreeClick);
  laOK->installEventFilter(this);
  laCancel->installEventFilter(this);

  // The terms read two points larger than the user-interface font.
  QFont terms = reTerms->font();
  terms.setPointSize(std::max(1, terms.pointSize()) + 2);
  reTerms->setFont(terms);
  for (auto [label, points] : {std::pair{laTitle, 14}, std::pair{laOK, 9}, std::pair{laCancel, 9}}) {
    QFont font = label->font();
    font.setPointSize(points);
    label->setFont(font);
  }
}

// Set AgreementType before calling this; for another type no terms are laid out, and only the tick
// is reset.
void TAgreementForm::PrepareShow()
{
  if (AgreementType == atAIAssistant)
    LayoutAIAssistantTerms();
  ckAgree->setChecked(false);
  // setChecked does not emit clicked, so the OK panel has to be brought into line by hand.
  ckAgreeClick();
}

void TAgreementForm::LayoutAIAssistantTerms()
{
  const QString title = Translate(QStringLiteral("Deverir AI Assistant Disclaimer"));
  setWindowTitle(title);
  laTitle->setText(title);
  // The layout centres the title by its width and hangs the terms below its bottom edge, so the
  // label must have its final size first.
  laTitle->adjustSize();

  // Only these two texts exist: each language other than Simplified Chinese gets the English one,
  // without passing through Translate.
  const QString terms =
    DeverirOptions.UILanguage == SimplifiedChineseLanguage
      ? QStringLiteral("Deverir 会将你的查询提交给 AI 提供商处理，并只将回复发回安装在你本地设备上的 Deverir "
                       "应用程序。我们致力于确保你的隐私和数据安全，因此 Deverir "
                       "不会保留或存储任何客户信息。若你使用我们的功能，将表示你承认并同意这种数据处理做法。")
      : QStringLiteral("Deverir submits your inquiries to the AI providers for processing, with responses sent "
                       "exclusively back to the Deverir application installed on your local device. We are "
                       "committed to ensuring your privacy and data security, so Deverir does not retain or store "
                       "any customer information. By using our feature, you acknowledge and consent to this data "
                       "handling practice.");
  reTerms->setPlainText(terms);
  // Exact line spacing of 300 twips (20 points).
  QTextCursor cursor(reTerms->document());
  // The spacing belongs to the text blocks, so it is merged over the whole document after
  // setPlainText has replaced them.
  cursor.select(QTextCursor::Document);
  QTextBlockFormat spacing;
  // FixedHeight takes pixels: 20 points at 96 dpi give 20 * 96 / 72, about 26.7.
  spacing.setLineHeight(20.0 * reTerms->logicalDpiY() / 72.0, QTextBlockFormat::FixedHeight);
  cursor.mergeBlockFormat(spacing);

  ckAgree->setText(
    Translate(QStringLiteral("I have read and agree to the disclaimer regarding data handling practices.")));
  // Without this flag the box falls back to the base class for painting and hit testing.
  ckAgree->WordWrap = true;
  LayoutAIAssistantControls();
}

// The title centred at the top, OK and Cancel at the bottom right, the agreement box above them
// and the terms taking the height between.
void TAgreementForm::LayoutAIAssistantControls()
{
  // The steps depend on each other: Cancel is placed from the bottom right corner, OK from Cancel,
  // the box from OK, and the terms get their final height last. At 720 by 540 and scale 1, Cancel
  // lands at 596, 499, OK at 480, 499, the box at y 427, and the terms end at 411.
  auto s = [this](int value) { return GetScaledValue(value); };
  laTitle->move((plMain->width() - laTitle->width()) / 2, s(16));
  // QRect::bottom() is the last row inside the title, so 1 is added to reach the row below it.
  plTermsContainer->move(s(24), laTitle->geometry().bottom() + 1 + s(16));
  plTermsContainer->resize(plMain->width() - 2 * plTermsContainer->x(), plTermsContainer->height());
  plCancelContainer->move(plMain->width() - plCancelContainer->width() - s(24),
                          plMain->height() - plCancelContainer->height() - s(16));
  plOKContainer->move(plCancelContainer->x() - plOKContainer->width() - s(16), plCancelContainer->y());
  ckAgree->setGeometry(plTermsContainer->x(), plOKContainer->y() - s(40) - s(32), plTermsContainer->width(), s(40));
  plTermsContainer->resize(plTermsContainer->width(), ckAgree->y() - s(16) - plTermsContainer->y());
  reTerms->setGeometry(plTermsContainer->rect().adjusted(1, 1, -1, -1));
}

void TAgreementForm::resizeEvent(QResizeEvent* event)
{
  TBaseForm::resizeEvent(event);
  // The panel is in no Qt layout and must be resized by hand, before the controls that are placed
  // from its size. Qt holds back the resize events of a hidden widget until it is shown, so the
  // constructor's setFixedSize does not arrive here before the children exist.
  plMain->setGeometry(rect());
  if (AgreementType == atAIAssistant)
    LayoutAIAssistantControls();
}

void TAgreementForm::ckAgreeClick()
{
  const bool agreed = ckAgree->isChecked();
  plOKContainer->setEnabled(agreed);
  SetPanelColor(plOKContainer, agreed ? AgreementAccent : ThemeColor(TThemeColor::AgreementButtonWaiting));
}

void TAgreementForm::laOKClick()
{
  // The Return key comes here whatever the state of the panel, so this test is what holds back
  // acceptance while the box is unticked.
  if (plOKContainer->isEnabled())
    accept();
}

void TAgreementForm::laCancelClick() { reject(); }

void TAgreementForm::ShowButtonPressed(TLabel* label, bool pressed)
{
  // The colour goes to whichever widget forms the face: the panel for OK, the label for Cancel.
  if (label == laOK)
    SetPanelColor(plOKContainer, pressed ? AgreementAccentPressed : AgreementAccent);
  else
    SetPanelColor(laCancel,
                  pressed ? ThemeColor(TThemeColor::AgreementCancelPressed) : ThemeColor(TThemeColor::Window));
}

bool TAgreementForm::eventFilter(QObject* watched, QEvent* event)
{
  auto* label = qobject_cast<TLabel*>(watched);
  // The event type is tested before the cast, because only mouse events may be read as
  // QMouseEvent.
  if ((label == laOK || label == laCancel) &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    const bool press = event->type() == QEvent::MouseButtonPress;
    ShowButtonPressed(label, press);
    // The action waits for the release and needs the pointer still over the label, so dragging off
    // before letting go cancels the click. The normal colour has been restored by then in either
    // case.
    if (!press && label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
      if (label == laOK)
        laOKClick();
      else
        laCancelClick();
    }
    return true;
  }
  return TBaseForm::eventFilter(watched, event);
}

void TAgreementForm::keyPressEvent(QKeyEvent* event)
{
  // These keys are consumed even when nothing follows, as with Return while the box is unticked.
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    laOKClick();
    return;
  case Qt::Key_Escape:
    laCancelClick();
    return;
  default:
    TBaseForm::keyPressEvent(event);
  }
}

void TAgreementForm::ApplyTheme()
{
  TBaseForm::ApplyTheme();
  SetPanelColor(plMain, ThemeColor(TThemeColor::AgreementPanel));
  SetPanelColor(plTermsContainer, ThemeColor(TThemeColor::AgreementTermsBorder));
  SetTextColor(laTitle, AgreementAccent);
  // This grey is seen only as the frame around the Cancel label.
  SetPanelColor(plCancelContainer, 0x7D7D7D);
  SetPanelColor(laCancel, ThemeColor(TThemeColor::Window));
  SetTextColor(laCancel, ThemeColor(TThemeColor::Text));
  SetTextColor(laOK, clWindow);
  // The OK face follows the agreement box, also when the theme is applied after PrepareShow.
  ckAgreeClick();
}

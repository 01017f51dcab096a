/*
 * Builds and runs a sheet that lists a form's shortcuts on a card above a veil over the window.
 * The constructor asks the form for the title, sections and items, lays out the labels by hand in
 * two columns and keeps the full height in FContentHeight. ShowOver moves the sheet to a window,
 * and FitToParent sizes it there, cutting the card to the form's height and leaving the rest to
 * the scroll area. Build has to run first, since FitToParent reads the card and the scroll area's
 * top from it. Keys, clicks and the close button hide the sheet through the form's
 * HideShortCutOverlay.
 */
#include "forms/ShortCutOverlay.h"

#include "core/ColorRoutines.h"
#include "core/DeverirOptions.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "forms/BaseForm.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace {

bool Dark() { return DeverirOptions.DeverirTheme == themeDark; }

// Returns the label at its final size: no layout manages the sheet, so Build reads width and
// height right after the call. The color argument counts only with ownColor; otherwise the
// palette's text colour stays.
TLabel* SheetLabel(QWidget* parent, const QString& text, int pointSize, bool bold, TColor color, bool ownColor)
{
  auto* label = new TLabel(parent);
  // Keeps a text containing < or & from being read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  QFont font = label->font();
  font.setPointSize(pointSize);
  font.setBold(bold);
  label->setFont(font);
  if (ownColor) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ColorRefToQColor(color));
    label->setPalette(palette);
  }
  label->adjustSize();
  return label;
}

// A plain child widget paints its Window colour only with auto fill on, so both are set.
void Fill(QWidget* widget, TColor color)
{
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, ColorRefToQColor(color));
  widget->setPalette(palette);
}

} // namespace

TShortCutOverlay::TShortCutOverlay(TBaseForm* form) : TOverlayPanel(form->window()), FForm(form)
{
  setObjectName(QStringLiteral("ShortCutOverlay"));
  setVisible(false);
  setFocusPolicy(Qt::StrongFocus);
  SetColor(ThemeQColor(TThemeColor::ShortCutVeil));
  SetAlpha(Dark() ? 204 : 51);
  Build();
}

void TShortCutOverlay::Build()
{
  const auto S = [this](int v) { return FForm->GetScaledValue(v); };
  // The width of a scroll bar is kept free beside the content, so that a bar that appears does not
  // cover the keys.
  const int M = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const TColor header = ThemeColor(TThemeColor::ShortCutCard);

  FCard = NewNamedPanel(this, QStringLiteral("ShortCutContentPanel"));
  Fill(FCard, header);
  auto* head = new QWidget(FCard);
  Fill(head, header);
  TLabel* title =
    SheetLabel(head, FForm->GetShortCutSheetTitle(), 11, true, ThemeColor(TThemeColor::ShortCutTitleText), true);
  title->setObjectName(QStringLiteral("ShortCutTitle"));
  const int titleLeft = S(30) + M;
  title->move(titleLeft, S(22));
  auto* close = new QToolButton(head);
  close->setObjectName(QStringLiteral("ShortCutClose"));
  close->setAutoRaise(true);
  close->setToolTip(Translate(QStringLiteral("Close")));
  close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  close->setFixedSize(S(16), S(16));
  connect(close, &QToolButton::clicked, FForm, &TBaseForm::HideShortCutOverlay);
  const int headerHeight = S(22) + std::max(title->height(), S(16)) + S(22);

  FScrollBox = new QScrollArea(FCard);
  FScrollBox->setFrameShape(QFrame::NoFrame);
  // Has no parent until setWidget below hands it to the scroll area, which then owns it.
  auto* content = new QWidget;
  Fill(content, header);

  const int n = FForm->GetShortCutSectionCount();
  // Sections run row by row as k = 2 * r + c: five sections give rows = 2, with 0, 2 and 4 on the
  // left and 1 and 3 on the right. With no sections the column loop does not run.
  const int rows = (n - 1) / 2;
  // The widest action and key carry over from the left column to the right one, so the right keys
  // are indented at least as far as the left ones.
  int columnLeft = titleLeft, previousRight = 0, tallest = 0, widestAction = 0, widestKey = 0;
  QList<QWidget*> sectionPanels;
  for (int c = 0; c < 2 && c < n; ++c) {
    if (c > 0)
      columnLeft = S(60) + previousRight;
    int columnTop = 0, columnWidth = 0;
    QList<TLabel*> keyLabels;
    QList<QWidget*> separators, columnPanels;
    for (int r = 0; r <= rows && 2 * r + c < n; ++r) {
      const int k = 2 * r + c;
      auto* panel = new QWidget(content);
      int y = 0;
      TLabel* sectionTitle = SheetLabel(panel, FForm->GetShortCutSectionTitle(k), 9, true,
                                        ThemeColor(TThemeColor::ShortCutSectionTitleText), true);
      sectionTitle->move(0, y);
      columnWidth = std::max(columnWidth, sectionTitle->width());
      y += sectionTitle->height();
      const int items = FForm->GetShortCutItemCount(k);
      for (int i = 0; i < items; ++i) {
        y += S(8);
        TLabel* action = SheetLabel(panel, FForm->GetShortCutItemKey(k, i), 9, false, 0, false);
        TLabel* key = SheetLabel(panel, FForm->GetShortCutItemValue(k, i), 9, false, 0, false);
        action->move(0, y);
        key->move(0, y);
        keyLabels.append(key);
        widestAction = std::max(widestAction, action->width());
        widestKey = std::max(widestKey, key->width());
        const int rowHeight = std::max(action->height(), key->height());
        if (i < items - 1) {
          auto* line = new QWidget(panel);
          Fill(line, ThemeColor(TThemeColor::ShortCutLine));
          // Lies in the middle of the S(8) gap between two items, one pixel wide until the
          // column's width is known. The last item gets no line.
          line->setGeometry(0, y + rowHeight + S(4), 1, 1);
          separators.append(line);
        }
        y += rowHeight;
      }
      panel->setGeometry(columnLeft, columnTop, columnWidth, y + S(30));
      columnTop = panel->y() + panel->height();
      columnPanels.append(panel);
    }
    // Keys can be aligned only now, after every action text of the column has been measured.
    const int keyLeft = S(36) + widestAction;
    for (TLabel* key : keyLabels)
      key->move(keyLeft, key->y());
    columnWidth = std::max(columnWidth, keyLeft + widestKey + S(8));
    sectionPanels.append(columnPanels);
    for (QWidget* panel : sectionPanels)
      panel->resize(columnWidth, panel->height());
    for (QWidget* line : separators)
      line->resize(columnWidth, 1);
    previousRight = columnLeft + columnWidth;
    tallest = std::max(tallest, columnTop);
  }
  if (n == 0)
    previousRight = 0;
  content->resize(std::max(previousRight + M + S(30), 1), std::max(tallest, 1));
  FScrollBox->setWidget(content);

  FContentHeight = tallest + headerHeight;
  const int cardWidth = std::max(S(60) + title->width() + 2 * titleLeft, previousRight + M + S(30));
  FCard->resize(cardWidth, FContentHeight);
  head->setGeometry(0, 0, cardWidth, headerHeight);
  // Centres the button on the title; the max keeps it from rising above the title's top when the
  // title is the shorter one.
  close->move(cardWidth - S(30) - M - S(16), std::max(title->y(), title->y() + (title->height() - S(16)) / 2));
  FScrollBox->setGeometry(0, headerHeight, cardWidth, FContentHeight - headerHeight);
}

void TShortCutOverlay::ShowOver(QWidget* topForm)
{
  if (parentWidget() != topForm)
    setParent(topForm);
  // Runs after the parent change, because the size comes from the new parent. Showing comes later
  // still, since setParent hides a widget.
  FitToParent();
  setVisible(true);
  raise();
  setFocus();
}

void TShortCutOverlay::FitToParent()
{
  QWidget* parent = parentWidget();
  if (!parent)
    return;
  setGeometry(0, 0, parent->width(), parent->height());
  const int margin = FForm->GetScaledValue(24);
  // At scale 1, a content of 700 in a form 600 high gives min(700, 600 - 48) = 552, and the scroll
  // area takes what the header leaves of it. A very low form gives 0, not a negative height.
  const int height = std::max(0, std::min(FContentHeight, FForm->height() - 2 * margin));
  const int headerHeight = FScrollBox->y();
  FCard->resize(FCard->width(), height);
  FScrollBox->resize(FCard->width(), std::max(0, height - headerHeight));
  FCard->move((width() - FCard->width()) / 2, (this->height() - height) / 2);
  Invalidate();
}

void TShortCutOverlay::keyPressEvent(QKeyEvent* event)
{
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Escape:
    FForm->HideShortCutOverlay();
    event->accept();
    return;
  case Qt::Key_Tab:
  case Qt::Key_Backtab:
    event->accept();
    return;
  default:
    TOverlayPanel::keyPressEvent(event);
  }
}

void TShortCutOverlay::mousePressEvent(QMouseEvent* event)
{
  // A press on the card keeps the sheet open. It is accepted either way, so it does not travel on
  // to the window below.
  if (!FCard->geometry().contains(event->position().toPoint()))
    FForm->HideShortCutOverlay();
  event->accept();
}

// Answering true tells Qt that Tab has been dealt with, so the focus does not move to the controls
// under the veil.
bool TShortCutOverlay::focusNextPrevChild(bool) { return true; }

/*
 * Builds a one-line find bar and passes its typing, keys and button clicks to the current
 * TSearchBarMiniHandler. The frame and handler point at each other: a handler enters itself on
 * construction, UpdateSearchBarHandler swaps it, and its destructor removes it. Without a handler
 * the input does nothing. Layout runs on resize, on showing and on handler creation, and also
 * loads the button images once the frame sits in a form.
 */
#include "widgets/SearchBarMini.h"

#include "core/DeverirTheme.h"
#include "core/FormRoutines.h"
#include "core/KestrUtils.h"
#include "core/Localization.h"
#include "forms/ImageLoadFunctions.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

TSearchBarMiniFrame::TSearchBarMiniFrame(QWidget* parent) : QFrame(parent)
{
  PanelSeparator = new TPanel(this);
  PanelSeparator->setFixedHeight(1);
  PanelFindMini = new TPanel(this);
  PanelFindMiniClient = new TPanel(PanelFindMini);
  // No layout manages the edit: UpdateLayout places it by hand inside its panel.
  edFindMini = new TEdit(PanelFindMiniClient);
  edFindMini->setFrame(false);
  edFindMini->setPlaceholderText(Translate(QStringLiteral("Find")));
  PanelFindMiniRight = new TPanel(PanelFindMini);
  btFindPrevious = new TSpeedButton(PanelFindMiniRight);
  btFindNext = new TSpeedButton(PanelFindMiniRight);
  btClose = new TSpeedButton(PanelFindMiniRight);
  btFindPrevious->setToolTip(Translate(QStringLiteral("Previous")));
  btFindNext->setToolTip(Translate(QStringLiteral("Next")));
  btClose->setToolTip(Translate(QStringLiteral("Close")));

  auto* frame = NewColumnLayout(this);
  frame->addWidget(PanelSeparator);
  frame->addWidget(PanelFindMini);
  auto* row = new QHBoxLayout(PanelFindMini);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(PanelFindMiniClient, 1);
  row->addWidget(PanelFindMiniRight);
  auto* buttons = new QHBoxLayout(PanelFindMiniRight);
  buttons->setContentsMargins(0, 0, 0, 0);
  for (TSpeedButton* button : {btFindPrevious, btFindNext, btClose}) {
    button->setAutoRaise(true);
    buttons->addWidget(button);
  }
  setTabOrder(edFindMini, btFindPrevious);

  connect(edFindMini, &QLineEdit::textChanged, this, &TSearchBarMiniFrame::edFindMiniChange);
  connect(btFindPrevious, &QToolButton::clicked, this, [this] {
    if (FSearchBarMini)
      FSearchBarMini->SearchPrevious();
  });
  connect(btFindNext, &QToolButton::clicked, this, [this] {
    if (FSearchBarMini)
      FSearchBarMini->SearchNext();
  });
  connect(btClose, &QToolButton::clicked, this, [this] {
    if (FSearchBarMini)
      FSearchBarMini->CloseFind(false);
  });
  edFindMini->installEventFilter(this);
  ApplyTheme(IsDarkTheme());
  connect(&TThemeNotifier::Instance(), &TThemeNotifier::ThemeChanged, this,
          [this](TDeverirTheme theme) { ApplyTheme(theme == themeDark); });
}

// Runs while the buttons, which are children of this widget's panels, still exist; Qt deletes them
// after this body.
TSearchBarMiniFrame::~TSearchBarMiniFrame()
{
  for (TSpeedButton* button : {btFindPrevious, btFindNext, btClose})
    UnbindImageFromControl(this, button);
}

bool TSearchBarMiniFrame::Focused() const { return edFindMini->hasFocus(); }

void TSearchBarMiniFrame::ApplyTheme(bool dark)
{
  const TDeverirTheme theme = dark ? themeDark : themeWindows;
  for (QWidget* panel : {static_cast<QWidget*>(this), static_cast<QWidget*>(PanelFindMini),
                         static_cast<QWidget*>(PanelFindMiniClient), static_cast<QWidget*>(PanelFindMiniRight)})
    SetPanelColor(panel, ThemeColor(TThemeColor::Window, theme));
  SetPanelColor(PanelSeparator, ThemeColor(TThemeColor::SearchBarSeparator, theme));
}

// The handler is stored before it is told that it is active, so the frame already points to it
// during that call. Null detaches the bar.
void TSearchBarMiniFrame::UpdateSearchBarHandler(TSearchBarMiniHandler* value)
{
  if (value == FSearchBarMini)
    return;
  FSearchBarMini = value;
  if (value)
    value->BecomeActiveSearchBarHandler();
}

void TSearchBarMiniFrame::EnableDisableControls(bool enable) { edFindMini->setEnabled(enable); }

void TSearchBarMiniFrame::changeEvent(QEvent* event)
{
  QFrame::changeEvent(event);
  if (event->type() == QEvent::EnabledChange)
    EnableDisableControls(isEnabled());
  // A new parent may belong to another form, so the images are loaded again at the next layout.
  if (event->type() == QEvent::ParentChange)
    FImagesLoaded = false;
}

// Does nothing until the frame sits in a base form, leaving FImagesLoaded false so that a later
// UpdateLayout tries again.
void TSearchBarMiniFrame::LoadButtonImages()
{
  if (FImagesLoaded || !TImageLoadFunctions::GetParentBaseForm(this))
    return;
  LoadImageFromResourceName(this, btFindPrevious, ThemedResourceName(QStringLiteral("BB2_FIND_PREVIOUS")), false, true);
  LoadImageFromResourceName(this, btFindNext, ThemedResourceName(QStringLiteral("BB2_FIND_NEXT")), false, true);
  LoadImageFromResourceName(this, btClose, ThemedResourceName(QStringLiteral("BB2_FIND_CANCEL")), false, true);
  FImagesLoaded = true;
}

// Keeps the edit's left position and leaves a scaled margin at the right. If the margin is 8 and x
// is 6, a client width of 200 gives 186, and one of 10 gives -4, raised to 0.
void TSearchBarMiniFrame::UpdateLayout()
{
  edFindMini->setGeometry(edFindMini->x(), 0,
                          std::max(0, PanelFindMiniClient->width() - ScaleValue(this, 8) - edFindMini->x()),
                          PanelFindMiniClient->height());
  LoadButtonImages();
}

void TSearchBarMiniFrame::resizeEvent(QResizeEvent* event)
{
  QFrame::resizeEvent(event);
  UpdateLayout();
}

void TSearchBarMiniFrame::edFindMiniChange()
{
  // The change that Enter itself may cause is not a new search.
  if (!isEnabled() || FEnterDown || !FSearchBarMini)
    return;
  // Typing must not lose the focus to the searched control, so the flag is cleared before the
  // search starts.
  FSearchBarMini->SetFocusToMainControl = false;
  FSearchBarMini->SearchNext();
}

// FEnterDown follows the press and release of Enter, and is set before the search so that
// edFindMiniChange sees it. The base filter does not consume the event, so the edit still gets the
// key.
bool TSearchBarMiniFrame::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == edFindMini && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter)
      FEnterDown = event->type() == QEvent::KeyPress;
    if (event->type() == QEvent::KeyPress && FSearchBarMini) {
      if (enter && (key->modifiers() & Qt::ShiftModifier))
        FSearchBarMini->SearchPrevious();
      else if (enter)
        FSearchBarMini->SearchNext();
      else if (key->key() == Qt::Key_Escape)
        FSearchBarMini->CloseFind(false);
    }
  }
  return QFrame::eventFilter(watched, event);
}

// ---- Handler

TSearchBarMiniHandler::TSearchBarMiniHandler(TSearchBarMiniFrame* SearchBarMiniFrame)
    : FSearchBarMiniFrame(SearchBarMiniFrame)
{
  // Takes the frame over directly, without BecomeActiveSearchBarHandler, as a derived part is not
  // yet constructed. The frame must outlive the handler, whose destructor uses it.
  FSearchBarMiniFrame->FSearchBarMini = this;
  FSearchBarMiniFrame->UpdateLayout();
}

TSearchBarMiniHandler::~TSearchBarMiniHandler()
{
  // Another handler may have taken the frame since, and its entry has to stay.
  if (FSearchBarMiniFrame->FSearchBarMini == this)
    FSearchBarMiniFrame->FSearchBarMini = nullptr;
}

void TSearchBarMiniHandler::ShowFind()
{
  if (FSearchBarMiniFrame->isHidden()) {
    FSearchBarMiniFrame->UpdateLayout();
    FSearchBarMiniFrame->show();
  }
  if (FSearchBarMiniFrame->SearchBox()->isEnabled())
    FSearchBarMiniFrame->SearchBox()->setFocus();
  // Selecting the old text lets typing replace it at once.
  FSearchBarMiniFrame->SearchBox()->selectAll();
  UpdateResultState(true);
}

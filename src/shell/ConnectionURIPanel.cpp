/*
 * Two panels that cover their parent with a tint and show an editing card in the middle: one for a
 * connection's URI in two forms, one for longer text in the editor component. Neither acts on the
 * result; they emit ApplyClicked, OKClicked or CancelClicked, and the receiver reads ShownText or
 * Text. The helpers at the top give both the same tint, card size and way of appearing. In the URI
 * panel the visible memo is the state that the copied text, the copy caption and the Apply button
 * depend on. Both panels start hidden and come up through their Show methods.
 */
#include "shell/ConnectionURIPanel.h"

#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "editor/EEMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int URIPanelCardWidth = 740;
constexpr int URIPanelCardHeight = 460;

void SetURIPanelTitleFont(QWidget* widget)
{
  QFont font = widget->font();
  font.setPointSize(11);
  widget->setFont(font);
}

QPlainTextEdit* NewURIMemo(const QString& name, const QString& hint)
{
  auto* memo = new QPlainTextEdit;
  memo->setObjectName(name);
  memo->setPlaceholderText(hint);
  // Tab moves on to the next control instead of putting a tab character into the URI.
  memo->setTabChangesFocus(true);
  SetURIPanelTitleFont(memo);
  return memo;
}

// The tint over the dialog and the card in its middle, which both panels share.
QWidget* NewOverlayCard(TOverlayPanel* panel, const QString& name)
{
  panel->setObjectName(name);
  panel->SetAlpha(128);
  panel->SetColor(QApplication::palette().color(QPalette::Shadow));
  auto* card = NewNamedPanel(panel, u"plMain"_s);
  card->setAutoFillBackground(true);
  card->setBackgroundRole(QPalette::Base);
  return card;
}

// The card is 740 by 460 and shrinks to a smaller panel: in a panel of 1000 by 700 it stands at
// 130, 120, while one of 600 by 400 is filled completely.
void CenterOverlayCard(const QWidget* panel, QWidget* card)
{
  const int cardWidth = qMin(URIPanelCardWidth, panel->width()), cardHeight = qMin(URIPanelCardHeight, panel->height());
  card->setGeometry((panel->width() - cardWidth) / 2, (panel->height() - cardHeight) / 2, cardWidth, cardHeight);
}

// The panel over the whole of its parent, on top, with what lies beneath captured anew.
void ShowOverlay(TOverlayPanel* panel, QWidget* card)
{
  if (QWidget* parent = panel->parentWidget())
    panel->setGeometry(parent->rect());
  // Comes after setGeometry, because the card is placed by the panel's size. It is called here as
  // well as from resizeEvent, since a panel whose size did not change gets no resize.
  CenterOverlayCard(panel, card);
  panel->show();
  panel->raise();
  panel->Invalidate();
}

} // namespace

TConnectionURIPanel::TConnectionURIPanel(QWidget* owner) : TOverlayPanel(owner)
{
  plMain = NewOverlayCard(this, u"URIPanel"_s);

  // The controls are made without a parent; the layouts on plMain take them over, and from then on
  // they are deleted with the card.
  laTitle = new QLabel(Translate(u"URI"_s));
  SetURIPanelTitleFont(laTitle);
  laURITitle = new QLabel(Translate(u"Deverir URI"_s) + u":"_s);
  SetURIPanelTitleFont(laURITitle);
  rbDeverirURI = new QRadioButton(Translate(u"Deverir URI"_s));
  rbDeverirURI->setObjectName(u"rbDeverirURI"_s);
  rbDeverirURI->setChecked(true);
  rbDatabaseURI = new QRadioButton;
  rbDatabaseURI->setObjectName(u"rbDatabaseURI"_s);
  meDeverirURI = NewURIMemo(u"meDeverirURI"_s, u"deverir://..."_s);
  meDatabaseURI = NewURIMemo(u"meDatabaseURI"_s, {});
  laRefusal = new QLabel;
  laRefusal->setObjectName(u"laRefusal"_s);
  laRefusal->setWordWrap(true);
  laRefusal->setForegroundRole(QPalette::BrightText);
  btCopyToClipboard = new QPushButton;
  btCopyToClipboard->setObjectName(u"btCopyToClipboard"_s);
  btApply = new QPushButton(Translate(u"Apply"_s));
  btApply->setObjectName(u"btApply"_s);
  btApply->setDefault(true);
  btCancel = new QPushButton(Translate(u"Cancel"_s));
  btCancel->setObjectName(u"btCancel"_s);
  // Keys go to the focused memo first, so a filter on both memos is what lets the panel take Enter
  // and Escape before the editor does.
  meDeverirURI->installEventFilter(this);
  meDatabaseURI->installEventFilter(this);
  tiCopy = new QTimer(this);
  tiCopy->setSingleShot(true);
  tiCopy->setInterval(CopiedCaptionMs);

  auto* layout = new QVBoxLayout(plMain);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->addWidget(laTitle, 0, Qt::AlignHCenter);
  layout->addSpacing(16);
  auto* caption = new QHBoxLayout;
  caption->addWidget(laURITitle);
  caption->addWidget(rbDeverirURI);
  caption->addWidget(rbDatabaseURI);
  caption->addStretch();
  layout->addLayout(caption);
  layout->addWidget(meDeverirURI, 1);
  layout->addWidget(meDatabaseURI, 1);
  layout->addWidget(laRefusal);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btCopyToClipboard);
  buttons->addStretch();
  buttons->addWidget(btApply);
  buttons->addWidget(btCancel);
  layout->addLayout(buttons);

  // The signal is clicked, not toggled, so setChecked in code does not set it off; ShowURIs
  // therefore calls ShowForm itself.
  connect(rbDeverirURI, &QRadioButton::clicked, this, [this] { ShowForm(true); });
  connect(rbDatabaseURI, &QRadioButton::clicked, this, [this] { ShowForm(false); });
  connect(meDeverirURI, &QPlainTextEdit::textChanged, this, &TConnectionURIPanel::UpdateApply);
  connect(meDatabaseURI, &QPlainTextEdit::textChanged, this, &TConnectionURIPanel::UpdateApply);
  connect(btCopyToClipboard, &QPushButton::clicked, this, &TConnectionURIPanel::CopyShownText);
  connect(tiCopy, &QTimer::timeout, this, &TConnectionURIPanel::RestoreCopyCaption);
  connect(btApply, &QPushButton::clicked, this, &TConnectionURIPanel::ApplyClicked);
  connect(btCancel, &QPushButton::clicked, this, &TConnectionURIPanel::CancelClicked);
  // A child widget that is not hidden explicitly would appear together with its parent.
  hide();
}

void TConnectionURIPanel::ShowURIs(const QString& deverirUri, const QString& databaseUri, bool withDatabaseUri,
                                   const QString& databaseCaption)
{
  // Either the plain caption or the two radio buttons name the form, depending on whether there is
  // a database URI to switch to.
  laURITitle->setVisible(!withDatabaseUri);
  rbDeverirURI->setVisible(withDatabaseUri);
  rbDatabaseURI->setVisible(withDatabaseUri);
  rbDatabaseURI->setText(databaseCaption);
  for (auto [memo, text] : {std::pair{meDeverirURI, deverirUri}, std::pair{meDatabaseURI, databaseUri}}) {
    memo->setPlainText(text);
    // With the cursor at the end, typing continues the URI rather than going in front of it.
    memo->moveCursor(QTextCursor::End);
  }
  laRefusal->clear();
  laRefusal->hide();
  rbDeverirURI->setChecked(true);
  // ShowForm ends in UpdateApply, which enables Apply for any text that is not blank, so the
  // button can be switched off only after this call.
  ShowForm(true);
  // Nothing was edited yet: the texts are what the settings already say.
  btApply->setEnabled(false);
  ShowOverlay(this, plMain);
  meDeverirURI->setFocus();
}

// Reuses ShowURIs with both texts empty and no choice of form: the Deverir memo is the one shown,
// and Apply stays disabled until something other than white space is typed.
void TConnectionURIPanel::ShowForEntry(const QString& title, const QString& caption)
{
  ShowURIs(QString(), QString(), false, QString());
  laTitle->setText(title);
  laURITitle->setText(caption);
  btCopyToClipboard->hide();
}

// Asks whether the memo would be visible if the panel were. A plain isVisible is false for both
// memos while the panel is hidden, and ShowURIs needs the answer before it brings the panel up.
bool TConnectionURIPanel::ShowsDeverirURI() const { return !meDatabaseURI->isVisibleTo(this); }

QString TConnectionURIPanel::ShownText() const
{
  return (ShowsDeverirURI() ? meDeverirURI : meDatabaseURI)->toPlainText().trimmed();
}

// The message stays while the text is edited; the next ShowURIs clears it.
void TConnectionURIPanel::ShowRefusal(const QString& reason)
{
  laRefusal->setText(reason);
  laRefusal->show();
}

void TConnectionURIPanel::ShowForm(bool deverir)
{
  meDeverirURI->setVisible(deverir);
  meDatabaseURI->setVisible(!deverir);
  (deverir ? meDeverirURI : meDatabaseURI)->setFocus();
  // While "Copied" is on the button the caption is left alone. The timer restores it later, by the
  // memo that is visible at that moment.
  if (!tiCopy->isActive())
    RestoreCopyCaption();
  UpdateApply();
}

void TConnectionURIPanel::UpdateApply() { btApply->setEnabled(!ShownText().isEmpty()); }

void TConnectionURIPanel::CopyShownText()
{
  QApplication::clipboard()->setText(ShownText());
  // Starting a running timer begins its interval anew, so a second copy keeps "Copied" up for the
  // full time again.
  tiCopy->start();
  btCopyToClipboard->setText(Translate(u"Copied"_s));
}

void TConnectionURIPanel::RestoreCopyCaption()
{
  btCopyToClipboard->setText(ShowsDeverirURI() ? Translate(u"Copy Deverir URI"_s) : Translate(u"Copy URI"_s));
}

void TConnectionURIPanel::resizeEvent(QResizeEvent* event)
{
  TOverlayPanel::resizeEvent(event);
  CenterOverlayCard(this, plMain);
}

// In a memo Enter applies (a URI is one line) and Escape cancels.
bool TConnectionURIPanel::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::KeyPress && (watched == meDeverirURI || watched == meDatabaseURI)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      emit CancelClicked();
      return true;
    }
    // Qt::Key_Enter is the key on the numeric keypad. The press is swallowed even when Apply is
    // disabled, so that it does not add a line break to the URI.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (btApply->isEnabled())
        emit ApplyClicked();
      return true;
    }
  }
  return TOverlayPanel::eventFilter(watched, event);
}

TConnectionMemoPanel::TConnectionMemoPanel(QWidget* owner, const QString& name, const QString& title)
    : TOverlayPanel(owner)
{
  plMain = NewOverlayCard(this, name);
  auto* laTitle = new QLabel(Translate(title));
  SetURIPanelTitleFont(laTitle);
  auto* laMemoTitle = new QLabel(Translate(title) + u":"_s);
  SetURIPanelTitleFont(laMemoTitle);
  // A one-pixel frame around the editor.
  plMemo = new QFrame;
  plMemo->setObjectName(u"plMemo"_s);
  plMemo->setFrameShape(QFrame::Box);
  (new QVBoxLayout(plMemo))->setContentsMargins(1, 1, 1, 1);
  btOK = new QPushButton(Translate(u"OK"_s));
  btOK->setObjectName(u"btOK"_s);
  // Push buttons in a dialog are auto-default unless told otherwise; with this off on both, Enter
  // does not pick one of them as the dialog's default button.
  btOK->setAutoDefault(false);
  btCancel = new QPushButton(Translate(u"Cancel"_s));
  btCancel->setObjectName(u"btCancel"_s);
  btCancel->setAutoDefault(false);

  auto* layout = new QVBoxLayout(plMain);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->addWidget(laTitle, 0, Qt::AlignHCenter);
  layout->addSpacing(16);
  layout->addWidget(laMemoTitle);
  layout->addWidget(plMemo, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  layout->addLayout(buttons);
  connect(btOK, &QPushButton::clicked, this, &TConnectionMemoPanel::OKClicked);
  connect(btCancel, &QPushButton::clicked, this, &TConnectionMemoPanel::CancelClicked);
  hide();
}

// The editor library is loaded when a text is first edited here, not with every dialog.
void TConnectionMemoPanel::ShowText(const QString& text, TCCConnType kind, const QString& hint)
{
  // The editor is made once and reused, so its event filter is installed a single time; later
  // calls only replace the language, the placeholder and the text.
  if (!meMemo) {
    meMemo = new TEEMemo;
    meMemo->setObjectName(u"meMemo"_s);
    meMemo->InitEditor(plMemo);
    if (QWidget* editor = meMemo->EditorWidget())
      editor->installEventFilter(this);
  }
  QString shown = text;
  // Brings mixed line ends to CRLF, and the order matters: pairs become LF first, or each would
  // count as two breaks. "a\r\nb\rc" turns into "a\nb\rc", then "a\nb\nc", and ends as
  // "a\r\nb\r\nc".
  shown.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').replace(u"\n"_s, u"\r\n"_s);
  meMemo->SetLanguageWithConnType(kind);
  meMemo->SetTextPlaceholder(hint);
  meMemo->SetText(shown.toUtf8());
  ShowOverlay(this, plMain);
  // The editor widget may be missing or refuse focus; the panel is shown all the same.
  if (QWidget* editor = meMemo->EditorWidget(); editor && editor->focusPolicy() != Qt::NoFocus)
    editor->setFocus();
}

// Empty until ShowText has run once, because there is no editor before that. The line ends are
// returned as the editor holds them, not as the caller first passed them.
QString TConnectionMemoPanel::Text() const { return meMemo ? QString::fromUtf8(meMemo->GetText()) : QString(); }

void TConnectionMemoPanel::resizeEvent(QResizeEvent* event)
{
  TOverlayPanel::resizeEvent(event);
  CenterOverlayCard(this, plMain);
}

// Escape drops the edit; Enter stays in the editor as a new line.
bool TConnectionMemoPanel::eventFilter(QObject* watched, QEvent* event)
{
  // meMemo is tested before it is asked for its widget, and the event type before the cast to
  // QKeyEvent, which is valid for key events only.
  if (event->type() == QEvent::KeyPress && meMemo && watched == meMemo->EditorWidget() &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    emit CancelClicked();
    return true;
  }
  return TOverlayPanel::eventFilter(watched, event);
}

/*
 * Shows a crash message as a read-only text report that can be copied whole. ShowCrashErrorDialog
 * builds the dialog, PrepareShow fills the memo, and exec then blocks until the dialog closes. The
 * constructor creates and connects the controls, while resizeEvent places the memo and both
 * buttons. The Copy button and the memo's context menu end in the same acCopyExecute.
 */
#include "startup/CrashErrorDialogForm.h"

#include "core/Localization.h"
#include "core/SizeDateTexts.h"

#include "ProductInfo.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// The design's client size and the margins that the anchored controls keep to its edges.
constexpr QSize DesignSize(480, 440);
constexpr int Margin = 8;
constexpr QSize CloseButtonSize(75, 25);

} // namespace

TCrashErrorDialogForm::TCrashErrorDialogForm(QWidget* parent)
    : QDialog(parent), imgError(new QLabel(this)), laMsgCrashReport(new QLabel(this)),
      meError(new QPlainTextEdit(this)), btCopy(new QPushButton(this)), btClose(new QPushButton(this)),
      PopupMenu1(new QMenu(this)), acCopy(new QAction(this))
{
  resize(DesignSize);
  imgError->setGeometry(8, 8, 32, 32);
  imgError->setPixmap(
    style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(imgError->size(), devicePixelRatio()));
  laMsgCrashReport->setGeometry(52, 8, 420, 42);
  laMsgCrashReport->setWordWrap(true);
  laMsgCrashReport->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  meError->setReadOnly(true);
  meError->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Replaces the memo's built-in menu: a right click now only emits the signal that
  // meErrorContextMenu answers.
  meError->setContextMenuPolicy(Qt::CustomContextMenu);
  // Only the buttons' sizes are set here; their positions come with the resize event delivered
  // before the first show.
  btCopy->resize(CloseButtonSize);
  btClose->resize(CloseButtonSize);
  PopupMenu1->addAction(acCopy);
  connect(acCopy, &QAction::triggered, this, &TCrashErrorDialogForm::acCopyExecute);
  connect(btCopy, &QPushButton::clicked, this, &TCrashErrorDialogForm::btCopyClick);
  connect(btClose, &QPushButton::clicked, this, &TCrashErrorDialogForm::btCloseClick);
  connect(meError, &QPlainTextEdit::customContextMenuRequested, this, &TCrashErrorDialogForm::meErrorContextMenu);
  SetLocalization();
}

void TCrashErrorDialogForm::PrepareShow(const QString& AMessage)
{
  QString message = AMessage;
  // Leaves the message with the same single newline that joins the report's lines below.
  message.replace(u"\r\n"_s, u"\n"_s);
  const QStringList report = {ApplicationTitle.toString(),
                              QString(rsVersionFmt).replace(u"%s"_s, ProductVersionWithArchitecture()),
                              WindowsVersionText(), QString(), message};
  meError->setPlainText(report.join(u'\n'));
}

void TCrashErrorDialogForm::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  if (btCopy->isEnabled() && btCopy->isVisibleTo(this))
    btCopy->setFocus();
}

// The memo follows all four edges, Copy the bottom-left corner and Close the bottom-right one.
void TCrashErrorDialogForm::resizeEvent(QResizeEvent* event)
{
  QDialog::resizeEvent(event);
  // At the design size of 480 x 440, buttonTop is 440 - 8 - 25 = 407, the memo is 464 wide and 407
  // - 8 - 57 = 342 high, and Close starts at x = 397.
  const int buttonTop = height() - Margin - CloseButtonSize.height();
  meError->setGeometry(Margin, 57, width() - 2 * Margin, buttonTop - Margin - 57);
  btCopy->move(Margin, buttonTop);
  btClose->move(width() - Margin - CloseButtonSize.width(), buttonTop);
}

void TCrashErrorDialogForm::SetLocalization()
{
  setWindowTitle(rsCrashReport);
  laMsgCrashReport->setText(rsMsgCrashReport);
  btCopy->setText(rsCopy);
  btClose->setText(rsClose);
  acCopy->setText(rsCopy);
}

// Takes the memo's full text whatever is selected, so a copied report is never partial.
void TCrashErrorDialogForm::acCopyExecute() { QGuiApplication::clipboard()->setText(meError->toPlainText()); }

void TCrashErrorDialogForm::btCopyClick() { acCopyExecute(); }

void TCrashErrorDialogForm::btCloseClick() { close(); }

void TCrashErrorDialogForm::meErrorContextMenu(const QPoint& position)
{
  // The position arrives in the viewport's coordinates, not the memo's, so the viewport must map
  // it to the screen.
  PopupMenu1->popup(meError->viewport()->mapToGlobal(position));
}

// Without a parent the dialog opens at the centre of the screen.
void ShowCrashErrorDialog(const QString& message)
{
  TCrashErrorDialogForm dialog;
  dialog.PrepareShow(message);
  dialog.exec();
}

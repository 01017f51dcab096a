// The overlay panels of the connection dialog, each lying over the whole dialog with a card in
// the middle.
//
// The URI panel shows the edited settings as the program's own URI ("deverir://") and, for
// MongoDB, as the database's own URI too. The user copies either, or edits one and applies it to
// the settings; the dialog does the export and the import and tells the panel when a text was
// refused.
//
// The memo panel edits a text of several lines (the connection parameters, the initial queries)
// in the script editor, with the kind's language and an example as its hint. OK hands the text
// back; Escape or Cancel drops the edit.
//
// Main thread only.
#pragma once

#include "engine/CCConnType.h"
#include "theme/OverlayPanel.h"

#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class TEEMemo;

class TConnectionURIPanel : public TOverlayPanel {
  Q_OBJECT
public:
  explicit TConnectionURIPanel(QWidget* owner);

  // Shows the panel over its parent with the two texts; both forms are offered when
  // withDatabaseUri (the database's form titled databaseCaption, "MongoDB URI").
  void ShowURIs(const QString& deverirUri, const QString& databaseUri, bool withDatabaseUri,
                const QString& databaseCaption);
  // Shows the panel over its parent for a URI the user enters (no copy button, no choice of
  // form), titled title, its box empty and captioned caption; Apply waits for a text.
  void ShowForEntry(const QString& title, const QString& caption);
  // Whether the text shown now is the program's own form.
  bool ShowsDeverirURI() const;
  QString ShownText() const;
  // Keeps the panel open with the reason the text was not taken.
  void ShowRefusal(const QString& reason);

  QPushButton* ApplyButton() const { return btApply; }
  QPushButton* CopyButton() const { return btCopyToClipboard; }
  QPushButton* CancelButton() const { return btCancel; }
  QPlainTextEdit* DeverirMemo() const { return meDeverirURI; }
  QPlainTextEdit* DatabaseMemo() const { return meDatabaseURI; }
  QRadioButton* DatabaseChoice() const { return rbDatabaseURI; }

  // Shown after a copy until the timer ends it.
  static constexpr int CopiedCaptionMs = 5000;

signals:
  void ApplyClicked();
  void CancelClicked();

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ShowForm(bool deverir);
  void CopyShownText();
  void RestoreCopyCaption();
  void UpdateApply();

  QWidget* plMain;
  QLabel *laTitle, *laURITitle, *laRefusal;
  QRadioButton *rbDeverirURI, *rbDatabaseURI;
  QPlainTextEdit *meDeverirURI, *meDatabaseURI;
  QPushButton *btCopyToClipboard, *btApply, *btCancel;
  QTimer* tiCopy;
};

class TConnectionMemoPanel : public TOverlayPanel {
  Q_OBJECT
public:
  TConnectionMemoPanel(QWidget* owner, const QString& name, const QString& title);

  // Shows the panel over its parent with the text, line breaks as CR LF, in the kind's language
  // with the hint shown while the text is empty; the memo takes the focus.
  void ShowText(const QString& text, TCCConnType kind, const QString& hint);
  QString Text() const;
  // The script editor; nil before the first ShowText.
  TEEMemo* Memo() const { return meMemo; }
  QPushButton* OKButton() const { return btOK; }
  QPushButton* CancelButton() const { return btCancel; }

signals:
  void OKClicked();
  void CancelClicked();

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* plMain;
  QFrame* plMemo;
  TEEMemo* meMemo = nullptr;
  QPushButton *btOK, *btCancel;
};

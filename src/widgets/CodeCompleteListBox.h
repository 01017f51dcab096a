// Completes words in a text editor from candidates its owner gives, without the editor's own
// completion: the word at the caret (words are separated by the owner's delimiter characters) is
// matched against the candidates, the matches drop down under the caret a moment after typing
// stops, and choosing one replaces the word by the candidate followed by ", " with the caret
// after it. Up, Down, Home and End move in the list; Escape closes it; a delimiter key (Space,
// Tab, Enter, or a typed delimiter character) or a click takes the chosen row; Backspace, Left
// and Right follow the word and close the list when it is gone. With the list closed, Enter right
// after a word ends the entry with ", ".
//
// The editor is reached through a TCodeCompleteTarget, so that the script editor and a plain text
// box are served alike; positions there are character indices.
//
// Main thread only.
#pragma once

#include <QList>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>

class QPlainTextEdit;

// The editor the list completes in: what the list reads of it and does in it. Each kind of editor
// has its maker (PlainTextCompleteTarget below, the script editor's beside that editor).
struct TCodeCompleteTarget {
  // The widget that takes the keys and the focus.
  std::function<QWidget*()> Widget;
  std::function<QString()> Text;
  std::function<int()> Caret;
  // The characters from start up to end become text, the caret (an empty selection) after it:
  // one edit, undone in one step, the rest of the text and its undo history as they were.
  std::function<void(int start, int end, const QString& text)> ReplaceText;
  // The caret's top left corner on the screen.
  std::function<QPoint()> CaretScreenPos;
  // Calls changed after each change of the text while receiver lives.
  std::function<void(QObject* receiver, std::function<void()> changed)> OnTextModified;
};

// A plain text box as a target.
std::unique_ptr<TCodeCompleteTarget> PlainTextCompleteTarget(QPlainTextEdit* edit);

// One candidate: its text, the owner's value for it, and its picture (none: no picture).
struct TCodeCompletionItem {
  QString ItemValue;
  QVariant ItemObject;
  QPixmap ItemImage;
};

class TCodeCompleteListBox : public QListWidget {
  Q_OBJECT
public:
  explicit TCodeCompleteListBox(QWidget* owner = nullptr);
  ~TCodeCompleteListBox() override;

  void SetMemo(std::unique_ptr<TCodeCompleteTarget> target);
  TCodeCompleteTarget* Memo() const { return FMemo.get(); }
  int PopupDelay() const { return FPopupTimer.interval(); }
  void SetPopupDelay(int milliseconds) { FPopupTimer.setInterval(milliseconds); }
  QString TextDelimiters;
  bool CaseSensitive = false;
  // Also candidates that contain the word elsewhere, after those that start with it.
  bool MatchContain = false;
  // The row height, and the side of a candidate's picture plus 2.
  int ItemHeight() const;

  const QList<TCodeCompletionItem>& ItemList() const { return FItemList; }
  void AddCustomItem(const QString& itemValue, const QVariant& itemObject = {}, const QPixmap& itemImage = {});
  // A picture for the candidate of that text, shown at once when its row is listed.
  void SetCustomItemImage(const QString& itemValue, const QPixmap& itemImage);
  // No candidates; the list is closed.
  void ItemListClearAndFreeAll();
  // The texts of the listed rows.
  QStringList ShownTexts() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  bool IsDelimiter(QChar ch) const;
  void PopupCheck();
  void Popup();
  // Lists the candidates that match the word the caret is in once the key (none: 0) has done
  // its work; arrow is Qt::Key_Left or Qt::Key_Right for a move, else 0.
  void Filter(QChar typed, int arrow = 0);
  void Accept(int row);
  void CloseList();
  void ShowList();
  // The memo's key before it acts: true when the list took it.
  bool MemoKeyPress(QKeyEvent* event);
  bool ListKeyDown(QKeyEvent* event);
  QPixmap Rescaled(const QPixmap& image) const;

  std::unique_ptr<TCodeCompleteTarget> FMemo;
  // The target's widget, which may go before the list.
  QPointer<QWidget> FMemoWidget;
  QTimer FPopupTimer;
  QList<TCodeCompletionItem> FItemList;
  int FMemoStartPos = 0;
  QChar FLastKey;
};

// THexView: a hex editor of a byte array. Each row shows its offset ("0x" and hex digits), 16
// bytes in hex and the same bytes as characters (a dot for a byte that is no printable ASCII).
// Typing in insert mode: a hex digit inserts a byte at the cursor holding it as its high half, the
// next digit completes the low half. Backspace and Delete remove a byte (or the selected bytes),
// Ctrl+A selects all, the arrows and a click move the cursor. Changed is emitted after every edit
// the user makes; SetBytes is no edit.
//
// Main thread only.
#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>

class THexView : public QAbstractScrollArea {
  Q_OBJECT

public:
  explicit THexView(QWidget* parent = nullptr);

  static constexpr int BytesPerRow = 16;

  QByteArray Bytes() const { return FBytes; }
  // Replaces the bytes, clears the modified flag, puts the cursor at the start.
  void SetBytes(const QByteArray& bytes);
  bool Modified() const { return FModified; }
  void SetModified(bool modified) { FModified = modified; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
  int CursorPosition() const { return FCursor; }
  void SetCursorPosition(int position);
  // The selected bytes' range [start, end); empty when nothing is selected.
  int SelectionStart() const { return FSelectionStart; }
  int SelectionEnd() const { return FSelectionEnd; }
  void SelectAll();

  // The text of one row as it is painted: offset, hex bytes and characters.
  QString RowText(int row) const;

signals:
  void Changed();

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  int RowCount() const;
  int LineHeight() const;
  int CharWidth() const;
  void UpdateScrollBars();
  void EnsureCursorVisible();
  void TypeDigit(int digit);
  void RemoveBytes(int start, int count);
  void Edited();
  void ClearSelection();

  QByteArray FBytes;
  int FCursor = 0;
  bool FLowNibblePending = false;
  int FSelectionStart = 0;
  int FSelectionEnd = 0;
  bool FModified = false;
  bool FReadOnly = false;
};

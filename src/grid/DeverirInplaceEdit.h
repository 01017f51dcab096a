// The editor of a grid cell whose column has a pick list: an editable combo box. Its button drops
// the whole list down; typing lists every entry that contains the text (ignoring case) in a search
// list under the editor and, with auto-fill on, completes the text from the first entry that
// starts with it, the completed rest selected so that the next key types over it. Deleting text
// completes nothing; deleting all of it lists every entry.
//
// TInplaceEditHighlight is the frame around a cell's editor: a band of the selection colour
// around the editor's own colour, laid under the editor and following it as it moves, shows and
// hides.
#pragma once

#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QPointer>
#include <QStringList>

#include <functional>

class QCompleter;
class QLineEdit;
class QPainter;

class TDeverirInplaceEdit : public QComboBox {
  Q_OBJECT

public:
  TDeverirInplaceEdit(const QStringList& pickList, bool autoFill, QWidget* parent = nullptr);

  // The search list: its popup and the entries it lists.
  QCompleter* SearchList() const;
  QStringList SearchListItems() const;

  // The picture the button shows instead of the triangle; a null image draws the triangle.
  QImage CustomEllipsisImage() const { return FCustomEllipsisImage; }
  void SetCustomEllipsisImage(const QImage& image);
  // Where the drop-down button lies.
  QRect ButtonRect() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  void TextEdited(const QString& text);
  void PaintDarkButton(QPainter& painter) const;

  QImage FCustomEllipsisImage;
  bool FMouseInControl = false;

  const QStringList FPickList;
  // The text as typed before the last edit, without a completion.
  QString FTyped;
};

// Guards the paste of a cell editor's line: the text it would hold after the paste must be
// accepted, else the paste beeps and leaves the text as it was.
class TInplacePasteCheck : public QObject {
  Q_OBJECT

public:
  TInplacePasteCheck(QLineEdit& line, std::function<bool(const QString&)> accepts);

  // The line's text with the clipboard's text put in for the selection, or at the cursor.
  static QString TextAfterPaste(const QLineEdit& line, const QString& pasted);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  const std::function<bool(const QString&)> FAccepts;
};

class TInplaceEditHighlight : public QWidget {
  Q_OBJECT

public:
  // A sibling of the editor, width pixels wide around it; it goes with the editor.
  TInplaceEditHighlight(QWidget& editor, const QColor& highlight, const QColor& color, int width);

  QColor HighlightColor() const { return FHighlight; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void Follow();

  QPointer<QWidget> FEditor;
  const QColor FHighlight;
  const QColor FColor;
  const int FWidth;
};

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
#include <QPointer>
#include <QStringList>

class QCompleter;

class TDeverirInplaceEdit : public QComboBox {
  Q_OBJECT

public:
  TDeverirInplaceEdit(const QStringList& pickList, bool autoFill, QWidget* parent = nullptr);

  // The search list: its popup and the entries it lists.
  QCompleter* SearchList() const;
  QStringList SearchListItems() const;

private:
  void TextEdited(const QString& text);

  const QStringList FPickList;
  // The text as typed before the last edit, without a completion.
  QString FTyped;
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

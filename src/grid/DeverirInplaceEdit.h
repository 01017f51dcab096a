// The editor of a grid cell whose column has a pick list: an editable combo box. Its button drops
// the whole list down; typing lists every entry that contains the text (ignoring case) in a search
// list under the editor and, with auto-fill on, completes the text from the first entry that
// starts with it, the completed rest selected so that the next key types over it. Deleting text
// completes nothing; deleting all of it lists every entry.
#pragma once

#include <QComboBox>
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

// The rows of the list of chats: the picture of the chat's provider at the left, its name on the
// top line with every occurrence of the search text marked, the time of its last change in grey
// at the right, and its latest message in grey on the bottom line. A found message shows its
// chat's name a point larger and its time on the top line, and the message in grey on the bottom
// line, after the picture of the answering provider, with the search text marked. A header (the
// titles over the found chats and messages) is its name two points larger on the list's colour.
// A line runs under each chat's and found message's row; while the list has check boxes, a checked
// row is drawn as selected and no other is. Any other row (a note) is drawn as the list draws it.
#pragma once

#include <QStyledItemDelegate>

#include <functional>

class TAIChatListDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  // The roles a chat's row carries besides its name (the display role).
  enum TRole {
    SessionRole = Qt::UserRole,     // the chat's UUID
    ChatRowRole = Qt::UserRole + 1, // true on a chat's row
    ProviderRole,                   // the provider of the chat's configuration
    ModifiedRole,                   // seconds since 1970 of its last change
    PreviewRole,                    // its latest message
    HitRowRole,                     // true on a found message's row (its chat's name is the display role)
    HitTextRole,                    // the part of the found message shown
    MessageTypeRole,                // the found message's type (a request, an answer, ...)
    HeaderRowRole,                  // true on a header's row (its name is the display role)
    HitRawRole,                     // the found message's whole text (with its time, it names the message)
    HitFoundIndexRole,              // which occurrence of the search text in it was found, from 0
  };

  // searchText gives the text to mark in the names.
  TAIChatListDelegate(std::function<QString()> searchText, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  // Draws the row's face (its selection, its check box) without its text.
  QStyleOptionViewItem DrawFace(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void PaintChat(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void PaintHit(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void PaintHeader(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

  std::function<QString()> FSearchText;
};

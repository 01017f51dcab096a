// The rows of the list of chats: the picture of the chat's provider at the left, its name on the
// top line with every occurrence of the search text marked, the time of its last change in grey
// at the right, and its latest message in grey on the bottom line. A row that is not a chat (a
// found message, a note) is drawn as the list draws it.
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
  };

  // searchText gives the text to mark in the names.
  TAIChatListDelegate(std::function<QString()> searchText, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  std::function<QString()> FSearchText;
};

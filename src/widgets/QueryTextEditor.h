// The box in which a designer's author writes SQL. The plain one is a QPlainTextEdit; a window
// whose host can make the script editor (colours, completion) hands that out instead, through
// TChartsDesignerHost::CreateQueryTextEditor.
//
// Main thread only.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

#include <functional>
#include <memory>
#include <utility>

class QWidget;

// One word the editor's completion offers: the text it inserts, with its placeholders (a
// character offset into it and a length), and what the list shows beside the name.
struct TQueryCompletionWord {
  int32_t WordType = 0;
  QString Name;
  QString InsertText;
  QString SubInfo;
  QString ParentInfo;
  QString Comment;
  QList<std::pair<qsizetype, qsizetype>> Placeholders;
  bool operator==(const TQueryCompletionWord&) const = default;
};

// The completion lists a designer fills: the functions an expression may call, and the fields
// and parameters it may name.
enum class TQueryCompletionList { Functions, FieldsAndParameters };

class TQueryTextEditor {
public:
  virtual ~TQueryTextEditor() = default;
  // The editor's widget, filling the parent it was made in (added to the parent's layout, or to
  // a new one).
  virtual QWidget* Widget() const = 0;
  virtual QString Text() const = 0;
  // Replaces the text without counting as an edit; the change cannot be undone.
  virtual void SetText(const QString& text) = 0;
  // Puts text at the caret as an edit of the author's, and focuses the editor.
  virtual void InsertAtCaret(const QString& text) = 0;
  // Puts text at the caret like InsertAtCaret and selects its first placeholder (a character
  // offset into text and a length), so that typing replaces it; none: the caret stays after text.
  virtual void InsertWithPlaceholders(const QString& text, const QList<std::pair<qsizetype, qsizetype>>& placeholders)
  {
    (void)placeholders;
    InsertAtCaret(text);
  }
  // Replaces one of the completion's lists; the plain editor completes nothing.
  virtual void SetCompletionWords(TQueryCompletionList list, const QList<TQueryCompletionWord>& words)
  {
    (void)list;
    (void)words;
  }
  // The grey text shown while the editor is empty.
  virtual void SetPlaceholderText(const QString& text) = 0;
  // Called after each change the author makes.
  std::function<void()> OnTextModified;
};

std::unique_ptr<TQueryTextEditor> CreatePlainQueryTextEditor(QWidget* parent);

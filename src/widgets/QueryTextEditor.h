// The box in which a designer's author writes SQL. The plain one is a QPlainTextEdit; a window
// whose host can make the script editor (colours, completion) hands that out instead, through
// TChartsDesignerHost::CreateQueryTextEditor.
//
// Main thread only.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QWidget;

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
  // The grey text shown while the editor is empty.
  virtual void SetPlaceholderText(const QString& text) = 0;
  // Called after each change the author makes.
  std::function<void()> OnTextModified;
};

std::unique_ptr<TQueryTextEditor> CreatePlainQueryTextEditor(QWidget* parent);

// Modal boxes that ask for one line of text (a name, a new name, a value) or for several
// labelled values at once. Each builds a fresh message-box form, runs it at the screen centre
// and answers its modal result (mrOk, mrCancel); what was typed is written back whatever the
// result, so a caller that ignores the result still sees it.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// password: the character that hides the typed text, or a null QChar for plain text.
int WInputBox(const QString& caption, const QString& prompt, const QString& okCaption, QChar password, QString& text);
int WInputQuery(const QString& caption, const QString& prompt, QString& text);
// The OK button reads "Save".
int WInputSaveName(const QString& caption, const QString& prompt, QString& text);
// One labelled edit per prompt, filled from values as far as it reaches; values then holds the
// text of every edit in row order. focusIndex beyond the last edit focuses the first.
int WInputMultiStrings(const QString& caption, const QString& message, const QStringList* prompts, QStringList* values,
                       int focusIndex);

// The pop-up value editors of the data editor's cells: a SET column's members to tick, a date, a
// time, or a date and time picked instead of typed. The editor opens under the current cell of
// the grid from the "..." button of the cell's editor, starts from the cell's value (today and
// now for NULL, an empty text or a text that reads as no date), and OK writes the picked value
// into the cell as text, left pending like any edit. A SET editor the user resized opens the next
// time at that size.
//
// Main thread only.
#pragma once

#include "widgets/ExEditorText.h"

#include <optional>

class TDataEditFrame;
class TExEditorForm;
class QWidget;

// The kind of pop-up editor a column of the frame's dataset takes; none for a typed value.
std::optional<TExEditorType> DataEditExEditorType(const TDataEditFrame& frame, int column);

// Opens the editor for the grid's current cell; nil when the cell takes none (no dataset, a
// read-only field or data, or a column of another kind).
TExEditorForm* ShowDataEditExEditor(TDataEditFrame& frame);

// The members of a SET text that a list of allowed members holds ticked, compared without regard
// to case: the text split at "," with nothing trimmed.
QList<bool> SetMembersChecked(const QStringList& members, const QString& text);

// Gives the frame's grid the "..." button in the editors of cells that take a pop-up editor.
void InstallDataEditExEditors(TDataEditFrame& frame);

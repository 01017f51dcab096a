// The masked password edit every form uses, with its reveal button.
#pragma once

class QLineEdit;

// Masks the edit's text and gives it a reveal button. The button appears only once the user
// presses a key in the empty edit, so a password the program filled in is never shown without
// being typed again; a click toggles between masked and plain text, and the text masks itself
// 15 seconds after it was revealed or after the last key press while revealed. The button shows
// the program's preview picture, greyed while the text is masked, in the theme in use.
void SetupPasswordEdit(QLineEdit* edit);

// The program's message, question and confirmation boxes. Each routine builds a fresh modal
// box, shows it at the screen centre, frees it and returns its modal result. Main thread only.
#pragma once

#include "core/MessageBoxes.h"

#include <QString>

class TWDialogAdvOptions;

// What a box answers: the modal result of the button that closed it; the close box answers
// mrCancel.
enum TModalResult : int { mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// The shared captions of the boxes, read each time a box is built.
namespace WDialogCaptions {
QString OK();
QString Yes();
QString No();
QString Cancel();
QString Advanced();
QString Confirm();
QString Save();
QString DontSave();
QString ConfirmDelete();
QString Delete();
} // namespace WDialogCaptions

// Installs WShowMessage as the box of ShowErrorBox (MessageBoxes.h), for the layers under the
// forms; start-up does this before anything else.
void InstallMessageBoxes();

// One OK button. With detectLinks, every word holding "http://" or "https://" becomes a link.
void WMessageBox(const QString& message, bool detectLinks, int iconId);
void WShowMessage(const QString& message, int iconId);
void WShowError(const QString& message);
void WShowWarning(const QString& message);
// One OK button under a caption of its own (the others carry the program's name).
void WShowMessageWithCaption(const QString& caption, const QString& message, int iconId);
// One OK button and a link line under the message that opens url.
void WMessageBoxWithLink(const QString& caption, const QString& message, const QString& linkCaption, const QString& url,
                         int iconId);
void WShowMessageWithLink(const QString& caption, const QString& message, const QString& linkCaption,
                          const QString& url, int iconId);

// Yes, No and Cancel; the caption "Confirm".
int WAskYesNoCancel(const QString& message, const QString& yesCaption, const QString& noCaption);
// Save (mrYes), Don't Save (mrNo) and Cancel.
int WAskSaveChanges(const QString& message);
int WAskCustomEx(const QString& caption, const QString& message, const QString& yesCaption, const QString& noCaption,
                 bool yesEnabled, bool noEnabled, bool focusCancel);
int WAskCustom(const QString& message, const QString& yesCaption, const QString& noCaption, bool yesEnabled = true,
               bool noEnabled = true);
// Yes and No only; escapeAnswersYes gives Escape to Yes instead of No.
int WAskYesNo(const QString& caption, const QString& message, const QString& yesCaption, const QString& noCaption,
              bool escapeAnswersYes, bool yesIsDefault, int iconId);

// OK and Cancel, with the advanced options of options (may be nil) under an Advanced button or
// open from the start. Every check box and radio button option gets its Result written back,
// whatever the answer. An empty okCaption reads "OK".
int WConfirm(const QString& message, TWDialogAdvOptions* options, const QString& caption, const QString& okCaption,
             bool showAdvanced, int iconId, bool cancelIsDefault);
int WConfirmQuestion(const QString& message);
// "Delete" and Cancel, Cancel answering Enter.
int WConfirmDelete(const QString& message);
int WConfirmWarning(const QString& caption, const QString& okCaption, const QString& message, bool cancelIsDefault);
int WConfirmQuestionEx(const QString& caption, const QString& okCaption, const QString& message, bool cancelIsDefault);
// OK and Cancel and a check box that starts as ticked and leaves its state there, whatever the
// answer.
int WConfirmWithCheckBoxEx(const QString& caption, int iconId, const QString& message, const QString& okCaption,
                           const QString& checkCaption, bool& ticked, bool cancelIsDefault);
int WConfirmWithCheckBox(const QString& message, const QString& okCaption, const QString& checkCaption, bool& ticked,
                         bool cancelIsDefault);

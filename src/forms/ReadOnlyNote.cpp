/*
 * Builds a plain-text label and fills its text and tooltip through SetLocalization, which can be
 * called again to replace both after a language change.
 */
#include "forms/ReadOnlyNote.h"

#include "core/Localization.h"

using namespace Qt::StringLiterals;

TReadOnlyNote::TReadOnlyNote(QWidget* parent) : QLabel(parent)
{
  setObjectName(u"laReadOnly"_s);
  setTextFormat(Qt::PlainText);
  SetLocalization();
}

void TReadOnlyNote::SetLocalization()
{
  setText(Translate(u"Read-only: changes are not saved"_s));
  setToolTip(Translate(u"This program cannot save the Workspace. What you change here lasts until the "
                       u"workspace is closed."_s));
}

// A reader of the small part of RTF that the program's own documents use: paragraphs and line
// breaks, bold, italic and underline, bullets, escaped characters (\'hh in Windows-1252, \uN with its
// stand-in characters) and groups; font and colour tables and every other destination are
// skipped. Gives HTML for a rich-text view.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Nothing when the bytes are not an RTF document.
std::optional<QString> RtfToHtml(const QByteArray& rtf);

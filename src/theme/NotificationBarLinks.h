// Links that the program shows in its messages and bars. Their text may come from outside (an
// error of a server, a file name, a setting), so a click opens only a web or mail address,
// never a local file, a program or a script, and a link found in running text is only the
// address itself, not the punctuation that follows it.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The address that a word of running text links to: the part from "http://", "https://" or
// "mailto:" on, without trailing punctuation (a closing bracket stays when the address opened
// it). Empty when the word holds no such address.
QString LinkTextIn(const QString& word);
// The address as a URL when it is a valid http, https or mailto address; otherwise an empty URL.
QUrl OpenableLink(const QString& address);
// Opens the address with the desktop's handler when it is openable; answers whether it was
// handed over.
bool OpenLink(const QString& address);

// Who opens links: the desktop's handler, unless a test observes the calls instead.
using TLinkOpener = std::function<bool(const QUrl&)>;
void SetLinkOpener(TLinkOpener opener);

/*
 * Turns a test's status and the SSL, SSH and HTTP choices into arrow states, picture indices and
 * click flags. ConnStatusArrows starts from the plain values of BaseArrows, moves the encrypted
 * segments to their SSL states and derives their pictures from those, and sets the click flags
 * last, from the final states.
 */
#include "shell/ConnectionStatusDiagram.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The short arrow's picture for a segment state of the SSL variants.
int SslShortArrow(int state) { return state == 5 ? 13 : state == 3 ? 12 : 11; }

// The values follow the field order of TConnStatusArrows: first state, second state, first short
// arrow, long arrow, second short arrow.
TConnStatusArrows BaseArrows(TCMTestConnectionStatus status, bool tunnel)
{
  switch (status) {
  case TestConnectionStatusDatabaseSuccess:
    return {4, 4, 14, 3, 14};
  case TestConnectionStatusDatabaseError:
    return tunnel ? TConnStatusArrows{4, 2, 14, 5, 10} : TConnStatusArrows{2, 2, 10, 2, 10};
  case TestConnectionStatusSSHError:
  case TestConnectionStatusHTTPError:
    return {2, 0, 12, 5, 10};
  case TestConnectionStatusUnknown:
  default:
    return {};
  }
}

} // namespace

// Takes plain states: 0 becomes 1, 2 becomes 3 and 4 becomes 5. An SSL state passed in again would
// fall back to 1, so it is applied once per segment.
int SslLineState(int state) { return state == 2 ? 3 : state == 4 ? 5 : 1; }

TConnStatusArrows ConnStatusArrows(TCMTestConnectionStatus status, bool ssl, bool ssh, bool http)
{
  const bool tunnel = ssh || http;
  TConnStatusArrows arrows = BaseArrows(status, tunnel);
  if (ssl) {
    arrows.FirstState = SslLineState(arrows.FirstState);
    arrows.ShortArrow1 = SslShortArrow(arrows.FirstState);
    // The long SSL pictures 4, 5 and 6 stand 7 places before the short ones 11, 12 and 13. A
    // success goes from state 4 to 5, which gives short arrow 13 and long arrow 6.
    arrows.LongArrow = arrows.ShortArrow1 - 7;
    arrows.SecondState = SslLineState(arrows.SecondState);
    arrows.ShortArrow2 = SslShortArrow(arrows.SecondState);
  } else if (ssh) {
    // The way to the SSH server is encrypted whatever the database does.
    arrows.FirstState = SslLineState(arrows.FirstState);
    arrows.ShortArrow1 = SslShortArrow(arrows.FirstState);
    arrows.LongArrow = arrows.ShortArrow1 - 7;
  }
  if (tunnel) {
    arrows.ShortArrow1Clickable = IsErrorLineState(arrows.FirstState);
    arrows.ShortArrow2Clickable = IsErrorLineState(arrows.SecondState);
  } else
    arrows.LongArrowClickable = IsErrorLineState(arrows.FirstState);
  return arrows;
}

QString ConnStatusPictureName(int index)
{
  static const std::array<QString, 15> names{
    u"Diagram_Database"_s,
    u"Diagram_Line_Direct"_s,
    u"Diagram_Line_Direct_Error"_s,
    u"Diagram_Line_Direct_Success"_s,
    u"Diagram_Line_SSL"_s,
    u"Diagram_Line_SSL_Error"_s,
    u"Diagram_Line_SSL_Success"_s,
    u"Diagram_Deverir_Logo"_s,
    u"Diagram_Server"_s,
    u"Diagram_ShortLine"_s,
    u"Diagram_ShortLine_Error"_s,
    u"Diagram_ShortLine_SSL"_s,
    u"Diagram_ShortLine_SSL_Error"_s,
    u"Diagram_ShortLine_SSL_Success"_s,
    u"Diagram_ShortLine_Success"_s,
  };
  return index >= 0 && size_t(index) < names.size() ? names[size_t(index)] : QString();
}

// The connection dialog's status strip after a test: the program, an optional tunnel and the
// database joined by arrows. Each segment has a state (untested, error or success, each plain or
// over SSL); each arrow shows a picture of the dialog's image collection by index, and an arrow
// whose segment failed can be clicked to show the error again.
#pragma once

#include "engine/CCDeverir.h"

#include <QString>

// Segment states: 0 untested, 1 untested over SSL, 2 error, 3 error over SSL, 4 success,
// 5 success over SSL.
int SslLineState(int state);
inline bool IsErrorLineState(int state) { return state == 2 || state == 3; }

struct TConnStatusArrows {
  // The first segment runs from the program to the tunnel (or to the database without one), the
  // second from the tunnel to the database.
  int FirstState = 0;
  int SecondState = 0;
  // Picture indices of the arrow from the program to the tunnel, of the long arrow from the
  // program to the database, and of the arrow from the tunnel to the database.
  int ShortArrow1 = 9;
  int LongArrow = 1;
  int ShortArrow2 = 9;
  // Which arrows take a click: those of the segments shown that failed.
  bool ShortArrow1Clickable = false;
  bool LongArrowClickable = false;
  bool ShortArrow2Clickable = false;
};

// The arrows for a test's status with the dialog's SSL, SSH and HTTP boxes as they are checked.
TConnStatusArrows ConnStatusArrows(TCMTestConnectionStatus status, bool ssl, bool ssh, bool http);

// The name of the status strip's picture of the index ("Diagram_ShortLine_SSL_Success"); empty
// for an index outside the collection.
QString ConnStatusPictureName(int index);

// The connection dialog's status strip: which picture each arrow shows after a test, and which
// arrows bring the error back on a click.
#include "shell/ConnectionStatusDiagram.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: a test result and the checked options go in, and the picture name and
// clickability of each of the three arrows are expected back.
struct TArrowCase {
  const char* Name;
  TCMTestConnectionStatus Status;
  bool Ssl, Ssh, Http;
  const char* ShortArrow1;
  const char* LongArrow;
  const char* ShortArrow2;
  // In the table each error row has exactly one clickable arrow; the untested and success rows
  // have none.
  bool Short1Clickable, LongClickable, Short2Clickable;
};

TEST(ConnectionStatusDiagram, ArrowsFollowTheResultAndTheCheckedOptions)
{
  // The same database error lands differently by option. With none, all three arrows show the
  // error and the long one is clickable. Behind SSH the first two show success, and only the
  // second short arrow shows the error and takes the click. Behind HTTP the long arrow shows the
  // error too, but the click stays on the second short arrow.
  const TArrowCase cases[] = {
    {"untested", TestConnectionStatusUnknown, false, false, false, "Diagram_ShortLine", "Diagram_Line_Direct",
     "Diagram_ShortLine", false, false, false},
    {"direct success", TestConnectionStatusDatabaseSuccess, false, false, false, "Diagram_ShortLine_Success",
     "Diagram_Line_Direct_Success", "Diagram_ShortLine_Success", false, false, false},
    {"direct error", TestConnectionStatusDatabaseError, false, false, false, "Diagram_ShortLine_Error",
     "Diagram_Line_Direct_Error", "Diagram_ShortLine_Error", false, true, false},
    {"ssh success", TestConnectionStatusDatabaseSuccess, false, true, false, "Diagram_ShortLine_SSL_Success",
     "Diagram_Line_SSL_Success", "Diagram_ShortLine_Success", false, false, false},
    {"database error behind ssh", TestConnectionStatusDatabaseError, false, true, false,
     "Diagram_ShortLine_SSL_Success", "Diagram_Line_SSL_Success", "Diagram_ShortLine_Error", false, false, true},
    {"database error behind http", TestConnectionStatusDatabaseError, false, false, true, "Diagram_ShortLine_Success",
     "Diagram_Line_SSL_Error", "Diagram_ShortLine_Error", false, false, true},
    {"ssh error with ssl", TestConnectionStatusSSHError, true, true, false, "Diagram_ShortLine_SSL_Error",
     "Diagram_Line_SSL_Error", "Diagram_ShortLine_SSL", true, false, false},
    {"http error", TestConnectionStatusHTTPError, false, false, true, "Diagram_ShortLine_SSL_Error",
     "Diagram_Line_SSL_Error", "Diagram_ShortLine_Error", true, false, false},
    {"ssl error direct", TestConnectionStatusDatabaseError, true, false, false, "Diagram_ShortLine_SSL_Error",
     "Diagram_Line_SSL_Error", "Diagram_ShortLine_SSL_Error", false, true, false},
    {"ssl success direct", TestConnectionStatusDatabaseSuccess, true, false, false, "Diagram_ShortLine_SSL_Success",
     "Diagram_Line_SSL_Success", "Diagram_ShortLine_SSL_Success", false, false, false},
  };
  for (const TArrowCase& c : cases) {
    // The arrows carry picture numbers, not names; ConnStatusPictureName turns them into the
    // resource names the table lists.
    const TConnStatusArrows arrows = ConnStatusArrows(c.Status, c.Ssl, c.Ssh, c.Http);
    // The names are compared as std::string, because comparing two const char pointers would
    // compare addresses.
    EXPECT_EQ(ConnStatusPictureName(arrows.ShortArrow1).toStdString(), c.ShortArrow1) << c.Name;
    EXPECT_EQ(ConnStatusPictureName(arrows.LongArrow).toStdString(), c.LongArrow) << c.Name;
    EXPECT_EQ(ConnStatusPictureName(arrows.ShortArrow2).toStdString(), c.ShortArrow2) << c.Name;
    EXPECT_EQ(arrows.ShortArrow1Clickable, c.Short1Clickable) << c.Name;
    EXPECT_EQ(arrows.LongArrowClickable, c.LongClickable) << c.Name;
    EXPECT_EQ(arrows.ShortArrow2Clickable, c.Short2Clickable) << c.Name;
  }
  // A number that has no picture gives an empty name.
  EXPECT_TRUE(ConnStatusPictureName(15).isEmpty());
}

} // namespace

// The checks before the connection dialog saves: the first failing one names what is missing.
#include "shell/ConnectionFormChecks.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Runs a table of dialog inputs through ConnectionFormInputProblem and compares the message it
// returns. A case holds a function that changes freshly built inputs, so it states just what
// differs from an untouched form, and the message expected, empty when saving may go on. The cases
// cover the encryption password, the SSH tunnel, the HTTP tunnel with its proxy and certificate,
// and which message wins when two checks fail.
TEST(ConnectionFormChecks, TheFirstMissingInputIsNamed)
{
  struct TCase {
    const char* Name;
    std::function<void(TConnectionFormInputs&)> Change;
    const char* Problem; // empty: saved
  };
  const TCase cases[] = {
    {"nothing checked", [](TConnectionFormInputs&) {}, ""},
    {"encrypted passwords that match",
     [](TConnectionFormInputs& i) {
       i.NewEncryptedSqlite = true;
       i.EncryptedPassword = i.EncryptedPasswordConfirm = u"k"_s;
     },
     ""},
    {"confirmation differs by a trailing blank",
     [](TConnectionFormInputs& i) {
       i.NewEncryptedSqlite = true;
       i.EncryptedPassword = u"k"_s;
       // The two texts are compared as typed, without trimming, so "k" and "k " count as
       // different.
       i.EncryptedPasswordConfirm = u"k "_s;
     },
     "Confirm Password does not match Password"},
    {"blank encryption password",
     [](TConnectionFormInputs& i) {
       i.NewEncryptedSqlite = true;
       // Both fields are equal here and still refused: a password of blanks counts as none, and it
       // gets the same message as a mismatch.
       i.EncryptedPassword = i.EncryptedPasswordConfirm = u"  "_s;
     },
     "Confirm Password does not match Password"},
    {"ssh port of blanks",
     [](TConnectionFormInputs& i) {
       i.UseSsh = true;
       i.SshHost = u"h"_s;
       // Blanks do not count as a port, although the text is not empty.
       i.SshPort = u"  "_s;
       i.SshUsername = u"u"_s;
     },
     "SSH Host, Port and User name must be entered"},
    {"ssh complete",
     [](TConnectionFormInputs& i) {
       i.UseSsh = true;
       i.SshHost = u"h"_s;
       i.SshPort = u"22"_s;
       i.SshUsername = u"u"_s;
     },
     ""},
    {"http without url", [](TConnectionFormInputs& i) { i.UseHttp = true; }, "HTTP Tunnel URL must be entered"},
    {"http with ssh",
     [](TConnectionFormInputs& i) {
       i.UseHttp = i.UseSsh = true;
       i.HttpUrl = u"https://tunnel.example/t.php"_s;
       // The SSH fields are filled in so that the check for missing SSH input passes and the clash
       // of the two tunnels is what remains to report.
       i.SshHost = i.SshPort = i.SshUsername = u"x"_s;
     },
     "The HTTP tunnel cannot be used together with SSL or an SSH tunnel: turn one of them off"},
    {"proxy without port",
     [](TConnectionFormInputs& i) {
       i.UseHttp = i.UseHttpProxy = true;
       i.HttpUrl = u"https://tunnel.example/t.php"_s;
       // The proxy port stays unset, and one missing half is enough to fail the check.
       i.ProxyHost = u"p"_s;
     },
     "Proxy Host and Port must be entered"},
    {"certificate without key",
     [](TConnectionFormInputs& i) {
       i.UseHttp = i.UseHttpCertificate = true;
       i.HttpUrl = u"https://tunnel.example/t.php"_s;
       i.HttpClientCert = u"c.pem"_s;
     },
     "Client Key and Client Certificate must be entered"},
    // The proxy and certificate of a tunnel turned off are not used: their rows are disabled.
    {"proxy and certificate of a tunnel turned off",
     [](TConnectionFormInputs& i) { i.UseHttpProxy = i.UseHttpCertificate = true; },
     ""},
    {"the ssh check comes before the http one",
     [](TConnectionFormInputs& i) {
       i.UseSsh = true;
       // Both tunnels lack their input and are also turned on together, so three messages could
       // apply; the SSH one is returned because its check runs first.
       i.UseHttp = true;
     },
     "SSH Host, Port and User name must be entered"},
  };
  for (const TCase& c : cases) {
    // Built anew for each case, so a switch turned on by one case cannot leak into the next.
    TConnectionFormInputs inputs;
    c.Change(inputs);
    EXPECT_EQ(ConnectionFormInputProblem(inputs).toStdString(), c.Problem) << c.Name;
  }
}

} // namespace

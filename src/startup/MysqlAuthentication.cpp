// MariaDB's dialog authentication plugin looks this function up in the executable to ask the
// user for what the server's dialog wants (a password, a one-time code). No connection of this
// program asks through it: the answer nil tells the plugin that the dialog was cancelled, so
// the connection fails with the server's own error instead of hanging on a prompt.
extern "C" __attribute__((visibility("default"), used)) char*
mysql_authentication_dialog_ask(void* mysql, int type, const char* prompt, char* buffer, int bufferLength)
{
  return nullptr;
}

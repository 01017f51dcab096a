// A bare Qt program that shows one empty main window titled like the program's first window,
// writes "shown" on its standard output once the window shows, and ends.
#include <QApplication>
#include <QMainWindow>

#include <cstdio>

int main(int argc, char** argv)
{
  QApplication application(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Deverir Dravent"));
  window.show();
  std::fputs("shown\n", stdout);
  std::fflush(stdout);
  return 0;
}

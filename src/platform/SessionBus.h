// The desktop's session bus as this process finds it. Qt's accessibility bridge and its global
// menu ask for the session bus as the first windows are made, the desktop's key ring when a saved
// password is first used; when no address is known, libdbus and GLib start `dbus-launch` to make
// a bus for them, a process each time a library asks, on the way to the first window. A process
// that finds no bus says so once instead, so that no library launches one.
#pragma once

// When neither DBUS_SESSION_BUS_ADDRESS nor the user's bus socket ($XDG_RUNTIME_DIR/bus) names a
// session bus, sets the address to "disabled:" for this process and what it starts: an address
// that no D-Bus library opens, so that each one fails at once without launching a bus. A bus that
// is there is left to the libraries as they find it. Called before the application is created.
void MarkAbsentSessionBus();

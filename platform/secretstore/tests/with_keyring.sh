#!/bin/sh
# with_keyring.sh FOLDER COMMAND [ARGUMENT...]: runs the command in a private
# D-Bus session of its own, with a GNOME keyring (unlocked with a test
# password) whose files lie below FOLDER. Works as root and without a display.
set -e
folder="$1"
shift
mkdir -p "$folder/home"
mkdir -p -m 700 "$folder/runtime"
HOME="$folder/home" XDG_RUNTIME_DIR="$folder/runtime"
export HOME XDG_RUNTIME_DIR
unset DBUS_SESSION_BUS_ADDRESS
exec dbus-run-session -- sh -c '
  printf %s "test-keyring-password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' with_keyring "$@"

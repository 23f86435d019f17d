#!/usr/bin/python3
"""The desktop's notification service for tests, on the session bus.

Usage: notification_server.py RECORD

Owns org.freedesktop.Notifications, answers as a service with actions does
and writes each call it takes to RECORD as one JSON line. The test plays the
user through the method Invoke of org.quillbox.TestUser on the same object:
the service then sends ActionInvoked for the notice and closes it, as a
desktop does when an action is clicked.
"""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SERVICE = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


class Server(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, PATH)
        self.record = record
        self.last = 0

    def write(self, entry):
        with open(self.record, "a", encoding="utf-8") as out:
            out.write(json.dumps(entry) + "\n")

    @dbus.service.method(SERVICE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        self.last += 1
        self.write({"call": "Notify", "id": self.last, "app": str(app), "replaces": int(replaces),
                    "icon": str(icon), "summary": str(summary), "body": str(body),
                    "actions": [str(a) for a in actions],
                    "hints": {str(k): str(v) for k, v in hints.items()}, "timeout": int(timeout)})
        return self.last

    @dbus.service.method(SERVICE, in_signature="u")
    def CloseNotification(self, notice):
        self.write({"call": "CloseNotification", "id": int(notice)})
        self.NotificationClosed(notice, 3)

    @dbus.service.method(SERVICE, out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(SERVICE, out_signature="ssss")
    def GetServerInformation(self):
        return ("test server", "Quillbox tests", "1", "1.2")

    @dbus.service.signal(SERVICE, signature="us")
    def ActionInvoked(self, notice, key):
        pass

    @dbus.service.signal(SERVICE, signature="uu")
    def NotificationClosed(self, notice, reason):
        pass

    @dbus.service.method("org.quillbox.TestUser", in_signature="us")
    def Invoke(self, notice, key):
        self.ActionInvoked(notice, key)
        self.NotificationClosed(notice, 2)


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    server = Server(bus, sys.argv[1])
    name = dbus.service.BusName(SERVICE, bus, do_not_queue=True)
    server.write({"call": "ready"})
    GLib.MainLoop().run()
    del name


if __name__ == "__main__":
    main()

#!/usr/bin/python3
# A desktop's notification service for the tests, on the session bus it is started on:
# org.freedesktop.Notifications, writing each notification it is given as one JSON line to the
# file named on its command line (after a first line, "ready", once it owns its name).
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


class Service(dbus.service.Object):
    def __init__(self, bus, out):
        super().__init__(bus, PATH)
        self.out = out
        self.last = 0

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("test-notifications", "larkspur-tests", "1", "1.2")

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
        self.last += 1
        hint_texts = {str(k): str(v) for k, v in hints.items() if isinstance(v, dbus.String)}
        self.out.write(json.dumps({"app": str(app_name), "icon": str(app_icon), "summary": str(summary),
                                   "body": str(body), "hints": hint_texts}, ensure_ascii=False) + "\n")
        self.out.flush()
        return dbus.UInt32(self.last)

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    out = open(sys.argv[1], "a", encoding="utf-8")
    service = Service(bus, out)
    if bus.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE) != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        sys.exit("the name is taken")
    out.write("ready\n")
    out.flush()
    GLib.MainLoop().run()
    del service


main()

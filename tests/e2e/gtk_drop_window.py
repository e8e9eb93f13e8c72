#!/usr/bin/python3
"""A small GTK 3 window of another program that takes dropped files.

    gtk_drop_window.py OUTPUT X Y

The window (titled "Drop here", 240 x 200, its top left at X Y) accepts
text/uri-list drops, copy only. For each drop it appends one line to OUTPUT:
the action ("copy", "move", ...), a tab, and the list's bytes exactly as
received, hex-encoded (a name that is not UTF-8 stays as its bytes). The
window runs until it is killed.
"""

import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

ACTIONS = {
    Gdk.DragAction.COPY: "copy",
    Gdk.DragAction.MOVE: "move",
    Gdk.DragAction.LINK: "link",
    Gdk.DragAction.ASK: "ask",
}


def main() -> int:
    output, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    window = Gtk.Window(title="Drop here")
    window.set_default_size(240, 200)
    window.move(x, y)
    area = Gtk.Label(label="Drop here")
    window.add(area)
    uri_list = Gtk.TargetEntry.new("text/uri-list", Gtk.TargetFlags.OTHER_APP, 0)
    area.drag_dest_set(Gtk.DestDefaults.ALL, [uri_list], Gdk.DragAction.COPY)

    def received(_widget, context, _x, _y, data, _info, _time):
        action = ACTIONS.get(context.get_selected_action(), str(int(context.get_selected_action())))
        with open(output, "a", encoding="ascii") as out:
            out.write(f"{action}\t{bytes(data.get_data()).hex()}\n")
        # The drop is finished by GTK itself (DestDefaults.DROP).

    area.connect("drag-data-received", received)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""An assistive technology's side of the window, through the accessibility bus
only (pyatspi, the AT-SPI client library): finds the application, reads and
sets its objects, invokes their actions and follows its focus events.

  accessibility_client.py absent               no application "Quillmere" on the bus
  accessibility_client.py drive FOLDER WINDOW  the checks below, on a window
                                               showing FOLDER (X window WINDOW
                                               gets the keys)
  accessibility_client.py names LANGUAGE WINDOW every reachable node named, the
                                               splitters and close buttons in
                                               LANGUAGE ("en", "ja")
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

APPLICATION = "Quillmere"
FOLDER = ""


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        child = desktop.getChildAtIndex(i)
        if child is not None and child.name == APPLICATION:
            return child
    return None


def wait_for(what, condition, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            value = condition()
        except GLib.GError:
            # An object went away while the tree was walked (a folder's rows
            # replaced): walk it again.
            value = None
        if value:
            return value
        pump(0.1)
    fail(f"{what} (waited {seconds} s)")


def pump(seconds):
    """Lets the client's main loop deliver events for a while."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        time.sleep(0.01)


def descendants(root):
    """Every object under root, depth first, in their order."""
    found = []
    stack = [root]
    while stack:
        node = stack.pop()
        found.append(node)
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        stack.extend(reversed([c for c in children if c is not None]))
    return found[1:]


def rows(app):
    """The items' rows: list items, or in Details a table's rows."""
    return [o for o in descendants(app) if o.getRole() in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_ROW)
            and o.accessibleId.startswith("file-entry-")]


def row_name(row):
    # A row is named as a screen reader speaks it: "name, [Selected, ]type".
    return row.name.split(", ")[0]


def by_id(app, identifier):
    for o in descendants(app):
        if o.accessibleId == identifier:
            return o
    return None


def frame_name(app):
    return app.getChildAtIndex(0).name


def key(window, name):
    subprocess.run(["xdotool", "key", "--window", window, name], check=True)


def sorted_names(folder):
    # As the window lists a folder: folders first, then files, by name
    # without regard to case, and a known type's extension (".txt") hidden.
    entries = os.listdir(folder)
    folders = sorted((e for e in entries if os.path.isdir(os.path.join(folder, e))), key=str.casefold)
    files = sorted((e for e in entries if not os.path.isdir(os.path.join(folder, e))), key=str.casefold)
    return folders + [f.removesuffix(".txt") for f in files]


def invoke(obj, action_name):
    action = obj.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == action_name:
            if not action.doAction(i):
                fail(f"{action_name} on {obj.name} answered false")
            return
    fail(f"{obj.name} has no action {action_name}")


def selected_names(app):
    return [row_name(r) for r in rows(app) if r.getState().contains(pyatspi.STATE_SELECTED)]


def page_tabs(app):
    return [o for o in descendants(app) if o.getRole() == pyatspi.ROLE_PAGE_TAB]


def selected_tab(app):
    """The selected tab's identifier ("tab-2")."""
    return next((t.accessibleId for t in page_tabs(app) if t.getState().contains(pyatspi.STATE_SELECTED)), None)


def check_selection(app, expected):
    """A row's click selects it alone; the list's Selection adds, takes away,
    selects all and clears, and the rows' states follow."""
    first = next(r for r in rows(app) if row_name(r) == expected[2])
    items = first.parent
    if items.getRole() not in (pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE):
        fail(f"the rows are in a {items.getRoleName()}, not a list or a table")
    selection = items.querySelection()
    invoke(first, "click")
    wait_for(f"{expected[2]} selected alone by its click", lambda: selected_names(app) == [expected[2]])
    second = next(r for r in rows(app) if row_name(r) == expected[3])
    if not selection.selectChild(second.getIndexInParent()):
        fail("selecting a second row answered false")
    wait_for("two rows selected", lambda: selected_names(app) == expected[2:4] and selection.nSelectedChildren == 2)
    if not selection.deselectChild(first.getIndexInParent()):
        fail("deselecting a row answered false")
    wait_for(f"{expected[3]} selected alone", lambda: selected_names(app) == [expected[3]])
    if not selection.selectAll():
        fail("select all answered false")
    wait_for("every row selected", lambda: len(selected_names(app)) == len(rows(app)))
    if not selection.clearSelection():
        fail("clearing the selection answered false")
    wait_for("no row selected", lambda: selected_names(app) == [] and selection.nSelectedChildren == 0)


def check_details_table(app, folder):
    """Details is a table: its counts from the listing, each column's header
    once, a cell's text by its row and column."""
    table = wait_for("the Details table", lambda: next(
        (o for o in descendants(app) if o.getRole() == pyatspi.ROLE_TABLE), None)).queryTable()
    names = sorted_names(folder)
    if table.nRows != len(names):
        fail(f"the table has {table.nRows} rows, the folder {len(names)} items")
    headers = [table.getColumnHeader(c) for c in range(table.nColumns)]
    titles = [h.name.split(", ")[0] if h is not None else None for h in headers]
    all_headers = [o.name.split(", ")[0] for o in descendants(app) if o.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER]
    if None in titles or sorted(all_headers) != sorted(titles) or "Size" not in titles:
        fail(f"the table's headers are {titles}, the window's {all_headers}")
    size = titles.index("Size")
    cell = table.getAccessibleAt(2, size)
    if cell is None or cell.getRole() != pyatspi.ROLE_TABLE_CELL:
        fail(f"no cell at row 3, column Size: {cell}")
    text = cell.queryText().getText(0, -1)
    if text != "2 KB":
        fail(f"row 3's size reads {text!r}")
    name = table.getAccessibleAt(2, titles.index("Name")).queryText().getText(0, -1)
    if name != names[2]:
        fail(f"row 3's name reads {name!r}, not {names[2]!r}")
    # pyatspi gives the place after a success flag.
    if tuple(cell.queryTableCell().position)[-2:] != (2, size):
        fail(f"the cell says it is at {cell.queryTableCell().position}")


def check_extents(app, frame, window):
    """Each node says where it is: the window where X puts it, the rows and
    their cells inside it, one under the other (a magnifier follows them)."""
    geometry = subprocess.run(["xdotool", "getwindowgeometry", window], check=True, capture_output=True,
                              text=True).stdout
    position = next(line for line in geometry.splitlines() if "Position:" in line)
    x, y = (int(v) for v in position.split("Position:")[1].split("(")[0].strip().split(","))
    box = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if abs(box.x - x) > 2 or abs(box.y - y) > 2 or box.width < 500 or box.height < 400:
        fail(f"the window says it is at {box.x},{box.y} {box.width}x{box.height}, X puts it at {x},{y}")
    def inside(node):
        at = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return at.width > 0 and at.height > 0 and at.x >= box.x and at.y >= box.y and \
            at.x + at.width <= box.x + box.width and at.y + at.height <= box.y + box.height, at
    tops = []
    for row in rows(app)[:3]:
        ok, at = inside(row)
        if not ok:
            fail(f"the row {row.name!r} is at {at.x},{at.y} {at.width}x{at.height}, outside the window")
        tops.append(at.y)
        cell = next((row.getChildAtIndex(i) for i in range(row.childCount)), None)
        if cell is not None and not inside(cell)[0]:
            fail(f"a cell of {row.name!r} is outside the window")
    if tops != sorted(tops) or len(set(tops)) != len(tops):
        fail(f"the rows' tops are {tops}")
    # What is under a row's middle is that row (or a cell of it).
    at = rows(app)[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    hit = frame.queryComponent().getAccessibleAtPoint(at.x + 2, at.y + at.height // 2, pyatspi.DESKTOP_COORDS)
    if hit is None or (hit != rows(app)[0] and hit.parent != rows(app)[0]):
        fail(f"at the first row's left the window finds {hit.name if hit else None!r}")


def check_sort_header(app):
    """A column header's click sorts by it, as the pointer's does."""
    def header():
        return next((o for o in descendants(app) if o.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER
                     and o.name.startswith("Name, ")), None)
    name = wait_for("the Name column's header", header)
    if "sorted ascending" not in name.name:
        fail(f"the Name header reads {name.name!r}")
    before = [row_name(r) for r in rows(app)]
    invoke(name, "click")
    wait_for("the rows sorted by name descending", lambda: "sorted descending" in header().name
             and [row_name(r) for r in rows(app)] != before)
    invoke(header(), "click")
    wait_for("the rows sorted by name again", lambda: [row_name(r) for r in rows(app)] == before)


def check_tabs(app, window):
    """A tab's click switches to it; its close button closes it."""
    first = wait_for("the window's tab", lambda: page_tabs(app)[0] if len(page_tabs(app)) == 1 else None)
    first_id = first.accessibleId
    key(window, "ctrl+t")
    wait_for("a second tab, selected", lambda: len(page_tabs(app)) == 2 and selected_tab(app) != first_id)
    second_id = selected_tab(app)
    invoke(first, "click")
    wait_for(f"the first tab selected by its click", lambda: selected_tab(app) == first_id)
    close = by_id(app, "close-" + second_id)
    if close is None:
        fail("the second tab has no close button")
    # Each close button is named with its tab, apart from the other's.
    second_title = by_id(app, second_id).name
    if close.name != f"Close tab {second_title}":
        fail(f"the second tab's close button is named {close.name!r}")
    if by_id(app, "close-" + first_id).name != f"Close tab {first.name}":
        fail(f"the first tab's close button is named {by_id(app, 'close-' + first_id).name!r}")
    invoke(close, "click")
    wait_for("one tab left", lambda: len(page_tabs(app)) == 1 and selected_tab(app) == first_id)


def dialogs(app):
    return [o for o in descendants(app) if o.getRole() == pyatspi.ROLE_DIALOG]


def labels_under(node):
    return [o for o in descendants(node) if o.getRole() == pyatspi.ROLE_LABEL]


def button_under(node, name):
    return next((o for o in descendants(node) if o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name == name), None)


def focused_nodes(app):
    return [o for o in descendants(app) if o.getState().contains(pyatspi.STATE_FOCUSED)]


class FocusEvents:
    """The objects that gained the focus, as the bus announced them."""

    def __init__(self):
        self.gained = []
        pyatspi.Registry.registerEventListener(self.on_focus, "object:state-changed:focused")

    def on_focus(self, event):
        if event.detail1 == 1:
            self.gained.append(event.source)

    def close(self):
        pyatspi.Registry.deregisterEventListener(self.on_focus, "object:state-changed:focused")


def check_focus_follows_keys(app, window, keys, where):
    """Each key moves the one focus, and the bus says where it went."""
    events = FocusEvents()
    for name in keys:
        before = len(events.gained)
        key(window, name)
        wait_for(f"a focus event on {name} {where}", lambda: len(events.gained) > before, seconds=10)
        wait_for(f"one focused node after {name} {where}", lambda: len(focused_nodes(app)) == 1, seconds=10)
        focused = focused_nodes(app)[0]
        if events.gained[-1] != focused:
            fail(f"after {name} {where} the event named {events.gained[-1].name!r}, the focused node is "
                 f"{focused.name!r}")
    events.close()
    return focused


def check_names(app, window):
    """What a screen reader names: the address field at rest, a splitter as a
    splitter, the View menu by its title with its layouts as radio items, the
    current one checked."""
    field = wait_for("the address field", lambda: by_id(app, "address-input"))
    if not field.name:
        fail("the address field at rest has no name")
    splitter = next(o for o in descendants(app) if o.getRole() == pyatspi.ROLE_SLIDER)
    if not splitter.name.endswith(" splitter"):
        fail(f"a splitter is named {splitter.name!r}")
    view = wait_for("the command bar's View", lambda: next(
        (o for o in descendants(app) if o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name == "View"), None))
    invoke(view, "click")
    menu = wait_for("the View menu", lambda: next(
        (o for o in descendants(app) if o.getRole() == pyatspi.ROLE_MENU and o.name == "View"), None))
    radios = wait_for("the View menu's layouts", lambda: [
        o for o in descendants(menu) if o.getRole() == pyatspi.ROLE_RADIO_MENU_ITEM] or None)
    checked = [o.name for o in radios if o.getState().contains(pyatspi.STATE_CHECKED)]
    if len(radios) < 8 or checked != ["Details"]:
        fail(f"the View menu's layouts are {[o.name for o in radios]}, checked {checked}")
    unnamed = [o.getRoleName() for o in descendants(app) if o.getRole() == pyatspi.ROLE_MENU and not o.name]
    if unnamed:
        fail(f"menus without a name: {unnamed}")
    key(window, "Escape")
    wait_for("the View menu closed", lambda: not any(o.getRole() == pyatspi.ROLE_MENU for o in descendants(app)))


# What the checks of names expect in each language the window is run in.
SPLITTER_SUFFIX = {"en": " splitter", "ja": " の分割バー"}
CLOSE_TAB = {"en": "Close tab {name}", "ja": "タブ {name} を閉じる"}
REACHABLE = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_CHECK_BOX,
             pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_TEXT, pyatspi.ROLE_SLIDER, pyatspi.ROLE_MENU,
             pyatspi.ROLE_LIST, pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_RADIO_BUTTON)


def check_every_name(app, window, language):
    """Walks the whole window: every node a user can reach has a name; the
    splitters and the tabs' close buttons are named in the language."""
    wait_for("the window's rows", lambda: len(rows(app)) >= 3)
    key(window, "ctrl+t")
    wait_for("two tabs", lambda: len(page_tabs(app)) == 2)
    unnamed = [f"{o.getRoleName()} {o.accessibleId!r}" for o in descendants(app)
               if o.getRole() in REACHABLE and not o.name.strip()]
    if unnamed:
        fail(f"unnamed in {language}: {unnamed}")
    splitters = [o.name for o in descendants(app) if o.getRole() == pyatspi.ROLE_SLIDER]
    if not splitters or any(not name.endswith(SPLITTER_SUFFIX[language]) for name in splitters):
        fail(f"the splitters in {language} are named {splitters}")
    for tab in page_tabs(app):
        close = by_id(app, "close-" + tab.accessibleId)
        if close is None or close.name != CLOSE_TAB[language].format(name=tab.name):
            fail(f"the close button of {tab.name!r} in {language} is named {close.name if close else None!r}")
    close = by_id(app, "close-" + selected_tab(app))
    invoke(close, "click")
    wait_for("one tab", lambda: len(page_tabs(app)) == 1)


class CaretEvents:
    """Where the bus said a text's caret went, and its selection changes."""

    def __init__(self):
        self.moved = []
        self.selections = 0
        pyatspi.Registry.registerEventListener(self.on_event, "object:text-caret-moved",
                                               "object:text-selection-changed")

    def on_event(self, event):
        if event.type == "object:text-caret-moved":
            self.moved.append(event.detail1)
        else:
            self.selections += 1

    def close(self):
        pyatspi.Registry.deregisterEventListener(self.on_event, "object:text-caret-moved",
                                                 "object:text-selection-changed")


def check_caret(field, window, stem):
    """A field being edited gives its caret and selection in characters: the
    rename starts with the name before its extension selected; End and
    Shift+Home move them, and the bus says so."""
    text = field.queryText()
    def caret():
        selections = [tuple(text.getSelection(i)) for i in range(text.getNSelections())]
        return text.caretOffset, selections
    whole = len(text.getText(0, -1))
    offset, selections = wait_for("the rename field's selection", lambda: caret() if caret()[1] else None)
    if selections != [(0, len(stem))] or offset not in (0, len(stem)):
        fail(f"the rename field's caret is at {offset}, its selection {selections}, not {stem!r} selected")
    events = CaretEvents()
    key(window, "End")
    wait_for("the caret at the end, nothing selected", lambda: caret() == (whole, []))
    wait_for("the caret's move said", lambda: whole in events.moved and events.selections >= 1, seconds=10)
    key(window, "shift+Home")
    wait_for("everything selected from the start", lambda: caret() == (0, [(0, whole)]))
    wait_for("the caret's move to the start said", lambda: events.moved[-1:] == [0], seconds=10)
    events.close()


def check_rename(app, window, name):
    """The rename field is editable over the bus; its activate renames."""
    row = next(r for r in rows(app) if row_name(r) == name)
    invoke(row, "click")
    wait_for(f"{name} selected", lambda: selected_names(app) == [name])
    key(window, "F2")
    field = wait_for("the rename field", lambda: by_id(app, "rename-input"))
    if not field.getState().contains(pyatspi.STATE_EDITABLE):
        fail("the rename field is not editable")
    if not field.name:
        fail("the rename field has no name")
    check_caret(field, window, name)
    wanted = name + "-renamed.txt"
    if not field.queryEditableText().setTextContents(wanted):
        fail("the rename field refused the text")
    wait_for("the rename field holding the new name", lambda: field.queryText().getText(0, -1) == wanted)
    invoke(field, "activate")
    wait_for(f"{name}.txt renamed {wanted}", lambda: os.path.exists(os.path.join(FOLDER, wanted))
             and not os.path.exists(os.path.join(FOLDER, name + ".txt")))
    wait_for("the rename field gone", lambda: by_id(app, "rename-input") is None)


def check_dialogs_speak(app, window, expected):
    """The delete confirmation says what it asks and what goes; Properties
    gives its facts as label and value; the status bar reads its text."""
    target = expected[4]
    row = next(r for r in rows(app) if row_name(r) == target)
    invoke(row, "click")
    wait_for(f"{target} selected", lambda: selected_names(app) == [target])
    status = wait_for("the status bar", lambda: next(
        (o for o in descendants(app) if o.getRole() == pyatspi.ROLE_STATUS_BAR), None))
    wait_for("the status bar saying one item is selected", lambda: "1 item selected" in status.name)

    key(window, "Delete")
    dialog = wait_for("the delete confirmation", lambda: dialogs(app)[0] if dialogs(app) else None)
    question = "Are you sure you want to move this file to the Trash?"
    if question not in dialog.description:
        fail(f"the delete confirmation describes itself as {dialog.description!r}")
    if target not in dialog.description:
        fail(f"the delete confirmation's description does not name {target}: {dialog.description!r}")
    texts = [label.name for label in labels_under(dialog)]
    if question not in texts or not any(target in text for text in texts):
        fail(f"the delete confirmation's labels are {texts}")
    invoke(button_under(dialog, "No"), "click")
    wait_for("the delete confirmation gone", lambda: not dialogs(app))
    if not os.path.exists(os.path.join(FOLDER, target + ".txt")):
        fail(f"{target} went although No was chosen")

    key(window, "alt+Return")
    properties = wait_for("the Properties dialog", lambda: dialogs(app)[0] if dialogs(app) else None)
    def fact(label):
        found = labels_under(properties)
        for i, node in enumerate(found[:-1]):
            if node.name.rstrip(":") == label and found[i + 1].description == node.name:
                return found[i + 1].name
        return None
    kind = wait_for("the Properties' Type and its value", lambda: fact("Type"))
    # The dialog's ring and the bus's focus go together: on its control, in it.
    first = wait_for("one focused node in Properties", lambda: focused_nodes(app)[0]
                     if len(focused_nodes(app)) == 1 else None)
    if first not in descendants(properties):
        fail(f"with Properties open the focus is on {first.name!r}, outside it")
    last = check_focus_follows_keys(app, window, ["Tab", "Tab", "shift+Tab"], "in Properties")
    if last not in descendants(properties):
        fail(f"Tab in Properties took the focus to {last.name!r}, outside it")
    if "Text" not in kind:
        fail(f"the Properties say the type is {kind!r}")
    if fact("Location") != FOLDER:
        fail(f"the Properties say the location is {fact('Location')!r}")
    invoke(button_under(properties, "OK"), "click")
    wait_for("the Properties gone", lambda: not dialogs(app))
    # Closed, the focus is back in the window, on one node.
    wait_for("one focused node after Properties closed", lambda: len(focused_nodes(app)) == 1)
    check_focus_follows_keys(app, window, ["F6", "F6", "F6"], "in the window")
    # Tab walks the controls of the regions, Shift+Tab back to where it began.
    start = focused_nodes(app)[0]
    check_focus_follows_keys(app, window, ["Tab", "Tab", "Tab", "shift+Tab", "shift+Tab", "shift+Tab"],
                             "on Tab in the window")
    wait_for("the focus back where Tab began", lambda: focused_nodes(app) == [start])


def attributes(obj):
    return dict(pair.split(":", 1) for pair in obj.getAttributes())


def check_navigation_tree(app, folder_name, subfolder):
    """The navigation pane is a tree: a folder row expands and collapses by
    its actions, its rows say their level and place, and "click" opens one."""
    pane = wait_for("the navigation pane's tree", lambda: next(
        (o for o in descendants(app) if o.getRole() == pyatspi.ROLE_TREE), None))
    def tree_row(name):
        return next((o for o in descendants(pane) if o.getRole() == pyatspi.ROLE_TREE_ITEM
                     and o.name.split(", ")[0] == name and o.accessibleId.startswith("navigation-folder-")), None)
    row = wait_for(f"the tree row {folder_name}", lambda: tree_row(folder_name))
    wait_for(f"{folder_name} collapsed", lambda: row.getState().contains(pyatspi.STATE_COLLAPSED))
    if not row.getState().contains(pyatspi.STATE_EXPANDABLE):
        fail(f"the tree row {folder_name} is not expandable")
    invoke(row, "expand")
    wait_for(f"{folder_name} expanded by its action", lambda: row.getState().contains(pyatspi.STATE_EXPANDED))
    child = wait_for(f"the tree row {subfolder}", lambda: tree_row(subfolder))
    level = int(attributes(row)["level"])
    if int(attributes(child).get("level", 0)) != level + 1 or attributes(child).get("posinset") != "1" \
            or attributes(child).get("setsize") != "1":
        fail(f"{subfolder} says {attributes(child)} under {folder_name} at level {level}")
    invoke(row, "collapse")
    wait_for(f"{folder_name} collapsed by its action", lambda: row.getState().contains(pyatspi.STATE_COLLAPSED))
    invoke(row, "click")
    wait_for(f"the window titled {folder_name}", lambda: frame_name(app) == folder_name)


def drive(folder, window):
    app = wait_for("the application on the accessibility bus", application)
    frame = app.getChildAtIndex(0)
    if frame.getRole() != pyatspi.ROLE_FRAME:
        fail(f"the application's child is a {frame.getRoleName()}, not a frame")

    # 1. The first five rows are the folder's first five names.
    expected = sorted_names(folder)[:5]
    names = wait_for("five rows", lambda: [row_name(r) for r in rows(app)][:5] if len(rows(app)) >= 5 else None)
    if names != expected:
        fail(f"the rows are {names}, the folder's names {expected}")
    row = rows(app)[0]
    states = row.getState()
    for state in (pyatspi.STATE_FOCUSABLE, pyatspi.STATE_SELECTABLE, pyatspi.STATE_ENABLED, pyatspi.STATE_SHOWING):
        if not states.contains(state):
            fail(f"the first row lacks the state {state}")

    # 2. Down moves the focus from row to row, and the bus says so.
    focused = []

    def on_focus(event):
        if event.detail1 == 1 and event.source.getRole() in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_ROW):
            focused.append(row_name(event.source))

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    for _ in range(3):
        key(window, "Down")
        pump(0.4)
    wait_for("three focus events", lambda: len(focused) >= 3, seconds=10)
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    if focused[:3] != expected[:3]:
        fail(f"the focus went to {focused[:3]}, not {expected[:3]}")

    check_selection(app, expected)
    check_details_table(app, folder)
    check_extents(app, frame, window)
    check_names(app, window)
    check_every_name(app, window, "en")
    check_dialogs_speak(app, window, expected)
    check_rename(app, window, expected[4])
    check_sort_header(app)
    check_tabs(app, window)

    # 3. A splitter takes a width and the pane is that wide at once (in the
    # frame after, not when the next request comes); past its limit it stops
    # there.
    splitter = wait_for("a pane border", lambda: next(
        (o for o in descendants(app) if o.getRole() == pyatspi.ROLE_SLIDER), None))
    value = splitter.queryValue()
    low, high = value.minimumValue, value.maximumValue
    if not low < high:
        fail(f"the splitter's limits are {low} and {high}")
    wanted = round((low + high) / 2)
    value.currentValue = wanted
    wait_for(f"the pane {wanted} wide", lambda: abs(splitter.queryValue().currentValue - wanted) < 0.5,
             seconds=1.5)
    value.currentValue = high + 500
    wait_for("the pane at its widest", lambda: abs(splitter.queryValue().currentValue - high) < 0.5,
             seconds=1.5)

    # 4. "open" on a folder's row shows that folder.
    first_folder = expected[0]
    target = next(r for r in rows(app) if row_name(r) == first_folder)
    invoke(target, "open")
    inner = sorted_names(os.path.join(folder, first_folder))
    wait_for(f"the rows of {first_folder}", lambda: [row_name(r) for r in rows(app)] == inner)
    wait_for(f"the window titled {first_folder}", lambda: frame_name(app) == first_folder)

    # 5. The address field, at rest, takes a path (as typed), and its
    # "activate" (its Enter) goes there: no key pressed.
    field = wait_for("the address field", lambda: by_id(app, "address-input"))
    other = expected[1]
    destination = os.path.join(folder, other)
    if not field.queryEditableText().setTextContents(destination):
        fail("the address field refused the text")
    wait_for("the address field holding the path", lambda: field.queryText().getText(0, -1) == destination)
    invoke(field, "activate")
    wait_for(f"the window titled {other}", lambda: frame_name(app) == other)
    wait_for(f"the rows of {other}",
             lambda: [row_name(r) for r in rows(app)] == sorted_names(destination))
    check_navigation_tree(app, expected[0], "Seeds")
    print("accessibility client: all checks passed")


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "absent":
        # Long enough for a window that would register to have done so.
        pump(2)
        if application() is not None:
            fail("the application is on the bus while assistive technology is off")
        return
    if len(sys.argv) == 4 and sys.argv[1] == "names":
        app = wait_for("the application on the accessibility bus", application)
        check_every_name(app, sys.argv[3], sys.argv[2])
        print("accessibility client: names checked")
        return
    if len(sys.argv) == 4 and sys.argv[1] == "drive":
        global FOLDER
        FOLDER = sys.argv[2]
        drive(sys.argv[2], sys.argv[3])
        return
    fail(__doc__)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Walks Vantro's screens with the keyboard and reads each stop over AT-SPI.

Run by scripts/a11y-walk inside a D-Bus session with the accessibility bus
and an X server of the size to walk (DISPLAY). It starts the application
(once to make its database, which a11y_seed.py then fills, and again for the
walk), switches the theme, opens each screen from the side bar or the
dashboard and presses Tab until the focus comes back to the first stop. At
every stop it reads the focused accessible and checks:

- the application shows exactly one window in the accessibility tree;
- the focus event came from an object that has the focused state;
- the stop has a name (its own or its label's);
- the stop lies inside the window and inside every element that holds it;
- the stop is reached from the window through its parents.

Once per screen the window's tree is read whole, and a control found twice
in it (the same role, name and place) is reported. On the screens with a
search, Tab to "Search" and Enter must leave the focus in the search field
(what is typed goes there); the search is then walked as a screen.

    a11y_walk.py --vantro BIN --out DIR --size WxH --theme light|dark [--screens A,B]
"""

import argparse
import os
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no cache folder left in the checkout
import a11y_seed  # noqa: E402

SIDE_BAR = [
    "Dashboard", "Add Stock", "Backup & Restore", "Categories", "Customers", "Employees",
    "Invoices", "Products", "Suppliers", "Profit and Loss", "General Ledger", "Sales Ledger",
    "Purchase Ledger",
]
# Screens opened from the dashboard: (name in the report, the dashboard button).
FROM_DASHBOARD = [
    ("Till", "Sell To Customer"),
    ("Messages", "Messages"),
    ("Orders", "Orders"),
    ("Notifications", "Notifications"),
    ("Edit store", "Edit store"),
]
# Screens whose search is opened by keyboard (Tab to "Search", Enter) and walked.
WITH_SEARCH = ["Add Stock", "Customers", "Invoices", "Products", "Suppliers", "Till"]
SCREENS = SIDE_BAR + [screen for screen, _ in FROM_DASHBOARD]
MAX_STOPS = 400
# Reading a window's tree stops after this many elements or seconds.
MAX_ELEMENTS = 20000
MAX_SCAN_SECONDS = 30
SCREEN = Atspi.CoordType.SCREEN


class Walk:
    def __init__(self, args):
        self.args = args
        self.width, self.height = (int(v) for v in args.size.split("x"))
        self.out = args.out
        self.report = []
        self.faults = 0
        self.focus_events = []
        self.proc = None
        self.app = None
        self.window_id = None
        os.makedirs(self.out, exist_ok=True)

    # -- output -------------------------------------------------------------

    def say(self, line):
        self.report.append(line)
        print(line, flush=True)

    def fault(self, line):
        self.faults += 1
        self.say("  FAULT " + line)

    def shot(self, name):
        path = os.path.join(self.out, name + ".png")
        subprocess.run(["import", "-window", "root", path], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    # -- the application ----------------------------------------------------

    def app_env(self):
        env = dict(os.environ)
        env["QT_QPA_PLATFORM"] = "xcb"
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env.pop("VANTRO_SERVICE_URL", None)
        return env

    def database(self):
        base = os.environ.get("XDG_DATA_HOME") or os.path.expanduser("~/.local/share")
        return os.path.join(base, "Vantro", "Vantro", "kelvatrond_db7")

    def prepare(self):
        """Lets the application make its database, then fills it."""
        env = self.app_env()
        env["VANTRO_QUIT_WHEN_READY"] = "1"
        subprocess.run([self.args.vantro], env=env, timeout=120, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        a11y_seed.main_with(self.database())

    def start(self):
        log = open(os.path.join(self.out, "vantro.log"), "w")
        self.proc = subprocess.Popen([self.args.vantro], env=self.app_env(), stdout=log,
                                     stderr=subprocess.STDOUT)
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                str(self.proc.pid)], capture_output=True, text=True, timeout=60)
        if not found.stdout.split():
            raise RuntimeError("the application showed no window")
        self.window_id = found.stdout.split()[0]
        # No window manager: the window is placed and sized by hand to fill
        # the screen, and given the keyboard.
        xdo("windowmove", self.window_id, "0", "0")
        xdo("windowsize", self.window_id, str(self.width), str(self.height))
        xdo("windowfocus", "--sync", self.window_id)
        # The pointer rests on the window's last pixel, where no tooltip waits.
        xdo("mousemove", str(self.width - 1), str(self.height - 1))
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            self.app = self.find_app()
            if self.app and self.find(lambda a: name_of(a) in ("Dashboard", "Open menu",
                                                                 "Menu")):
                break
            pump(0.2)
        else:
            raise RuntimeError("the shell did not come up")
        pump(1.0)

    def stop(self):
        if self.proc:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()

    def find_app(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app and app.get_process_id() == self.proc.pid:
                    return app
            except GLib.Error:
                continue
        return None

    def windows(self):
        result = []
        for i in range(self.app.get_child_count()):
            child = self.app.get_child_at_index(i)
            if child is not None:
                result.append(child)
        return result

    # -- reading the tree ---------------------------------------------------

    def find(self, test, root=None, limit=6000):
        """The first showing element, breadth first, that passes the test."""
        queue = [root] if root else self.windows()
        seen = 0
        while queue and seen < limit:
            node = queue.pop(0)
            seen += 1
            try:
                states = node.get_state_set()
                if not states.contains(Atspi.StateType.SHOWING) and node.get_role() not in (
                        Atspi.Role.FRAME, Atspi.Role.WINDOW):
                    continue
                if test(node):
                    return node
                for i in range(node.get_child_count()):
                    child = node.get_child_at_index(i)
                    if child is not None:
                        queue.append(child)
            except GLib.Error:
                continue
        return None

    def scan_twice(self, screen):
        """Controls found twice in the window's tree: same role, name and place."""
        seen = {}
        count = 0
        started = time.monotonic()
        stack = list(self.windows())
        while stack:
            if count >= MAX_ELEMENTS or time.monotonic() - started >= MAX_SCAN_SECONDS:
                self.fault(f"{screen}: the tree was read only in part ({count} elements in "
                           f"{time.monotonic() - started:.0f} s): twice-found controls may be "
                           f"missed")
                break
            node = stack.pop()
            count += 1
            try:
                states = node.get_state_set()
                if states.contains(Atspi.StateType.FOCUSABLE) and \
                        states.contains(Atspi.StateType.SHOWING):
                    key = (node.get_role_name(), name_of(node), rect(node))
                    seen[key] = seen.get(key, 0) + 1
                for i in range(node.get_child_count()):
                    child = node.get_child_at_index(i)
                    if child is not None:
                        stack.append(child)
            except GLib.Error:
                continue
        for (role, name, place), times in sorted(seen.items()):
            if times > 1:
                self.fault(f"{screen}: {role} '{name}' at {fmt(place)} is in the tree "
                           f"{times} times")
        return count

    # -- moving -------------------------------------------------------------

    def press(self, node):
        try:
            node.do_action(0)
            return True
        except (GLib.Error, AttributeError):
            return False

    def button(self, name):
        return self.find(lambda a: name_of(a) == name and a.get_role() in (
            Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.LIST_ITEM,
            Atspi.Role.MENU_ITEM, Atspi.Role.PAGE_TAB, Atspi.Role.CHECK_BOX))

    def open_side_bar_entry(self, entry):
        """Presses the side bar's entry: in the drawer behind "Menu" on a narrow
        window, and from a screen without either, back until one shows."""
        for _ in range(5):
            target = self.button(entry)
            if target is not None:
                self.press(target)
                pump(1.2)
                return True
            menu = self.find(lambda a: name_of(a) in ("Open menu", "Menu") and a.get_role() in (
                Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON))
            if menu is not None:
                self.press(menu)
                pump(0.8)
                target = self.button(entry)
                if target is not None:
                    continue
                xdo("key", "Escape")  # a drawer without the entry: closed again
                pump(0.5)
            back = self.find(lambda a: name_of(a) in ("Back", "Go back") and
                             a.get_role() == Atspi.Role.PUSH_BUTTON)
            if back is None:
                return False
            self.press(back)
            pump(1.0)
        return False

    def set_theme(self, dark):
        def switch():
            return self.find(lambda a: a.get_role() in (
                Atspi.Role.TOGGLE_BUTTON, Atspi.Role.CHECK_BOX,
                Atspi.Role.PUSH_BUTTON) and "dark" in name_of(a).lower())
        node = switch()
        if node is None:
            menu = self.find(lambda a: name_of(a) in ("Open menu", "Menu"))
            if menu is not None:
                self.press(menu)
                pump(0.8)
                node = switch()
        if node is None:
            self.fault("theme: no dark mode switch found")
            return
        on = node.get_state_set().contains(Atspi.StateType.CHECKED)
        if on != dark:
            self.press(node)
        pump(1.0)
        xdo("key", "Escape")
        pump(0.5)

    # -- the walk -----------------------------------------------------------

    def on_focus(self, event):
        if event.detail1 == 1:
            self.focus_events.append(event.source)

    def tab(self):
        """Presses Tab and answers the element the last focus event named."""
        self.focus_events.clear()
        xdo("key", "Tab")
        deadline = time.monotonic() + 2.0
        quiet_after = None
        while time.monotonic() < deadline:
            ctx = GLib.MainContext.default()
            while ctx.pending():
                ctx.iteration(False)
            if self.focus_events:
                if quiet_after is None:
                    quiet_after = time.monotonic() + 0.06
                elif time.monotonic() > quiet_after:
                    break
            time.sleep(0.005)
        return self.focus_events[-1] if self.focus_events else None

    def check_stop(self, screen, index, node, window_rect):
        try:
            role = node.get_role_name()
            name = name_of(node)
            label = labelled_name(node) if not name else ""
            place = rect(node)
            states = node.get_state_set()
        except GLib.Error as error:
            self.fault(f"{screen} stop {index}: the focused element cannot be read ({error})")
            return None
        shown = name or (f"[label] {label}" if label else "")
        self.say(f"  {index:3d} {role:14s} {fmt(place):22s} {shown}")
        where = f"{screen} stop {index} ({role} '{shown}')"
        windows = self.windows()
        if len(windows) != 1:
            kinds = ", ".join(f"{w.get_role_name()} '{name_of(w)}'" for w in windows)
            self.fault(f"{where}: {len(windows)} windows in the tree: {kinds}")
        if not states.contains(Atspi.StateType.FOCUSED):
            self.fault(f"{where}: the focus event's element is not focused")
        if not name and not label:
            self.fault(f"{where}: no name")
        if place[2] <= 0 or place[3] <= 0:
            self.fault(f"{where}: no size {fmt(place)}")
        elif not inside(place, window_rect):
            self.fault(f"{where}: at {fmt(place)}, outside the window {fmt(window_rect)}")
        else:
            holder = clipping_holder(node, place)
            if holder:
                self.fault(f"{where}: at {fmt(place)}, outside {holder}")
        top = top_of(node)
        if top is None:
            self.fault(f"{where}: not reached from the window through its parents")
        elif windows and not any(same(top, w) for w in windows[:1]):
            self.fault(f"{where}: under '{name_of(top)}', not under the window")
        return (role, name or label, place, key_of(node))

    def walk_screen(self, screen, heading=True):
        if heading:
            self.say(f"== {screen}")
        pump(0.5)
        self.shot(f"{slug(screen)}")
        windows = self.windows()
        if not windows:
            self.fault(f"{screen}: no window in the tree")
            return
        window_rect = rect(windows[0])
        self.say(f"  window {fmt(window_rect)}; {len(windows)} window(s) in the tree")
        if self.args.dump:
            self.dump(slug(screen))
        nodes = self.scan_twice(screen)
        self.say(f"  {nodes} elements read")
        first = None
        # A page opened from a control that had the focus gives its first
        # stop the focus as it opens: the walk starts there, and where that
        # stop is the page's only one, Tab moves nothing.
        opened_on = self.focus_events[-1] if self.focus_events else None
        last = opened_on if opened_on is not None and focused(opened_on) else None
        seen_keys = set()
        missing = 0
        shot_fault = False
        started = time.monotonic()
        for index in range(1, MAX_STOPS + 1):
            node = self.tab()
            if node is None and last is not None and focused(last):
                # Tab moved nothing: the focused control is the page's one stop.
                self.say(f"  wrapped after {index - 1} stop(s): the focus stays")
                break
            if node is None:
                missing += 1
                self.fault(f"{screen} stop {index}: no focus event after Tab")
                if missing >= 3:
                    self.say("  (focus stuck: walk ended)")
                    break
                continue
            faults_before = self.faults
            stop = self.check_stop(screen, index, node, window_rect)
            if stop is None:
                continue
            if self.faults > faults_before and not shot_fault:
                shot_fault = True
                self.shot(f"{slug(screen)}-fault-{index}")
                if self.args.dump:
                    self.dump(f"{slug(screen)}-fault-{index}")
            key = stop[3]
            last = node
            if first is None:
                first = key
            elif key == first:
                self.say(f"  wrapped after {index - 1} stops "
                         f"({(time.monotonic() - started) / index * 1000:.0f} ms a stop)")
                break
            elif key in seen_keys:
                self.fault(f"{screen} stop {index}: reached again before the first stop "
                           f"(a loop in the Tab order)")
                break
            seen_keys.add(key)
        else:
            self.fault(f"{screen}: the focus did not come back to the first stop within "
                       f"{MAX_STOPS} stops")

    def dump(self, name):
        """Writes the window's tree, one element a line, to OUT/<name>.tree."""
        lines = []

        def visit(node, depth):
            try:
                states = node.get_state_set()
                marks = "".join(m for m, s in (("S", Atspi.StateType.SHOWING),
                                               ("F", Atspi.StateType.FOCUSABLE),
                                               ("*", Atspi.StateType.FOCUSED))
                                if states.contains(s))
                lines.append(f"{'  ' * depth}{node.get_role_name()} '{name_of(node)}' "
                             f"{fmt(rect(node))} {marks}")
                for i in range(node.get_child_count()):
                    child = node.get_child_at_index(i)
                    if child is not None and len(lines) < 20000:
                        visit(child, depth + 1)
            except GLib.Error:
                lines.append(f"{'  ' * depth}(unreadable)")
        visit(self.app, 0)
        with open(os.path.join(self.out, name + ".tree"), "w") as f:
            f.write("\n".join(lines) + "\n")

    def search_by_keyboard(self, screen):
        """Tab to "Search" and Enter: the search field must take the keys, the
        page keep its window's layout; then the search is walked and closed."""
        name = f"{screen} search"
        node = None
        first = None
        missing = 0
        for _ in range(MAX_STOPS):
            node = self.tab()
            if node is None:
                # No focus event three times running: the focus is stuck or
                # the X server is gone.
                missing += 1
                if missing >= 3:
                    break
                continue
            missing = 0
            if name_of(node) == "Search" and node.get_role() == Atspi.Role.PUSH_BUTTON:
                break
            key = key_of(node)
            if first is None:
                first = key
            elif key == first:
                break  # the whole Tab order went by
        else:
            node = None
        if node is None or name_of(node) != "Search":
            self.fault(f"{name}: Tab never reached 'Search'")
            return
        self.focus_events.clear()
        xdo("key", "Return")
        pump(1.0)
        focus = self.focus_events[-1] if self.focus_events else node
        self.say(f"== {name}")
        self.say(f"  Enter on 'Search': the focus on {focus.get_role_name()} '{name_of(focus)}'")
        if focus.get_role() not in (Atspi.Role.ENTRY, Atspi.Role.TEXT,
                                    Atspi.Role.PASSWORD_TEXT) or not focused(focus):
            self.fault(f"{name}: after Enter on 'Search' the focus is on "
                       f"{focus.get_role_name()} '{name_of(focus)}', not in the search field: "
                       f"what is typed is lost")
        self.walk_screen(name, heading=False)
        close = self.button("Close search")
        if close is not None:
            self.press(close)
            pump(1.0)

    def run(self):
        listener = Atspi.EventListener.new(self.on_focus)
        listener.register("object:state-changed:focused")
        theme = self.args.theme
        self.say(f"# Vantro keyboard walk {self.width}x{self.height} {theme}")
        wanted = set(self.args.screens.split(",")) if self.args.screens else None
        try:
            self.prepare()
            self.start()
            if self.args.dump:
                self.dump("start")
            self.set_theme(theme == "dark")
            for entry in SIDE_BAR:
                if wanted and entry not in wanted:
                    continue
                if not self.open_side_bar_entry(entry):
                    self.fault(f"{entry}: not found in the side bar")
                    continue
                self.walk_screen(entry)
                if entry in WITH_SEARCH:
                    self.search_by_keyboard(entry)
            for screen, button in FROM_DASHBOARD:
                if wanted and screen not in wanted:
                    continue
                if not self.open_side_bar_entry("Dashboard"):
                    self.fault(f"{screen}: the dashboard could not be opened")
                    continue
                target = self.button(button)
                if target is None:
                    self.fault(f"{screen}: no '{button}' on the dashboard")
                    continue
                self.press(target)
                pump(1.2)
                self.walk_screen(screen)
                if screen in WITH_SEARCH:
                    self.search_by_keyboard(screen)
        except Exception as error:  # the walk ended early: said in the report
            self.fault(f"the walk stopped: {type(error).__name__}: {error}")
        finally:
            self.say(f"# {self.faults} fault(s)")
            with open(os.path.join(self.out, "report.txt"), "w") as f:
                f.write("\n".join(self.report) + "\n")
            try:
                listener.deregister("object:state-changed:focused")
            except GLib.Error:
                pass  # the accessibility bus is gone already
            self.stop()
        return 1 if self.faults else 0


# -- helpers ----------------------------------------------------------------

def xdo(*args):
    subprocess.run(["xdotool", *args], check=False)


def pump(seconds):
    ctx = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while ctx.pending():
            ctx.iteration(False)
        time.sleep(0.01)


def name_of(node):
    try:
        return (node.get_name() or "").strip()
    except GLib.Error:
        return ""


def focused(node):
    try:
        return node.get_state_set().contains(Atspi.StateType.FOCUSED)
    except GLib.Error:
        return False


def labelled_name(node):
    try:
        for relation in node.get_relation_set():
            if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
                for i in range(relation.get_n_targets()):
                    text = name_of(relation.get_target(i))
                    if text:
                        return text
    except GLib.Error:
        pass
    return ""


def rect(node):
    e = node.get_extents(SCREEN)
    return (e.x, e.y, e.width, e.height)


def fmt(r):
    return f"{r[0]},{r[1]} {r[2]}x{r[3]}"


def inside(inner, outer):
    return (inner[0] >= outer[0] and inner[1] >= outer[1] and
            inner[0] + inner[2] <= outer[0] + outer[2] and
            inner[1] + inner[3] <= outer[1] + outer[3])


def clipping_holder(node, place):
    """The first element holding the node that does not hold its rectangle."""
    parent = node.get_parent()
    while parent is not None:
        try:
            role = parent.get_role()
            if role == Atspi.Role.APPLICATION:
                return None
            outer = rect(parent)
            # Elements without a place of their own (a list's item groups) hold nothing.
            if outer[2] > 0 and outer[3] > 0 and not inside(place, outer):
                return f"{parent.get_role_name()} '{name_of(parent)}' at {fmt(outer)}"
            parent = parent.get_parent()
        except GLib.Error:
            return None
    return None


def top_of(node):
    """The element right under the application, reached through the parents."""
    last = node
    parent = node.get_parent()
    for _ in range(200):
        if parent is None:
            return None
        if parent.get_role() == Atspi.Role.APPLICATION:
            return last
        last, parent = parent, parent.get_parent()
    return None


def key_of(node):
    """What tells one stop from another: a list may show other records in the
    same card as it scrolls, so the element's path and its name."""
    return (getattr(node, "path", None), node.get_role_name(), name_of(node))


def same(a, b):
    return key_of(a) == key_of(b)


def slug(text):
    return "".join(c.lower() if c.isalnum() else "-" for c in text).strip("-")


def main():
    # Ctrl-C ends the walk at once, even when started from a shell that
    # ignores it (a background job); scripts/a11y-walk stops what is left.
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    if sys.argv[1:] == ["--list-screens"]:
        print("\n".join(SCREENS))
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("--vantro", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--size", required=True)
    parser.add_argument("--theme", choices=["light", "dark"], default="light")
    parser.add_argument("--screens", default="")
    parser.add_argument("--dump", action="store_true",
                        help="write the tree of each screen to OUT/<screen>.tree")
    args = parser.parse_args()
    unknown = [s for s in args.screens.split(",") if s and s not in SCREENS]
    if unknown:
        parser.error(f"no such screen: {', '.join(unknown)}")
    Atspi.init()
    sys.exit(Walk(args).run())


if __name__ == "__main__":
    main()

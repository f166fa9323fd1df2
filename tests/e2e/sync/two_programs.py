"""Two running copies of the program on one virtual display, each with its own home and data
folders, its own computer name (a UTS namespace of its own) and one shared discovery folder, told
apart by process id: their windows through xdotool, their widgets over the accessibility bus.
"""

import glob
import os
import subprocess
import time

import driving
import start_test as start
from driving import ScreenReader

MENUS = ("menu", "menu item")
WHATS_NEW = "What's New in Tallomir"


class ProgramReader(ScreenReader):
    """The accessibility tree of one of the two programs, told apart by process id."""

    def __init__(self, pid):
        super().__init__()
        self.pid = pid

    def application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return app
            except Exception:
                continue
        return None

    def texts(self, role):
        """The names of the showing nodes of a role, cells included."""
        found = []
        for node in self.walk(self.application()):
            try:
                if node.getRoleName() == role and node.getState().contains(self.pyatspi.STATE_SHOWING):
                    found.append((node.name or "").strip())
            except Exception:
                continue
        return found

    def showing(self, name, roles):
        """Every showing node of that name and role, in the tree's order."""
        found = []
        for node in self.walk(self.application()):
            try:
                if ((node.name or "").strip() == name and node.getRoleName() in roles
                        and node.getState().contains(self.pyatspi.STATE_SHOWING)):
                    found.append(node)
            except Exception:
                continue
        return found

    def error_texts(self):
        """What the error window's heading and its list of errors read."""
        texts = []
        roles = ("text", "label", "paragraph", "document text", "document frame")
        for node in self.showing("Heading", roles) + self.showing("Errors", roles):
            try:
                text = node.queryText()
                texts.append(text.getText(0, text.characterCount))
            except Exception:
                continue
        return texts

    def field_text(self, name):
        node = self.find(name, ("text", "entry"))
        if node is None:
            return None
        text = node.queryText()
        return text.getText(0, text.characterCount)


def can_name_hosts():
    probe = subprocess.run(["unshare", "--uts", "hostname", "probe"], capture_output=True)
    return probe.returncode == 0


def windows_of(environment, pid, title):
    found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", title],
                           env=environment, capture_output=True, text=True)
    return found.stdout.split()


def raise_window(environment, window):
    subprocess.run(["xdotool", "windowraise", window], env=environment, check=False)
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
    time.sleep(0.3)


def click_node(environment, reader, node):
    x, y = reader.centre(node)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env=environment, check=True)
    time.sleep(0.3)


def click(environment, reader, name, roles, what):
    node = driving.wait_showing(reader, lambda: reader.find(name, roles), what)
    click_node(environment, reader, node)


def listening_ports(pid):
    """The TCP ports the process listens on, from its sockets and the kernel's tables."""
    inodes = set()
    for link in glob.glob(f"/proc/{pid}/fd/*"):
        try:
            target = os.readlink(link)
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    ports = []
    for table in (f"/proc/{pid}/net/tcp", f"/proc/{pid}/net/tcp6"):
        try:
            lines = open(table, encoding="ascii").read().splitlines()[1:]
        except OSError:
            continue
        for line in lines:
            fields = line.split()
            if fields[3] == "0A" and fields[9] in inodes:
                ports.append(int(fields[1].split(":")[1], 16))
    return ports


def program_environment(root, environment, services):
    """A program's own environment under `root`: the display and buses of the run, and the shared
    discovery folder."""
    own = start.private_environment(root)
    own.update({key: environment[key] for key in ("DISPLAY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON")})
    for key in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"):
        if key in os.environ:
            own[key] = os.environ[key]
    own["TALLOMIR_DISCOVERY_DIRECTORY"] = services
    return own


def launch(program, own, name):
    """The program started with the computer name `name`; its output goes to run.log in its home."""
    log = open(os.path.join(own["HOME"], "run.log"), "ab")
    return subprocess.Popen(
        ["unshare", "--uts", "sh", "-c", f'ulimit -c unlimited; hostname {name} && exec "$0"', program],
        env=own, stdout=log, stderr=log)


def close_whats_new(own, pid):
    """Closes What's New, which a first start shows over the window, when it shows."""
    notes = windows_of(own, pid, f"^{WHATS_NEW}$")
    if notes:
        driving.keys(own, notes[0], "ctrl+w")
        time.sleep(0.5)
    return not notes


def open_sync_window(own, pid, reader, name):
    """File > Sync... from the document's window."""
    raise_window(own, windows_of(own, pid, f"^{start.WINDOW_TITLE}")[0])
    click(own, reader, "File", MENUS, f"{name}'s File menu")
    click(own, reader, "Sync...", MENUS, f"{name}'s File > Sync")
    return start.wait_for(lambda: windows_of(own, pid, "^Sync$"), f"{name}'s Sync window")[0]


def quit_program(own, process, name):
    window = windows_of(own, process.pid, f"^{start.WINDOW_TITLE}")[0]
    raise_window(own, window)
    driving.keys(own, window, "ctrl+q")
    try:
        status = process.wait(timeout=start.WAIT_SECONDS)
    except subprocess.TimeoutExpired:
        start.fail(f"{name} did not quit")
    if status != 0:
        start.fail(f"{name} ended with status {status}")

#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Quillsend developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A user's journey through Quillsend driven over the accessibility bus alone.

The program runs in a profile of its own, against the local test gateway, on a
private session bus with its own accessibility bus, under either an X server
(Xvfb with openbox) or a headless Wayland compositor (weston) with no X server
at all. Everything the test does to the program goes through AT-SPI, as a
screen reader's would: it finds the Compose window, types a recipient and a
text through the editable-text interface, presses Send through the action
interface, opens the phone book window and reads a contact's row from the
contacts table, sends to a contact the gateway refuses and reads the send
results window, starts a second copy and answers its message, then chooses
File, Exit. Compose, the phone book window and the results window must have
no control without a name. The gateway's log shows what was sent.

    atspi_journey.py --program build/bin/quillsend \\
        --gateway build/bin/quillsend-test-gateway --display x11|wayland \\
        [--screenshot FILE]

Exits with 0 when every step passed; otherwise says which step failed.
"""

import argparse
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WAIT_SECONDS = 60
RECIPIENT = "Alice Walker"
RECIPIENT_NUMBER = "447700900123"
# The gateway refuses messages to the second contact, so the results window shows.
REFUSED = "Ben Carter"
REFUSED_NUMBER = "447700900456"
MESSAGE = "Choir practice moved to Thursday"


class JourneyFailed(Exception):
    pass


def wait_for(condition, what, seconds=WAIT_SECONDS):
    """Polls condition until it gives a true value, which is returned."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise JourneyFailed(f"timed out after {seconds} s waiting for {what}")
        time.sleep(0.1)


class Journey:
    def __init__(self, args):
        self.args = args
        self.root = tempfile.mkdtemp(prefix="qs-a11y-")
        self.processes = []
        self.env = {}
        self.program = None

    # The profile -----------------------------------------------------------

    def make_profile(self):
        for folder in ("home", "config/Quillsend", "data/Orvanto/Quillsend", "cache", "runtime", "Documents"):
            os.makedirs(os.path.join(self.root, folder), mode=0o700, exist_ok=True)
        os.chmod(os.path.join(self.root, "runtime"), 0o700)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "LANG": "C.UTF-8",
            "HOME": self.path("home"),
            "XDG_CONFIG_HOME": self.path("config"),
            "XDG_DATA_HOME": self.path("data"),
            "XDG_CACHE_HOME": self.path("cache"),
            "XDG_RUNTIME_DIR": self.path("runtime"),
            # Qt announces its windows on the accessibility bus without
            # waiting for a desktop setting to ask for it.
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        }
        for name in ("TMPDIR", "LSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        with open(self.path("config/user-dirs.dirs"), "w", encoding="utf-8") as f:
            f.write(f'XDG_DOCUMENTS_DIR="{self.path("Documents")}"\n')
        try:
            login = pwd.getpwuid(os.getuid()).pw_name or "orvanto"
        except KeyError:
            login = "orvanto"
        book = self.path(f"data/Orvanto/Quillsend/{login}.qpb")
        with open(book, "w", encoding="utf-8", newline="") as f:
            f.write('"Alice Walker",44,"07700 900123","Friends"\r\n')
            f.write('"Ben Carter",44,"07700 900456","Friends"\r\n')
        os.chmod(book, 0o600)

    def path(self, relative):
        return os.path.join(self.root, relative)

    # The processes ---------------------------------------------------------

    def start(self, argv, **kwargs):
        process = subprocess.Popen(argv, env=self.env, cwd=self.path("home"), start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def start_session_bus(self):
        bus = self.start(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1", f"--address=unix:path={self.path('bus')}"],
            stdout=subprocess.PIPE,
            stderr=open(self.path("dbus.log"), "w"),
            text=True,
        )
        address = bus.stdout.readline().strip()
        if not address:
            raise JourneyFailed("the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        # The accessibility bus, which the program and this test meet on.
        self.start(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
            stdout=subprocess.DEVNULL,
            stderr=open(self.path("dbus.log"), "a"),
        )

    def start_x11(self):
        xvfb = self.start(
            ["Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
            stdout=subprocess.PIPE,
            text=True,
        )
        number = xvfb.stdout.readline().strip()
        if not number:
            raise JourneyFailed("Xvfb did not report its display")
        self.env["DISPLAY"] = ":" + number
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.start(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(
            lambda: subprocess.run(["xdotool", "get_num_desktops"], env=self.env, capture_output=True).returncode
            == 0,
            "the window manager",
        )

    def start_wayland(self):
        # No X server at all: the program must manage as a Wayland client.
        self.env.pop("DISPLAY", None)
        socket = "qs-wayland-0"
        # --use-pixman draws the windows, so the screenshooter has something
        # to take; --debug lets it ask.
        # No animations: a closing window fades out for a while otherwise, and
        # the screenshot would catch it half gone.
        with open(self.path("weston.ini"), "w", encoding="utf-8") as f:
            f.write("[shell]\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\nanimation=none\n")
        self.start(
            [
                "weston",
                f"--config={self.path('weston.ini')}",
                "--backend=headless-backend.so",
                "--use-pixman",
                "--width=1280",
                "--height=800",
                f"--socket={socket}",
                "--idle-time=0",
                "--debug",
                f"--log={self.path('weston.log')}",
            ],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        wait_for(lambda: os.path.exists(self.path("runtime/" + socket)), "weston's socket")
        self.env["WAYLAND_DISPLAY"] = socket
        self.env["QT_QPA_PLATFORM"] = "wayland"

    def start_gateway(self):
        gateway = self.start(
            [
                self.args.gateway,
                "--account",
                "demo:a11y-secret:50",
                "--fail-number",
                REFUSED_NUMBER,
                "--log",
                self.path("gateway.log"),
            ],
            stdout=subprocess.PIPE,
            text=True,
        )
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            line = gateway.stdout.readline()
            if not line:
                break
            match = re.match(r"^Listening on port (\d+)$", line.strip())
            if match:
                return "http://127.0.0.1:" + match.group(1)
        raise JourneyFailed("the gateway did not report its port")

    def start_program(self, server):
        with open(self.path("config/Quillsend/Quillsend.ini"), "w", encoding="utf-8") as f:
            # Clear text, as an earlier version kept it: the program reads it.
            f.write("[Account]\nUsername=demo\nPassword=a11y-secret\n")
        os.chmod(self.path("config/Quillsend/Quillsend.ini"), 0o600)
        self.program = self.start(
            [self.args.program, "--server", server],
            stdout=open(self.path("program.out"), "w"),
            stderr=subprocess.STDOUT,
        )

    def stop_all(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait(5)

    # The accessibility tree ------------------------------------------------

    def application(self):
        for app in self.atspi.Registry.getDesktop(0):
            if app is not None and app.name == "Quillsend":
                return app
        return None

    def window(self, name):
        app = self.application()
        if app is None:
            return None
        for frame in app:
            if frame is not None and frame.name == name and frame.getRole() in (
                self.atspi.ROLE_FRAME,
                self.atspi.ROLE_DIALOG,
                self.atspi.ROLE_WINDOW,
            ):
                return frame
        return None

    def showing(self, name):
        frame = self.window(name)
        return frame is not None and frame.getState().contains(self.atspi.STATE_SHOWING)

    def find(self, root, predicate):
        return self.atspi.findDescendant(root, predicate)

    def control(self, root, role, name):
        found = self.find(root, lambda node: node is not None and node.getRole() == role and node.name == name)
        if found is None:
            raise JourneyFailed(f"no control of role {role} named {name!r}")
        return found

    def editable(self, root, name):
        """The editable text a screen reader types into for the control of that name."""

        def is_editable(node):
            if node is None or node.name != name:
                return False
            try:
                node.queryEditableText()
                return True
            except NotImplementedError:
                return False

        found = self.find(root, is_editable)
        if found is None:
            raise JourneyFailed(f"no editable text named {name!r}")
        return found

    def type_into(self, node, text):
        editable = node.queryEditableText()
        editable.setTextContents("")
        if not editable.insertText(0, text, len(text.encode("utf-8"))):
            raise JourneyFailed(f"{node.name!r} refused the text")
        wait_for(lambda: node.queryText().getText(0, -1) == text, f"{node.name!r} to hold {text!r}", 10)

    def press(self, node, ends_program=False):
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        index = names.index("Press") if "Press" in names else 0
        from gi.repository import GLib  # noqa: E402  (loaded with pyatspi, after the buses are known)

        try:
            taken = action.doAction(index)
        except GLib.GError:
            # A press that ends the program may end it before its answer is
            # sent; whether it ended, and how, is the caller's to check.
            if not ends_program:
                raise
            return
        if not taken:
            raise JourneyFailed(f"{node.name!r} did not take the action {names[index]!r}")

    def screenshot(self, suffix=""):
        if not self.args.screenshot:
            return
        target = os.path.abspath(self.args.screenshot)
        if suffix:
            target = os.path.splitext(target)[0] + suffix + ".png"
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if self.args.display == "wayland":
            shots = self.path("shots")
            os.makedirs(shots, exist_ok=True)
            subprocess.run(["weston-screenshooter"], env=self.env, cwd=shots, check=True, timeout=30)
            taken = sorted(os.listdir(shots))
            if not taken:
                raise JourneyFailed("weston-screenshooter wrote no picture")
            shutil.copyfile(os.path.join(shots, taken[-1]), target)
        else:
            subprocess.run(["import", "-window", "root", target], env=self.env, check=True, timeout=30)
        print(f"Screenshot: {target}")

    def unnamed_controls(self, root):
        """What a screen reader would announce without a name: every control of
        the window the keyboard can reach. The names of the others go into
        self.named, so a caller can see the walk reached them."""
        found = []
        self.named = set()

        def visit(node, depth):
            if node is None or depth > 40:
                return
            states = node.getState()
            if (
                states.contains(self.atspi.STATE_FOCUSABLE)
                and states.contains(self.atspi.STATE_SHOWING)
            ):
                if node.name.strip():
                    self.named.add(node.name)
                else:
                    found.append(
                        f"{node.getRoleName()} (child {node.getIndexInParent()} of {node.parent.getRoleName()})"
                    )
            # A table's cells are named by their text; the tables are checked by their own test.
            if node.getRole() in (self.atspi.ROLE_TABLE, self.atspi.ROLE_TREE_TABLE, self.atspi.ROLE_TREE):
                return
            for child in node:
                visit(child, depth + 1)

        visit(root, 0)
        return found

    def refused_send(self, compose):
        """A send the gateway refuses opens the results window, whose status
        picture is described; Close ends it."""
        to_box = self.editable(compose, "To")
        self.type_into(to_box, REFUSED)
        self.press(self.control(compose, self.atspi.ROLE_PUSH_BUTTON, "Send"))
        results = wait_for(
            lambda: self.showing("Some Messages Not Sent") and self.window("Some Messages Not Sent"),
            "the send results window",
        )
        step("the send results window opened")
        unnamed = self.unnamed_controls(results)
        if unnamed:
            raise JourneyFailed(f"controls without a name in the send results window: {unnamed}")
        listing = self.find(
            results,
            lambda node: node is not None
            and node.name == "Results"
            and node.getRole() in (self.atspi.ROLE_TREE_TABLE, self.atspi.ROLE_TABLE, self.atspi.ROLE_TREE),
        )
        if listing is None:
            raise JourneyFailed("no table named 'Results' in the send results window")
        table = listing.queryTable()
        row = [table.getAccessibleAt(0, c) for c in range(table.nColumns)]
        names = [cell.name for cell in row]
        if table.nRows != 1 or names[:2] != ["Not sent", REFUSED]:
            raise JourneyFailed(f"expected one row for {REFUSED!r} not sent, read {names} of {table.nRows} rows")
        if row[0].description != "Cross: the gateway refused the message":
            raise JourneyFailed(f"the status picture is described as {row[0].description!r}")
        step(f"read the result {names} and its picture {row[0].description!r}")
        self.screenshot("-results")
        self.press(self.control(results, self.atspi.ROLE_PUSH_BUTTON, "Close"))
        wait_for(lambda: not self.showing("Some Messages Not Sent"), "the send results window to close")
        step("closed the send results window")

    # The journey -----------------------------------------------------------

    def second_copy(self):
        """A second copy, started as a launcher starts it with an activation
        token, says that one is running and ends; the first goes on."""
        env = dict(self.env, XDG_ACTIVATION_TOKEN="qs-a11y-journey-token")
        second = subprocess.Popen(
            [self.args.program],
            env=env,
            cwd=self.path("home"),
            start_new_session=True,
            stdout=open(self.path("second.out"), "w"),
            stderr=subprocess.STDOUT,
        )
        self.processes.append(second)

        def its_message():
            for app in self.atspi.Registry.getDesktop(0):
                if app is not None and app.get_process_id() == second.pid:
                    return self.find(
                        app,
                        lambda node: node is not None
                        and node.getRole() == self.atspi.ROLE_LABEL
                        and "is already running" in node.name,
                    ) and app
            return None

        app = wait_for(its_message, "the second copy's message")
        step("the second copy said the first is running")
        self.press(self.control(app, self.atspi.ROLE_PUSH_BUTTON, "OK"))
        try:
            code = second.wait(WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            raise JourneyFailed("the second copy did not end after OK")
        if code != 0:
            raise JourneyFailed(f"the second copy ended with {code}")
        if self.program.poll() is not None:
            raise JourneyFailed("the first copy ended with the second")
        step("pressed OK; the second copy ended, the first runs on")

    def run(self):
        self.make_profile()
        self.start_session_bus()
        if self.args.display == "wayland":
            self.start_wayland()
        else:
            self.start_x11()
        server = self.start_gateway()
        # This process is the screen reader: it joins the same buses.
        if self.args.display == "wayland":
            os.environ.pop("DISPLAY", None)
        os.environ.update(self.env)
        import pyatspi  # noqa: E402  (the buses must be known first)

        self.atspi = pyatspi
        self.start_program(server)

        compose = wait_for(lambda: self.window("Quillsend"), "the Compose window on the accessibility bus")
        step("found Compose")
        unnamed = self.unnamed_controls(compose)
        if unnamed:
            raise JourneyFailed(f"controls without a name in Compose: {unnamed}")
        expected = {"To", "Phone Book...", "Text message", "Send"}
        if not expected <= self.named:
            raise JourneyFailed(f"the walk of Compose missed {sorted(expected - self.named)}: {sorted(self.named)}")
        # What the status line says is read out as it is: the balance asked at the start.
        status = wait_for(
            lambda: self.find(
                compose,
                lambda node: node is not None
                and node.getRole() == pyatspi.ROLE_LABEL
                and node.name.endswith("Messages Remaining"),
            ),
            "the status line to give the balance",
        )
        step(f"read the status {status.name!r}")
        wait_for(lambda: not self.showing("Getting Balance..."), "the balance window to close")
        to_box = self.editable(compose, "To")
        self.type_into(to_box, RECIPIENT)
        step(f"typed {RECIPIENT!r} into To")
        message = self.editable(compose, "Text message")
        self.type_into(message, MESSAGE)
        step("typed the message")
        self.screenshot()
        self.press(self.control(compose, pyatspi.ROLE_PUSH_BUTTON, "Send"))
        step("pressed Send")

        def received():
            try:
                with open(self.path("gateway.log"), encoding="utf-8") as f:
                    log = f.read()
            except FileNotFoundError:
                return None
            return log if RECIPIENT_NUMBER in log and MESSAGE in log else None

        log = wait_for(received, f"the gateway to receive the message to {RECIPIENT_NUMBER}", 30)
        # Besides the balance asked at the start, one message to her, none to anyone else.
        if log.count("<MSG>") != 1 or log.count(f"<RCV>{RECIPIENT_NUMBER}</RCV>") != 1:
            raise JourneyFailed(f"expected one send to {RECIPIENT_NUMBER}, the gateway received:\n{log}")
        step("the gateway received the message")
        sent = wait_for(
            lambda: self.find(
                compose,
                lambda node: node is not None
                and node.getRole() == pyatspi.ROLE_LABEL
                and node.name.startswith("Message sent"),
            ),
            "the status line to say the message was sent",
        )
        step(f"read the status {sent.name!r}")

        self.press(self.control(compose, pyatspi.ROLE_PUSH_BUTTON, "Phone Book..."))
        phone_book = wait_for(lambda: self.showing("Phone Book") and self.window("Phone Book"), "the phone book window")
        step("opened the phone book window")
        contacts = wait_for(
            lambda: self.find(
                phone_book,
                lambda node: node is not None
                and node.name == "Contacts"
                and node.getRole() in (pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE),
            ),
            "the contacts table",
        )
        self.screenshot("-phonebook")
        unnamed = self.unnamed_controls(phone_book)
        if unnamed:
            raise JourneyFailed(f"controls without a name in the phone book window: {unnamed}")
        expected = {"Search", "Groups", "Contacts"}
        if not expected <= self.named:
            raise JourneyFailed(f"the walk of the phone book missed {sorted(expected - self.named)}")
        step("every control of Compose and the phone book window has a name")
        table = contacts.queryTable()
        headers = [table.getColumnDescription(c) for c in range(table.nColumns)]
        rows = []
        for r in range(table.nRows):
            rows.append([table.getAccessibleAt(r, c).name for c in range(table.nColumns)])
        print(f"Contacts table: columns {headers}, rows {rows}")
        alice = [row for row in rows if row and row[0] == RECIPIENT]
        if len(rows) != 2 or len(alice) != 1:
            raise JourneyFailed(f"expected two contacts with one row for {RECIPIENT!r}, read {rows}")
        if not any("900123" in cell.replace(" ", "") for cell in alice[0][1:]):
            raise JourneyFailed(f"{RECIPIENT!r}'s row has no cell with her number: {alice[0]}")
        step(f"read the row {alice[0]}")

        self.refused_send(compose)
        self.second_copy()

        exit_item = self.find(
            compose, lambda node: node is not None and node.getRole() == pyatspi.ROLE_MENU_ITEM and node.name == "Exit"
        )
        if exit_item is None:
            raise JourneyFailed("no menu item named 'Exit' in Compose")
        self.press(exit_item, ends_program=True)
        try:
            code = self.program.wait(WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            raise JourneyFailed("the program did not end after File, Exit")
        if code != 0:
            raise JourneyFailed(f"the program ended with {code}")
        step("chose File, Exit; the program ended")


def step(text):
    print(f"ok: {text}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--gateway", required=True)
    parser.add_argument("--display", choices=("x11", "wayland"), required=True)
    parser.add_argument("--screenshot")
    parser.add_argument("--keep", action="store_true", help="keep the profile folder for a look afterwards")
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    args.gateway = os.path.abspath(args.gateway)

    needed = ["dbus-daemon", "/usr/libexec/at-spi-bus-launcher"]
    needed += ["weston", "weston-screenshooter"] if args.display == "wayland" else ["Xvfb", "openbox", "xdotool", "import"]
    missing = [tool for tool in needed if shutil.which(tool) is None]
    if missing:
        print(f"FAIL: not installed: {' '.join(missing)} (scripts/common.sh installs them)", file=sys.stderr)
        return 1

    journey = Journey(args)
    try:
        journey.run()
        return 0
    except JourneyFailed as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        try:
            journey.screenshot("-failure")
        except (OSError, subprocess.SubprocessError, JourneyFailed) as error:
            print(f"No screenshot of the failure: {error}", file=sys.stderr)
        for name in ("program.out", "second.out", "weston.log", "gateway.log", "dbus.log"):
            try:
                with open(journey.path(name), encoding="utf-8", errors="replace") as f:
                    print(f"--- {name}:\n{f.read()[-4000:]}", file=sys.stderr)
            except FileNotFoundError:
                pass
        return 1
    finally:
        journey.stop_all()
        if args.keep:
            print(f"Profile kept: {journey.root}")
        else:
            shutil.rmtree(journey.root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

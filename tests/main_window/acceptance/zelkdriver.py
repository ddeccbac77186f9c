"""Drives the real zelksearch program in a private X server, as a person does.

Each session starts its own Xvfb (a free display number chosen by the server)
with the openbox window manager on it, as every desktop has one, copies the program into a temporary folder (so that its zelksearch.ini lies
beside it, away from the build tree), starts it there with the test probe on,
and sends real key presses and clicks through xdotool. What the window shows is
read back from the probe's snapshot (see src/main_window/TestProbe.h), the
settings file and the X clipboard (xclip).
"""

import json
import os
import shutil
import signal
import subprocess
import time

DEFAULT_TIMEOUT = 20.0


class DriverError(AssertionError):
    pass


class XServer:
    """A private Xvfb with openbox managing its windows."""

    def __init__(self):
        read_fd, write_fd = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1400x1000x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise DriverError("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.window_manager = subprocess.Popen(
            ["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=self.display),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._wait_for_window_manager()

    def _wait_for_window_manager(self):
        """Returns once the window manager has announced itself on the root window."""
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        while time.monotonic() < deadline:
            if self.window_manager.poll() is not None:
                raise DriverError("openbox ended at start, code %s" % self.window_manager.returncode)
            announced = subprocess.run(["xprop", "-display", self.display, "-root", "_NET_SUPPORTING_WM_CHECK"],
                                       capture_output=True, text=True)
            if "window id" in announced.stdout:
                return
            time.sleep(0.05)
        raise DriverError("openbox did not start")

    def close(self):
        self.window_manager.terminate()
        try:
            self.window_manager.wait(10)
        except subprocess.TimeoutExpired:
            self.window_manager.kill()
            self.window_manager.wait()
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Session:
    """One run of the program. Use as a context manager."""

    def __init__(self, program, workdir, args=(), ini_text=None, xserver=None, extra_env=None):
        self.workdir = workdir
        self.bindir = os.path.join(workdir, "bin")
        os.makedirs(self.bindir, exist_ok=True)
        self.program = os.path.join(self.bindir, "zelksearch")
        if not os.path.exists(self.program):
            shutil.copy2(program, self.program)
        self.ini_path = os.path.join(self.bindir, "zelksearch.ini")
        if ini_text is not None:
            with open(self.ini_path, "w", encoding="utf-8") as f:
                f.write(ini_text)
        self.probe_path = os.path.join(workdir, "probe.json")
        self.own_x = xserver is None
        self.x = xserver or XServer()
        home = os.path.join(workdir, "home")
        os.makedirs(home, exist_ok=True)
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": self.x.display,
            "QT_QPA_PLATFORM": "xcb",
            "ZELK_TEST_PROBE": self.probe_path,
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_RUNTIME_DIR": self._runtime_dir(workdir),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "NO_AT_BRIDGE": "1",
            "QT_ACCESSIBILITY": "0",
        })
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.env.pop("SESSION_MANAGER", None)
        if extra_env:
            self.env.update(extra_env)
        if os.path.exists(self.probe_path):
            os.remove(self.probe_path)
        self.log = open(os.path.join(workdir, "program.log"), "ab")
        self.process = subprocess.Popen([self.program, *args], env=self.env, cwd=workdir,
                                        stdout=self.log, stderr=self.log)
        self.state = self._wait_first_snapshot()
        self.win_id = self.state["winId"]
        self.focus_window()
        self.wait_for(lambda s: s["focus"].get("name"), what="a focused control")

    @staticmethod
    def _runtime_dir(workdir):
        path = os.path.join(workdir, "runtime")
        os.makedirs(path, mode=0o700, exist_ok=True)
        os.chmod(path, 0o700)
        return path

    # --- life cycle -------------------------------------------------------
    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self, sig=signal.SIGTERM):
        """Ends the program as a logout does; returns its exit code."""
        code = None
        if self.process.poll() is None:
            self.process.send_signal(sig)
            try:
                code = self.process.wait(15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
                raise DriverError("the program did not end after SIGTERM")
        else:
            code = self.process.returncode
        self.log.close()
        if self.own_x:
            self.x.close()
        return code

    def _wait_first_snapshot(self):
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise DriverError("the program ended at start, code %s" % self.process.returncode)
            if os.path.exists(self.probe_path):
                return self._read_snapshot()
            time.sleep(0.05)
        raise DriverError("the window did not show")

    def _read_snapshot(self):
        with open(self.probe_path, encoding="utf-8") as f:
            return json.load(f)

    # --- reading the window -----------------------------------------------
    def snapshot(self):
        if self.process.poll() is not None:
            raise DriverError("the program has ended, code %s" % self.process.returncode)
        if os.path.exists(self.probe_path):
            os.remove(self.probe_path)
        self.process.send_signal(signal.SIGUSR1)
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        while time.monotonic() < deadline:
            if os.path.exists(self.probe_path):
                self.state = self._read_snapshot()
                return self.state
            time.sleep(0.02)
        raise DriverError("no snapshot within %s s" % DEFAULT_TIMEOUT)

    def wait_for(self, predicate, timeout=DEFAULT_TIMEOUT, what="a condition"):
        deadline = time.monotonic() + timeout
        state = None
        while True:
            state = self.snapshot()
            try:
                if predicate(state):
                    return state
            except (KeyError, IndexError, TypeError):
                pass
            if time.monotonic() > deadline:
                fields = {name: state["widgets"][name].get("text")
                          for name in ("Edit_Mask", "Edit_Contains", "Edit_Paths") if name in state["widgets"]}
                raise DriverError("timed out waiting for %s; last state: focus=%s status=%s fields=%s "
                                  "popup=%s modal=%s" % (what, state.get("focus"), state.get("status"), fields,
                                                         state.get("popup"), state.get("modal")))
            time.sleep(0.1)

    def refocus(self):
        """Gives the X input focus back to the main window after a dialog
        closed, as a click on the window would."""
        self.focus_window()
        return self.wait_for(lambda s: s["focus"].get("name"), what="a focused control")

    def widget(self, name, state=None):
        return (state or self.state)["widgets"][name]

    def text(self, name, state=None):
        return self.widget(name, state).get("text")

    def status(self, state=None):
        return (state or self.state)["status"]

    def idle(self, state):
        return self.widget("Btn_StartSearch", state)["enabled"] and not self.widget("Btn_StopSearch", state)["enabled"]

    def wait_idle(self, timeout=60):
        return self.wait_for(self.idle, timeout, "the search to end")

    def ini(self):
        if not os.path.exists(self.ini_path):
            return ""
        with open(self.ini_path, encoding="utf-8", errors="surrogateescape") as f:
            return f.read()

    def clipboard(self):
        return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env,
                              capture_output=True, timeout=10).stdout

    def focus_window(self):
        """Gives the X input focus to the main window. The window manager maps
        a new window a moment after the program shows it, and an unmapped
        window cannot take the focus, so a refusal is tried again."""
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        while True:
            done = subprocess.run(["xdotool", "windowfocus", "--sync", self.win_id], env=self.env, timeout=30,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if done.returncode == 0:
                return
            if time.monotonic() > deadline:
                raise DriverError("the window did not take the focus")
            time.sleep(0.1)

    # --- input --------------------------------------------------------------
    def xdo(self, *args):
        """Runs xdotool. A synchronous pointer move goes through move_pointer,
        which does not stall when the pointer is already in place."""
        if args[:2] == ("mousemove", "--sync") and len(args) == 4:
            self.move_pointer(int(args[2]), int(args[3]))
            return
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=30,
                       stdout=subprocess.DEVNULL)

    def key(self, *keys):
        for k in keys:
            self.xdo("key", "--clearmodifiers", k)
            time.sleep(0.05)

    def type(self, text):
        """Types text. Text beyond ASCII is pasted from the clipboard, as
        xdotool types such characters through keycodes it remaps for a moment,
        which a busy program may read after the map changed back."""
        if text.isascii():
            self.xdo("type", "--delay", "15", text)
        else:
            self.paste(text)
        time.sleep(0.1)

    def paste(self, text):
        """Puts text on the clipboard (xclip keeps serving it) and pastes it with Ctrl+V."""
        subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text.encode("utf-8"), env=self.env,
                       check=True, timeout=10, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.key("ctrl+v")

    def pointer(self):
        """Where the X pointer is, as (x, y) on the screen."""
        shown = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=self.env, check=True, timeout=30,
                               capture_output=True, text=True).stdout
        place = dict(line.split("=", 1) for line in shown.splitlines() if "=" in line)
        return int(place["X"]), int(place["Y"])

    def move_pointer(self, x, y):
        """Moves the pointer to (x, y) and returns once the server has it there.
        "mousemove --sync" waits for a motion that never comes when the pointer
        is already in place (xdotool gives up only after seconds), so the move
        is skipped then, and otherwise confirmed by asking for the position."""
        if self.pointer() == (x, y):
            return
        self.xdo("mousemove", str(x), str(y))
        self.wait_until(lambda: self.pointer() == (x, y), what="the pointer at %d,%d" % (x, y))

    def wait_until(self, condition, timeout=DEFAULT_TIMEOUT, what="a condition"):
        """Polls a condition of the X server (not of the window's snapshot)."""
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                raise DriverError("timed out waiting for " + what)
            time.sleep(0.02)

    # Two clicks on one spot closer together than this are a double click to
    # Qt (its default interval is 400 ms); separate clicks wait it out.
    DOUBLE_CLICK_GAP = 0.6

    def click_at(self, x, y, button=1):
        self.move_pointer(x, y)
        last = getattr(self, "_last_click", None)
        if last and last[0] == (x, y, button):
            time.sleep(max(0.0, last[1] + self.DOUBLE_CLICK_GAP - time.monotonic()))
        self.xdo("click", str(button))
        self._last_click = ((x, y, button), time.monotonic())
        time.sleep(0.1)

    def click(self, name, button=1, dx=None):
        """Clicks a widget: in its middle, or dx pixels from its left edge
        (a check box takes clicks only on its box and caption)."""
        x, y, w, h = self.snapshot()["widgets"][name]["rect"]
        self.click_at(x + (w // 2 if dx is None else dx), y + h // 2, button)

    def dismiss_popup(self):
        """Closes an open pop-up (a completion list, a menu) with Escape."""
        if "popup" in self.snapshot():
            self.key("Escape")
            self.wait_for(lambda s: "popup" not in s, what="the pop-up to close")

    def focus_field(self, name):
        """Clicks into a field and selects what it holds."""
        self.dismiss_popup()
        self.click(name)
        self.wait_for(lambda s: s["focus"]["name"] == name, what="focus in " + name)
        self.key("ctrl+a")

    def replace_text(self, name, text, attempts=3):
        """Types text into a field in place of what it holds; a field that does
        not read the text (a key lost on a busy machine) is typed again."""
        for attempt in range(attempts):
            self.focus_field(name)
            self.key("BackSpace")
            if text:
                self.type(text)
            last = attempt == attempts - 1
            try:
                return self.wait_for(lambda s: self.text(name, s) == text, DEFAULT_TIMEOUT if last else 5,
                                     what="%s to read %r" % (name, text))
            except DriverError:
                if last:
                    raise

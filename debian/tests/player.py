# What the package's tests share: the installed game started as a player starts it, from its desktop entry's
# command by a user with a login shell and no locale, on an X server of the test's own, and the start's board
# read off a screen dump.
import os
import pwd
import re
import shutil
import struct
import subprocess
import sys
import time

ENTRY = "/usr/share/applications/org.example.roveroriru.desktop"
DISK_GREEN = 0x008000
PLAYER = "player"
tmp = os.environ.get("AUTOPKGTEST_TMP") or "/tmp"
logs = {}


def fail(message):
    print(f"FAIL: {message}")
    for name, path in logs.items():
        if not os.path.exists(path):
            print(f"--- {name}: no log at {path}")
            continue
        with open(path, errors="replace") as log:
            text = log.read().strip()
        if text:
            print(f"--- {name}:\n{text}")
    sys.exit(1)


def wait_for(what, probe, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.1)
    fail(f"{what} within {seconds} s")


def entry_command():
    """The desktop entry's command, its field codes left out."""
    command = next((m.group(1) for m in re.finditer(r"^Exec=(.*)$", open(ENTRY).read(), re.M)), None)
    if not command:
        fail(f"{ENTRY} has no Exec line")
    return re.sub(r" ?%[fFuUdDnNickvm]", "", command)


def add_player():
    """The player, made by the first test that needs one: the tests share one testbed."""
    try:
        pwd.getpwnam(PLAYER)
    except KeyError:
        subprocess.run(["useradd", "--create-home", PLAYER], check=True)


def start_x_server(width, height):
    """Xvfb on a display it chooses itself; returns the process and the display's name."""
    logs["X server"] = f"{tmp}/xvfb.log"
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
                             "-nolisten", "tcp"], pass_fds=[write_end], stdout=subprocess.DEVNULL,
                            stderr=open(logs["X server"], "w"))
    os.close(write_end)
    with os.fdopen(read_end) as announced:
        number = announced.readline().strip()
    if not number:
        fail("Xvfb announced no display")
    return xvfb, f":{number}"


def x(display, *command):
    return subprocess.run(command, env=dict(os.environ, DISPLAY=display), capture_output=True, text=True)


def start_game(settings):
    """The entry's command as the player runs it in a session with the given settings (NAME=value ...)."""
    command = entry_command()
    logs["the game"] = f"{tmp}/game.log"
    print(f"starting '{command}' from {ENTRY} as a user with a login shell, with {settings}")
    return subprocess.Popen(["su", "--login", PLAYER, "--command", f"{settings} {command}"],
                            stdout=open(logs["the game"], "w"), stderr=subprocess.STDOUT, start_new_session=True)


def game_process():
    """The process id of the installed game that the player started (its program, not the login shell before it)."""
    program = os.path.realpath(shutil.which(entry_command().split()[0], path="/usr/games:/usr/bin") or "RoverOriru")
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink(f"/proc/{pid}/exe") == program:
                return int(pid)
        except OSError:
            continue
    fail(f"no process runs {program}")


def gl_libraries_mapped(pid):
    """The GL implementation libraries mapped into a process: EGL and GLX vendor libraries, Mesa's drivers, LLVM,
    gbm, Wayland's EGL window library and the toolkit's GL buffer integration; not the small dispatch libraries
    (libEGL.so.1, libGLX.so.0, libOpenGL.so.0, libGLdispatch.so.0) the toolkit is linked with."""
    found = set()
    with open(f"/proc/{pid}/maps") as maps:
        for line in maps:
            path = line[line.find("/"):].strip() if "/" in line else ""
            name = os.path.basename(path)
            if re.search(r"/dri/|_dri\.so|libEGL_|libGLX_|libGL\.so|libGLES|libglapi|libgbm|libLLVM|libwayland-egl|"
                         r"EglClientHwIntegration|wayland-egl\.so|libvulkan", path) and not \
                    re.match(r"lib(EGL|GLX|OpenGL|GLdispatch)\.so", name):
                found.add(path)
    return sorted(found)


def screen_rows(display, window="root"):
    """xwd's dump of a window (or the whole screen) as rows of 0xRRGGBB values."""
    dump = subprocess.run(["xwd", "-silent"] + (["-root"] if window == "root" else ["-id", window]),
                          env=dict(os.environ, DISPLAY=display), capture_output=True, check=True).stdout
    header = struct.unpack(">25I", dump[:100])
    size, width, height, byte_order, bits, line, colours = (header[0], header[4], header[5], header[7],
                                                             header[11], header[12], header[19])
    if bits != 32:
        fail(f"the screen dump has {bits} bits a pixel, not 32")
    data = dump[size + 12 * colours:]
    order = "<" if byte_order == 0 else ">"
    return [[value & 0xFFFFFF for value in struct.unpack_from(f"{order}{width}I", data, y * line)]
            for y in range(height)]


def green_disks(rows, left=0, right=None):
    """The widths of the green disks on the board, top to bottom, between columns left and right: runs of rows
    holding green, each as wide as its widest row."""
    widths, above = [], 0
    for row in rows:
        green = sum(1 for value in row[left:right] if value == DISK_GREEN)
        if green and not above:
            widths.append(green)
        elif green:
            widths[-1] = max(widths[-1], green)
        above = green
    return widths


def start_board_drawn(widths):
    """The start's board: five green disks on peg X, each wider than the one above."""
    return len(widths) == 5 and widths == sorted(set(widths))


def exit_by_keys(game, press):
    """Exit by keys: Alt opens the menu bar on its first item, 关于; Right goes to 退出 and Return chooses it. Alt
    opens the bar only when nothing comes between its press and release, so a player whose press did not take
    closes whatever opened and tries again. press(keys...) types the keys into the game's window."""
    for attempt in range(3):
        press("alt", "Right", "Return")
        try:
            status = game.wait(timeout=10)
            break
        except subprocess.TimeoutExpired:
            press("Escape", "Escape")
    else:
        fail("the game still runs after Exit was chosen in its menu three times")
    if status != 0:
        fail(f"the game ended with status {status} after Exit")
    print("Exit in the menu ended the game with status 0")

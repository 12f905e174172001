"""The installer under Wine from a Windows medium, clicked as a user would: it runs the driver
setup (a stand-in that records its run) and then the Windows Installer package; the installed
program answers on its remote-control port; removing the package leaves nothing of it behind.
Runs on a display (xvfb-run); clicks and keys go through xdotool.

Environment, besides wine.py's: ZO_MEDIUM the medium scripts/make-medium --windows laid out."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import wine  # noqa: E402

MEDIUM = os.environ["ZO_MEDIUM"]
PACKAGE = os.path.join(MEDIUM, "Software", "Zevurer-Oviv v1.0 Installer.msi")
INSTALLED = os.path.join(wine.PREFIX, "drive_c", "Program Files", "Zevurer-Oviv")
# The package installs for all users; Wine 8 puts even such an entry into the user's own Start
# menu, Windows into the common one.
START_MENUS = [os.path.join(wine.PREFIX, "drive_c", base, "Microsoft", "Windows", "Start Menu", "Programs",
                            "Zevurer-Oviv")
               for base in ("ProgramData", os.path.join("users", os.environ.get("USER", "root"), "AppData", "Roaming"))]
INSTALL_SECONDS = 180
# The install button's middle in the installer's window.
INSTALL_BUTTON = (68 + 210, 183 + 15)


def window(title, seconds):
    deadline = time.monotonic() + seconds
    while True:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                               capture_output=True, text=True)
        if found.stdout.split():
            return found.stdout.split()[0]
        if time.monotonic() > deadline:
            raise AssertionError(f"no window {title!r} appeared")
        time.sleep(0.5)


def wait_until(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(what)
        time.sleep(0.5)


def installed_programs():
    return wine.run(["uninstaller", "--list"]).stdout


class WindowsInstallerTest(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.path.isfile(PACKAGE), "the medium holds no package")
        self.work = tempfile.mkdtemp(prefix="zo-wine-installer-")
        self.processes = []
        wine.map_ports("")

    def tearDown(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        wine.stop_wine()
        shutil.rmtree(self.work, ignore_errors=True)

    def start(self, arguments, log_name, **extra):
        log = open(os.path.join(self.work, log_name), "w")
        self.addCleanup(log.close)
        process = wine.start(arguments, log, **extra)
        self.processes.append(process)
        return process

    def test_installs_from_the_medium_runs_and_removes_without_a_trace(self):
        record = os.path.join(self.work, "driver-setup.txt")
        installer = self.start([os.path.join(MEDIUM, "zevurer-oviv-installer.exe")], "installer.log",
                               ZO_DRIVER_SETUP_RECORD=wine.windows_path(record))
        form = window("Zevurer-Oviv v1.0 Installer", INSTALL_SECONDS)
        subprocess.run(["xdotool", "mousemove", "--window", form, *map(str, INSTALL_BUTTON), "click", "1"],
                       check=True)
        box = window("Success", INSTALL_SECONDS)
        with open(record) as ran:
            self.assertEqual("driver setup ran\n", ran.read())
        self.assertTrue(os.path.isfile(os.path.join(INSTALLED, "zevurer-oviv.exe")))
        self.assertTrue(os.path.isfile(os.path.join(INSTALLED, "platforms", "qwindows.dll")))
        self.assertTrue(any(os.path.isfile(os.path.join(menu, "Zevurer-Oviv.lnk")) for menu in START_MENUS),
                        "no Start-menu entry")
        self.assertIn("Zevurer-Oviv", installed_programs())
        subprocess.run(["xdotool", "windowfocus", "--sync", box, "key", "Return"], check=True)
        self.assertEqual(0, installer.wait(timeout=60), "the installer did not end well once told of its success")

        port = wine.free_port()
        program = self.start([os.path.join(INSTALLED, "zevurer-oviv.exe"),
                              "--data-dir", wine.windows_path(os.path.join(self.work, "data")),
                              "--listen", "127.0.0.1", "--port", str(port)], "program.log")
        client = wine.connect(port, program)
        self.assertEqual("Zevurer-Oviv v1.0", client.ver())
        client.close()
        wine.close_windows("zevurer-oviv.exe", program)

        removed = wine.run(["msiexec", "/x", wine.windows_path(PACKAGE), "/qn"], timeout=INSTALL_SECONDS)
        self.assertEqual(0, removed.returncode, removed.stdout + removed.stderr)
        self.assertFalse(os.path.exists(INSTALLED), "the program's folder stayed")
        self.assertFalse(any(os.path.exists(menu) for menu in START_MENUS), "the Start-menu entry stayed")
        self.assertNotIn("Zevurer-Oviv", installed_programs())


if __name__ == "__main__":
    unittest.main(verbosity=2)

"""The Python the documents show, run as written against the real program and the simulated
instrument: each document's commands that make and fill its virtual environment (with Debian's
Python, as on a lab PC), then each of its Python blocks in that environment. A block that writes
cubes must leave them readable, with their provenance. The blocks name the program "lab-pc" and
port 5050, as a lab's scripts would; a start-up hook in the scripts' Python sends those connections
to the program under test, so the text runs unchanged.

Also: in an environment made without --system-site-packages the cube writers say that the system
has their modules and the environment does not see them.

Environment: as for program_session, ZO_SOURCE_DIR the checkout and ZO_SCRIPT_DOCUMENTS the
documents whose scripts run, separated by ":". Run with Debian's Python."""

import os
import shutil
import subprocess
import tempfile
import unittest

import h5py
import spectral

from documented_sessions_program_test import code_blocks
from program_session import ANSWER_SECONDS, ProgramSession, main

DOCUMENTED_HOST, DOCUMENTED_PORT = "lab-pc", 5050
SYSTEM_PYTHON = "/usr/bin/python3"
VENV_COMMANDS = ("python3 -m venv", "~/zo-venv/bin/")

# Loaded by every Python the test starts: the documents' "lab-pc" and port 5050 reach the program
# under test.
REDIRECT = '''
import os
import socket

_PORT = int(os.environ["ZO_REDIRECTED_PORT"])


def _mapped(address):
    if isinstance(address, tuple) and len(address) == 2 and address[1] == {port} and \\
            address[0] in ({host!r}, "127.0.0.1", "localhost"):
        return ("127.0.0.1", _PORT)
    return address


def _redirected(original):
    return lambda self, address: original(self, _mapped(address))


socket.socket.connect = _redirected(socket.socket.connect)
socket.socket.connect_ex = _redirected(socket.socket.connect_ex)
_getaddrinfo = socket.getaddrinfo
socket.getaddrinfo = lambda host, *rest, **named: _getaddrinfo("127.0.0.1" if host == {host!r} else host, *rest, **named)
'''.format(host=DOCUMENTED_HOST, port=DOCUMENTED_PORT)


def blocks_of(path):
    with open(path, encoding="utf-8") as document:
        lines = document.read().splitlines()
    for block in code_blocks(lines):
        yield block[0][0], [text for _, text in block]


def python_blocks(path):
    """Fenced ```python blocks, with the line number of their opening fence."""
    with open(path, encoding="utf-8") as document:
        lines = document.read().splitlines()
    block, start = None, 0
    for number, line in enumerate(lines, 1):
        if block is None and line.strip() == "```python":
            block, start = [], number
        elif block is not None and line.startswith("```"):
            yield start, "\n".join(block) + "\n"
            block = None
        elif block is not None:
            block.append(line)


def venv_commands(path):
    """The shell lines that make and fill the virtual environment, in the document's order."""
    return [line.strip() for _, block in blocks_of(path) for line in block
            if line.strip().startswith(VENV_COMMANDS)]


class DocumentedScriptsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.documents = os.environ["ZO_SCRIPT_DOCUMENTS"].split(":")
        cls.folder = tempfile.TemporaryDirectory()
        # A build leaves its by-products beside the sources; they go to a copy, not the checkout.
        cls.checkout = os.path.join(cls.folder.name, "checkout")
        for part in ("python", "examples"):
            shutil.copytree(os.path.join(os.environ["ZO_SOURCE_DIR"], part), os.path.join(cls.checkout, part))
        hooks = os.path.join(cls.folder.name, "hooks")
        os.makedirs(hooks)
        with open(os.path.join(hooks, "sitecustomize.py"), "w", encoding="utf-8") as hook:
            hook.write(REDIRECT)
        cls.session = ProgramSession()
        cls.session.release_client()
        cls.environment = dict(os.environ, PATH="/usr/bin:/bin", PYTHONPATH=hooks, PIP_NO_INDEX="1",
                               PIP_DISABLE_PIP_VERSION_CHECK="1", ZO_REDIRECTED_PORT=str(cls.session.port))

    @classmethod
    def tearDownClass(cls):
        cls.session.end()
        cls.folder.cleanup()

    def run_in(self, home, command, cwd):
        done = subprocess.run(command, cwd=cwd, env=dict(self.environment, HOME=home), capture_output=True,
                              text=True, timeout=ANSWER_SECONDS, shell=isinstance(command, str))
        return done

    def test_each_documents_environment_runs_its_scripts_and_writes_cubes_with_provenance(self):
        for path in self.documents:
            name = os.path.basename(os.path.dirname(path)) + "/" + os.path.basename(path)
            with self.subTest(document=name):
                home = tempfile.mkdtemp(dir=self.folder.name)
                commands = venv_commands(path)
                self.assertTrue(any("--system-site-packages" in command for command in commands), commands)
                for command in commands:
                    done = self.run_in(home, command, self.checkout)
                    self.assertEqual(done.returncode, 0, f"{name}: {command}\n{done.stdout}{done.stderr}")
                self.check_cubes_in(self.checkout, f"{name}: {commands}")
                python = os.path.join(home, "zo-venv", "bin", "python")
                for line, script in python_blocks(path):
                    work = tempfile.mkdtemp(dir=home)
                    done = self.run_in(home, [python, "-c", script], work)
                    self.assertEqual(done.returncode, 0, f"{name}:{line}\n{done.stdout}{done.stderr}")
                    self.check_cubes_in(work, f"{name}:{line}")

    def check_cubes_in(self, folder, where):
        for header in (entry for entry in os.listdir(folder) if entry.endswith(".hdr")):
            metadata = spectral.open_image(os.path.join(folder, header)).metadata
            self.assertEqual((metadata["filter model"], metadata["filter serial"]), ("F410", "VD2401150007"), where)
        for cube in (entry for entry in os.listdir(folder) if entry.endswith(".h5")):
            with h5py.File(os.path.join(folder, cube), "r") as file:
                self.assertEqual(file.attrs["model"], "F410", where)
                if file.attrs["run_record"]:
                    self.assertEqual(file.attrs["calibration_file"], "F410_VD2401150007.csv", where)
                    self.assertGreaterEqual(file.attrs["settle_ms"], 0, where)

    def test_an_environment_without_the_systems_modules_says_how_to_see_them(self):
        home = tempfile.mkdtemp(dir=self.folder.name)
        venv = os.path.join(home, "bare")
        for command in ([SYSTEM_PYTHON, "-m", "venv", venv],
                        [os.path.join(venv, "bin", "pip"), "install", "--no-build-isolation", "--quiet", "./python"]):
            done = self.run_in(home, command, self.checkout)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        cases = [
            ("a cube writer", "from zevurer_oviv import write_hdf5_cube\nwrite_hdf5_cube('cube.h5', [[[0]]], [])\n",
             "writing an HDF5 cube needs NumPy"),
            ("the PyMeasure instrument", "import zevurer_oviv.pymeasure\n", "zevurer_oviv.pymeasure needs PyMeasure"),
        ]
        for name, script, what in cases:
            with self.subTest(name):
                done = self.run_in(home, [os.path.join(venv, "bin", "python"), "-c", script], home)
                self.assertNotEqual(done.returncode, 0)
                self.assertIn(what + ", which the system has (/usr/lib/python3/dist-packages) but this virtual "
                              "environment", done.stderr)
                self.assertIn("python3 -m venv --system-site-packages", done.stderr)
                self.assertIn("ImportError", done.stderr)


if __name__ == "__main__":
    main(DocumentedScriptsTest)

"""Windows programs under Wine, in the private prefix scripts/test-windows made, with the
simulated instrument's pseudo-terminal as a Windows serial port.

Environment: WINEPREFIX the prefix, ZO_WINE the wine64 loader, ZO_WINESERVER its server,
ZO_SIM_PROGRAM the simulated instrument (a Linux program), ZO_SAMPLE_CALIBRATION its delivered
calibration file, ZO_EXAMPLES the folder of the remote-control client."""

import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.environ["ZO_EXAMPLES"])

from remote_client import RemoteClient  # noqa: E402,F401

WINE = os.environ["ZO_WINE"]
WINESERVER = os.environ["ZO_WINESERVER"]
PREFIX = os.environ["WINEPREFIX"]
# The ports the program probes; all but the instrument's are mapped to nothing, since Wine would
# otherwise link COM1 and COM2 to /dev/ttyS*, whose open never returns on a machine without them.
PROBED_PORTS = range(1, 65)
INSTRUMENT_PORT = "COM3"
ANSWER_SECONDS = 120


def windows_path(path):
    """The Windows name of a Linux path, through Wine's drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wine_environment(**extra):
    environment = dict(os.environ)
    # Wine reads the command line in the locale's encoding.
    environment.update(WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", LC_ALL="C.UTF-8")
    environment.update(extra)
    return environment


def run(arguments, timeout=ANSWER_SECONDS, **extra):
    """Runs a Windows program to its end; returns the completed process."""
    return subprocess.run([WINE, *arguments], env=wine_environment(**extra), capture_output=True,
                          text=True, errors="replace", timeout=timeout)


def start(arguments, log, **extra):
    return subprocess.Popen([WINE, *arguments], env=wine_environment(**extra), stdout=log,
                            stderr=subprocess.STDOUT)


def stop_wine():
    """Ends every Windows program of the prefix and its server."""
    subprocess.run([WINESERVER, "-k"], env=wine_environment(), check=False)
    subprocess.run([WINESERVER, "-w"], env=wine_environment(), check=False, timeout=60)


def map_ports(instrument_device):
    """COM3 is the instrument's pseudo-terminal, every other probed port is nothing. Wine reads
    the mapping when its server starts."""
    lines = ["REGEDIT4", "", "[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]"]
    for number in PROBED_PORTS:
        name = f"COM{number}"
        device = instrument_device if name == INSTRUMENT_PORT else ""
        lines.append(f'"{name}"="{device}"')
    with tempfile.NamedTemporaryFile("w", suffix=".reg", delete=False) as registry:
        registry.write("\r\n".join(lines) + "\r\n")
    try:
        stop_wine()
        dosdevices = os.path.join(PREFIX, "dosdevices")
        for entry in os.listdir(dosdevices):
            if entry.startswith("com"):
                os.unlink(os.path.join(dosdevices, entry))
        result = run(["regedit", registry.name])
        if result.returncode != 0:
            raise RuntimeError("regedit refused the port mapping:\n" + result.stdout + result.stderr)
        stop_wine()
    finally:
        os.unlink(registry.name)


class Instrument:
    """The simulated instrument on a pseudo-terminal; collects the commands it receives."""

    def __init__(self, options=()):
        self.commands = []
        self.process = subprocess.Popen(
            [os.environ["ZO_SIM_PROGRAM"], "--trace", *options], stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, text=True)
        self.device = self.process.stdout.readline().strip()
        if not self.device.startswith("/dev/"):
            self.process.kill()
            self.process.wait()
            raise RuntimeError("the simulated instrument printed no device: " + self.device)
        self._reader = threading.Thread(target=self._collect, daemon=True)
        self._reader.start()

    def _collect(self):
        for line in self.process.stdout:
            if line.startswith("RX "):
                self.commands.append(line[3:].rstrip("\n"))

    def wait_for(self, command, seconds):
        deadline = time.monotonic() + seconds
        while command not in self.commands:
            if time.monotonic() > deadline:
                raise AssertionError(f"the instrument never heard {command!r}; it heard {self.commands}")
            time.sleep(0.2)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._reader.join(timeout=10)
        self.process.stdout.close()


def connect(port, program, seconds=ANSWER_SECONDS):
    """A client once the program listens; the port refuses until its window exists."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            client = RemoteClient("127.0.0.1", port, timeout=ANSWER_SECONDS)
            if client.ver() == "Zevurer-Oviv v1.0":
                return client
            client.close()
        except OSError:
            pass
        if time.monotonic() > deadline or program.poll() is not None:
            raise RuntimeError("the program never answered on its remote-control port")
        time.sleep(0.5)


def close_windows(image, program, seconds=60):
    """Asks the program's windows to close, as the user would, and waits for its end."""
    run(["taskkill", "/im", image])
    try:
        return program.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait()
        raise AssertionError(f"{image} did not end when its window was asked to close")

"""The real program, offscreen, on private folders, connected by itself to the simulated
instrument, with a remote-control client once the instrument is ready. Shared by the tests that
drive the program as a lab script would.

Environment: ZO_APP_PROGRAM and ZO_SIM_PROGRAM name the two programs, ZO_EXAMPLES the folder
of the client, ZO_SAMPLE_CALIBRATION the delivered calibration file of the simulated instrument."""

import csv
import os
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.environ["ZO_EXAMPLES"])

from remote_client import RemoteClient, RemoteError  # noqa: E402

PORT_NAME = "COM1"
# A connection takes some nine seconds at the real pace; a sanitizer build on a busy machine
# may take many times that.
READY_SECONDS = 240
ANSWER_SECONDS = 120
SAMPLE_CALIBRATION = os.environ["ZO_SAMPLE_CALIBRATION"]


def free_port():
    with socket.socket() as probe:
        probe.bind(("", 0))
        return probe.getsockname()[1]


def wait_until(condition, seconds=ANSWER_SECONDS):
    """True once condition() holds, False if it still does not after the given seconds."""
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def calibration_positions(cwl, fwhm, path=SAMPLE_CALIBRATION):
    """The motor positions of one cell of the delivered calibration file."""
    with open(path, newline="") as file:
        rows = list(csv.reader(file))
    header = next(row for row in rows if row[:2] == ["No", "CWL"])
    column = header.index(str(fwhm))
    row = next(row for row in rows if len(row) > 1 and row[1] == f"{cwl:.1f}")
    return row[column].split(":")


def move_command(cwl, fwhm):
    return "GO 3 " + " ".join(calibration_positions(cwl, fwhm))


class Instrument:
    """The simulated instrument on a serial folder of its own; collects the commands it receives."""

    def __init__(self, serial_dir, options=()):
        self.commands = []
        # Each command received ("RX <line>") and reply sent ("TX <reply>") with its moment at the
        # instrument, microseconds since 1970 UTC on the clock the program's records use.
        self.exchange = []
        # Commands that came while the instrument still owed a reply.
        self.overlaps = 0
        self._process = subprocess.Popen(
            [os.environ["ZO_SIM_PROGRAM"], "--serial-dir", serial_dir, "--port", PORT_NAME, "--trace",
             "--trace-times", *options],
            stdout=subprocess.PIPE, text=True)
        self._reader = threading.Thread(target=self._collect, daemon=True)
        self._reader.start()
        link = os.path.join(serial_dir, PORT_NAME)
        deadline = time.monotonic() + 30
        while not os.path.exists(link):
            if time.monotonic() > deadline or self._process.poll() is not None:
                raise RuntimeError("the simulated instrument did not come up")
            time.sleep(0.05)

    def _collect(self):
        at_us = None
        for line in self._process.stdout:
            if line.startswith("AT "):
                at_us = int(line[3:])
            elif line.startswith("RX "):
                self.commands.append(line[3:].rstrip("\n"))
                self.exchange.append((at_us, line.rstrip("\n")))
            elif line.startswith("TX "):
                self.exchange.append((at_us, line.rstrip("\n")))
            elif line.startswith("OVERLAP "):
                self.overlaps += 1

    def holds_ms(self, since=0):
        """How long the instrument stood at each band, from its reply to a GO to the next GO it
        received, in milliseconds, over the exchange from `since` on."""
        holds, replied_us = [], None
        for at_us, line in self.exchange[since:]:
            if line.startswith("TX GO 3 "):
                replied_us = at_us
            elif line.startswith("RX GO 3 ") and replied_us is not None:
                holds.append((at_us - replied_us) / 1000)
                replied_us = None
        return holds

    def end(self):
        self._process.terminate()
        self._process.wait(30)


class ProgramSession:
    """Starts both programs; `client` is connected once a band can be set. `environment` adds
    to the program's environment (a locale, for instance), `arguments` to its command line;
    `prepare(data_dir)` runs before the program starts, for a test that arranges its data folder;
    `instrument_options` go to the simulated instrument. The session is ready once `ready(client)`
    goes through; by default that sets 500.0 nm at 10 nm."""

    def __init__(self, environment=None, arguments=(), prepare=None, instrument_options=(), ready=None):
        self.folders = tempfile.TemporaryDirectory()
        serial_dir = self._serial_dir = os.path.join(self.folders.name, "serial")
        self.data_dir = os.path.join(self.folders.name, "data")
        os.makedirs(serial_dir)
        os.makedirs(self.data_dir)
        self.port = free_port()
        with open(os.path.join(self.data_dir, "VudaDoruzada.ini"), "w", newline="") as settings:
            settings.write(f"[Info]\r\nType=Zevurer-Oviv v1\r\n[ComPort]\r\nPortName={PORT_NAME}\r\n"
                           f"[Remote]\r\nPortNum={self.port}\r\n")
        if prepare:
            prepare(self.data_dir)
        self.client = None
        self.exit_code = None
        self.instrument = Instrument(serial_dir, instrument_options)
        self._ready = ready or (lambda client: client.setc(500.0, 10))
        self.log_path = os.path.join(self.folders.name, "program.log")
        self._log = open(self.log_path, "w")
        self._command = [os.environ["ZO_APP_PROGRAM"], "--data-dir", self.data_dir, "--serial-dir", serial_dir,
                         "--calibration-file", SAMPLE_CALIBRATION, *arguments]
        self._environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", **(environment or {}))
        self.start_program()
        try:
            self.client = self.connect()
            self._wait_until_ready()
        except Exception:
            self.end()
            raise

    def start_program(self):
        """Starts the program (again) on the same folders and remote-control port."""
        self.program = subprocess.Popen(self._command, env=self._environment, stdout=self._log,
                                        stderr=subprocess.STDOUT)

    def kill_program(self):
        """Ends the program the hard way, as a crash or a power cut would."""
        self.program.kill()
        self.program.wait()

    def plug_instrument(self):
        """A fresh simulated instrument at the same port, as after an unplugged one was plugged in again."""
        self.instrument = Instrument(self._serial_dir)

    def release_client(self):
        """Closes the session's client, so the program's one client slot is free for another."""
        self.client.close()
        self.client = None

    def connect(self):
        """The program listens once its window exists; until then the port refuses."""
        deadline = time.monotonic() + READY_SECONDS
        while True:
            try:
                client = RemoteClient("127.0.0.1", self.port, timeout=ANSWER_SECONDS)
                if client.ver() == "Zevurer-Oviv v1.0":
                    return client
                client.close()
            except OSError:
                pass
            if time.monotonic() > deadline or self.program.poll() is not None:
                raise RuntimeError("the program never answered on its remote-control port:\n" + self.output())
            time.sleep(0.2)

    def _wait_until_ready(self):
        """A band can be set once the connection workflow has homed the instrument. Until then a
        request is refused as "Device not ready." or "Device busy."; STATE stays IDLE throughout,
        so it cannot tell. The first request goes once the instrument was told to home, so the
        probe of a refused request never falls into the identification."""
        deadline = time.monotonic() + READY_SECONDS
        while "HOME 3" not in self.instrument.commands:
            if time.monotonic() > deadline or self.program.poll() is not None:
                raise RuntimeError("the program never homed the instrument; it heard "
                                   f"{self.instrument.commands}:\n" + self.output())
            time.sleep(0.2)
        while True:
            try:
                self._ready(self.client)
                return
            except RemoteError as refused:
                if refused.outcome.code != "NONE" or time.monotonic() > deadline:
                    raise
            time.sleep(0.5)

    def output(self):
        self._log.flush()
        with open(self.log_path) as log:
            return log.read()

    def end(self):
        """Ends the program the normal way (its settings are written), then the instrument."""
        if self.client:
            self.client.close()
        self.program.send_signal(signal.SIGTERM)
        try:
            self.exit_code = self.program.wait(60)
        except subprocess.TimeoutExpired:
            self.program.kill()
            self.exit_code = self.program.wait()
        self.instrument.end()
        self._log.close()
        self.folders.cleanup()


def main(shared_by=None):
    """Runs the test module's tests. When a test class shares one program in its attribute
    `session`, they pass only if that program also ended normally."""
    result = unittest.main(verbosity=2, exit=False).result
    exit_code = 0
    if shared_by is not None:
        session = getattr(shared_by, "session", None)
        exit_code = session.exit_code if session else None
        if exit_code != 0:
            print(f"the program ended with {exit_code}", file=sys.stderr)
    sys.exit(0 if result.wasSuccessful() and exit_code == 0 else 1)

"""The real program and the simulated instrument on private folders, for tests that drive them
from Python as a lab script would.

Environment: ZO_APP_PROGRAM and ZO_SIM_PROGRAM name the two programs, ZO_SAMPLE_CALIBRATION
the delivered calibration file of the simulated instrument."""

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

PORT_NAME = "COM1"
# A connection takes some nine seconds at the real pace; a sanitizer build on a busy machine
# may take many times that.
READY_SECONDS = 240
ANSWER_SECONDS = 120


def free_port():
    with socket.socket() as probe:
        probe.bind(("", 0))
        return probe.getsockname()[1]


def calibration_rows(path=None):
    """The delivered calibration file's header row (No, CWL, FWHMs...) and its data rows."""
    with open(path or os.environ["ZO_SAMPLE_CALIBRATION"], newline="") as file:
        rows = list(csv.reader(file))
    start = next(i for i, row in enumerate(rows) if row[:2] == ["No", "CWL"])
    return rows[start], [row for row in rows[start + 1:] if len(row) > 1]


def calibration_positions(cwl, fwhm, path=None):
    """The motor positions of one cell of the delivered calibration file, as text."""
    header, rows = calibration_rows(path)
    column = header.index(str(fwhm))
    row = next(row for row in rows if row[1] == f"{cwl:.1f}")
    return row[column].split(":")


class Instrument:
    """The simulated instrument on a serial folder of its own; collects the commands it receives."""

    def __init__(self, serial_dir, options=()):
        self.commands = []
        self._process = subprocess.Popen(
            [os.environ["ZO_SIM_PROGRAM"], "--serial-dir", serial_dir, "--port", PORT_NAME, "--trace", *options],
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
        for line in self._process.stdout:
            if line.startswith("RX "):
                self.commands.append(line[3:].rstrip("\n"))

    def end(self):
        self._process.terminate()
        self._process.wait(30)
        self._reader.join(30)
        self._process.stdout.close()


class LabPrograms:
    """The program, offscreen, connected by itself to the simulated instrument. prepare(data_dir)
    runs before the program starts, for a test that arranges the data folder; arguments are
    added to the program's command line."""

    def __init__(self, prepare=None, arguments=()):
        self.folders = tempfile.TemporaryDirectory()
        serial_dir = os.path.join(self.folders.name, "serial")
        self.data_dir = os.path.join(self.folders.name, "data")
        os.makedirs(serial_dir)
        os.makedirs(self.data_dir)
        self.port = free_port()
        with open(os.path.join(self.data_dir, "VudaDoruzada.ini"), "w", newline="") as settings:
            settings.write(f"[Info]\r\nType=Zevurer-Oviv v1\r\n[ComPort]\r\nPortName={PORT_NAME}\r\n"
                           f"[Remote]\r\nPortNum={self.port}\r\n")
        if prepare:
            prepare(self.data_dir)
        self.instrument = Instrument(serial_dir)
        self.log_path = os.path.join(self.folders.name, "program.log")
        self._output = open(self.log_path, "w")
        self.program = subprocess.Popen(
            [os.environ["ZO_APP_PROGRAM"], "--data-dir", self.data_dir, "--serial-dir", serial_dir,
             "--calibration-file", os.environ["ZO_SAMPLE_CALIBRATION"], *arguments],
            env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), stdout=self._output, stderr=subprocess.STDOUT)
        self.exit_code = None

    def wait_until_homed(self):
        """Until the connection workflow has told the instrument to home, a request would be
        refused as "Device not ready." or fall into the identification."""
        deadline = time.monotonic() + READY_SECONDS
        while "HOME 3" not in self.instrument.commands:
            if time.monotonic() > deadline or self.program.poll() is not None:
                raise RuntimeError("the program never homed the instrument")
            time.sleep(0.2)

    def output(self):
        self._output.flush()
        with open(self.log_path) as log:
            return log.read()

    def end(self):
        """Ends both programs the way the desktop does and returns the program's exit code."""
        self.program.send_signal(signal.SIGTERM)
        try:
            self.exit_code = self.program.wait(60)
        except subprocess.TimeoutExpired:
            self.program.kill()
            self.exit_code = self.program.wait()
        self.instrument.end()
        self._output.close()
        self.folders.cleanup()
        return self.exit_code


def run_tests(exit_code_of):
    """Runs the file's tests; they pass only when the program also ended cleanly.
    exit_code_of() gives the program's exit code once the tests are done."""
    result = unittest.main(verbosity=2, exit=False, module="__main__").result
    exit_code = exit_code_of()
    if exit_code != 0:
        print(f"the program ended with {exit_code}", file=sys.stderr)
    sys.exit(0 if result.wasSuccessful() and exit_code == 0 else 1)

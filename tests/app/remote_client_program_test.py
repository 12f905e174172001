"""A lab script's session through examples/remote_client.py against the real program, offscreen,
connected by itself to the simulated instrument: wait for the instrument, set a band both ways,
run a scan to its end, read the errors of refused requests; then both programs end.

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


def free_port():
    with socket.socket() as probe:
        probe.bind(("", 0))
        return probe.getsockname()[1]


def calibration_positions(path, cwl, fwhm):
    """The motor positions of one cell of the delivered calibration file."""
    with open(path, newline="") as file:
        rows = list(csv.reader(file))
    header = next(row for row in rows if row[:2] == ["No", "CWL"])
    column = header.index(str(fwhm))
    row = next(row for row in rows if len(row) > 1 and row[1] == f"{cwl:.1f}")
    return row[column].split(":")


class Instrument:
    """The simulated instrument on a serial folder of its own; collects the commands it receives."""

    def __init__(self, serial_dir):
        self.commands = []
        self._process = subprocess.Popen(
            [os.environ["ZO_SIM_PROGRAM"], "--serial-dir", serial_dir, "--port", PORT_NAME, "--trace"],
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


class RemoteClientAgainstProgramTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folders = tempfile.TemporaryDirectory()
        serial_dir = os.path.join(cls.folders.name, "serial")
        data_dir = os.path.join(cls.folders.name, "data")
        os.makedirs(serial_dir)
        os.makedirs(data_dir)
        cls.port = free_port()
        with open(os.path.join(data_dir, "VudaDoruzada.ini"), "w", newline="") as settings:
            settings.write(f"[Info]\r\nType=Zevurer-Oviv v1\r\n[ComPort]\r\nPortName={PORT_NAME}\r\n"
                           f"[Remote]\r\nPortNum={cls.port}\r\n")
        cls.instrument = Instrument(serial_dir)
        environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        cls.program_output = open(os.path.join(cls.folders.name, "program.log"), "w")
        cls.program = subprocess.Popen(
            [os.environ["ZO_APP_PROGRAM"], "--data-dir", data_dir, "--serial-dir", serial_dir,
             "--calibration-file", os.environ["ZO_SAMPLE_CALIBRATION"]],
            env=environment, stdout=cls.program_output, stderr=subprocess.STDOUT)
        try:
            cls.client = cls.connect()
            cls.wait_until_ready()
        except Exception:
            cls.end_programs()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.end_programs()

    @classmethod
    def end_programs(cls):
        if getattr(cls, "client", None):
            cls.client.close()
        cls.program.send_signal(signal.SIGTERM)
        try:
            cls.program_exit = cls.program.wait(60)
        except subprocess.TimeoutExpired:
            cls.program.kill()
            cls.program_exit = cls.program.wait()
        cls.instrument.end()
        cls.program_output.close()
        cls.folders.cleanup()

    @classmethod
    def connect(cls):
        """The program listens once its window exists; until then the port refuses."""
        deadline = time.monotonic() + READY_SECONDS
        while True:
            try:
                client = RemoteClient("127.0.0.1", cls.port, timeout=ANSWER_SECONDS)
                if client.ver() == "Zevurer-Oviv v1.0":
                    return client
                client.close()
            except OSError:
                pass
            if time.monotonic() > deadline or cls.program.poll() is not None:
                raise RuntimeError("the program never answered on its remote-control port")
            time.sleep(0.2)

    @classmethod
    def wait_until_ready(cls):
        """A band can be set once the connection workflow has homed the instrument. Until then a
        request is refused as "Device not ready." or "Device busy."; STATE stays IDLE throughout,
        so it cannot tell. The first request goes once the instrument was told to home, so the
        probe of a refused request never falls into the identification."""
        deadline = time.monotonic() + READY_SECONDS
        while "HOME 3" not in cls.instrument.commands:
            if time.monotonic() > deadline or cls.program.poll() is not None:
                raise RuntimeError("the program never homed the instrument")
            time.sleep(0.2)
        while True:
            try:
                cls.client.setc(500.0, 10)
                return
            except RemoteError as refused:
                if refused.outcome.code != "NONE" or time.monotonic() > deadline:
                    raise
            time.sleep(0.5)

    def test_a_lab_session(self):
        client = self.client
        self.assertEqual(client.state(), "IDLE")

        sent_before = len(self.instrument.commands)
        self.assertEqual(client.setc(550.0, 10), "SETC OK")
        self.assertEqual(client.setr("590.0", "610.0"), "SETR OK")
        moves = [c for c in self.instrument.commands[sent_before:] if c.startswith("GO 3 ")]
        self.assertEqual(moves, ["GO 3 " + " ".join(calibration_positions(os.environ["ZO_SAMPLE_CALIBRATION"], cwl, fwhm))
                                 for cwl, fwhm in ((550.0, 10), (600.0, 20))])

        outcome = client.run_scan(500, 503, 10, 1, 0.2, poll_seconds=0.1, timeout=ANSWER_SECONDS)
        self.assertEqual((outcome.reply, outcome.text), ("SCAN SUCCESS", "Scan successful."))
        self.assertEqual(client.state(), "IDLE")

        # Text that is no number counts as 0 nm; the sign arrives as its code-page-949 character.
        with self.assertRaises(RemoteError) as refused:
            client.setc("abc", 10)
        self.assertEqual((refused.exception.outcome.reply, refused.exception.outcome.code,
                          refused.exception.outcome.text),
                         ("SETC FAIL", "ERRSE03", "Out of range. Please set [CWL] \u2265 400.0"))
        with self.assertRaises(RemoteError) as refused:
            client.stop()
        self.assertEqual((refused.exception.outcome.code, refused.exception.outcome.text), ("NONE", "No Scan."))
        self.assertEqual(client.eclear(), "OK")
        self.assertEqual(client.ecode(), "")


if __name__ == "__main__":
    result = unittest.main(verbosity=2, exit=False).result
    exit_code = getattr(RemoteClientAgainstProgramTest, "program_exit", None)
    if exit_code != 0:
        print(f"the program ended with {exit_code}", file=sys.stderr)
    sys.exit(0 if result.wasSuccessful() and exit_code == 0 else 1)

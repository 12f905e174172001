"""A lab script's session through examples/remote_client.py against the real program, offscreen,
connected by itself to the simulated instrument: wait for the instrument, set a band both ways,
run a scan to its end, read the errors of refused requests; then both programs end.

Environment: ZO_APP_PROGRAM and ZO_SIM_PROGRAM name the two programs, ZO_EXAMPLES the folder
of the client, ZO_SAMPLE_CALIBRATION the delivered calibration file of the simulated instrument."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.environ["ZO_EXAMPLES"])

from lab_programs import ANSWER_SECONDS, READY_SECONDS, LabPrograms, calibration_positions, run_tests  # noqa: E402
from remote_client import RemoteClient, RemoteError  # noqa: E402


class RemoteClientAgainstProgramTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.programs = LabPrograms()
        cls.program = cls.programs.program
        cls.instrument = cls.programs.instrument
        cls.port = cls.programs.port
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
        cls.program_exit = cls.programs.end()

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
        """A band can be set once the instrument is homed; STATE stays IDLE throughout, so it
        cannot tell. Until then a request is refused as "Device not ready." or "Device busy."."""
        cls.programs.wait_until_homed()
        deadline = time.monotonic() + READY_SECONDS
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
        self.assertEqual(moves, ["GO 3 " + " ".join(calibration_positions(cwl, fwhm))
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
    run_tests(lambda: getattr(RemoteClientAgainstProgramTest, "program_exit", None))

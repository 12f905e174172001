"""A lab script's session through examples/remote_client.py against the real program, offscreen,
connected by itself to the simulated instrument: wait for the instrument, set a band both ways,
run a scan to its end, read the errors of refused requests; then both programs end.

Environment: ZO_APP_PROGRAM and ZO_SIM_PROGRAM name the two programs, ZO_EXAMPLES the folder
of the client, ZO_SAMPLE_CALIBRATION the delivered calibration file of the simulated instrument."""

import unittest

from program_session import ProgramSession, RemoteError, ANSWER_SECONDS, main, move_command


class RemoteClientAgainstProgramTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = ProgramSession()
        cls.client = cls.session.client
        cls.instrument = cls.session.instrument

    @classmethod
    def tearDownClass(cls):
        cls.session.end()

    def test_a_lab_session(self):
        client = self.client
        self.assertEqual(client.state(), "IDLE")

        sent_before = len(self.instrument.commands)
        self.assertEqual(client.setc(550.0, 10), "SETC OK")
        self.assertEqual(client.setr("590.0", "610.0"), "SETR OK")
        moves = [c for c in self.instrument.commands[sent_before:] if c.startswith("GO 3 ")]
        self.assertEqual(moves, [move_command(550.0, 10), move_command(600.0, 20)])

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
    main(RemoteClientAgainstProgramTest)

"""Runs examples/remote_client.py against the remote-control server, so the client never drifts
from the server. ZO_REMOTE_SERVER names the server program (it prints "PORT <n>" once it
listens); ZO_EXAMPLES names the folder of the client."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.environ["ZO_EXAMPLES"])

from remote_client import RemoteClient, RemoteError  # noqa: E402


class RemoteClientTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = subprocess.Popen([os.environ["ZO_REMOTE_SERVER"]], stdout=subprocess.PIPE, text=True)
        first_line = cls.server.stdout.readline().split()
        if first_line[:1] != ["PORT"]:
            cls.server.kill()
            raise RuntimeError(f"the server did not start: {first_line}")
        cls.port = int(first_line[1])

    @classmethod
    def tearDownClass(cls):
        cls.server.kill()
        cls.server.wait()

    def setUp(self):
        self.client = self.connect()
        self.addCleanup(self.client.close)

    def connect(self):
        """The server may not have seen the previous test's client leave yet and turn this one
        away; a lab script that reconnects at once has to try again the same way."""
        deadline = time.monotonic() + 30
        while True:
            client = RemoteClient("127.0.0.1", self.port, timeout=60)
            try:
                client.ver()
                return client
            except ConnectionError:
                client.close()
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)

    def test_version_and_state(self):
        self.assertEqual(self.client.ver(), "Zevurer-Oviv v1.0")
        self.assertEqual(self.client.state(), "IDLE")

    def test_set_a_band_both_ways(self):
        self.assertEqual(self.client.setc(550.0, 10), "SETC OK")
        self.assertEqual(self.client.setr("500.0", "520.0"), "SETR OK")

    def test_failure_raises_with_code_and_text(self):
        with self.assertRaises(RemoteError) as caught:
            self.client.setc("abc", 10)
        self.assertEqual(caught.exception.outcome.reply, "SETC FAIL")
        self.assertEqual(caught.exception.outcome.code, "ERRSE01")
        self.assertEqual(caught.exception.outcome.text, "[CWL] value is invalid.")

    def test_stop_without_scan(self):
        with self.assertRaises(RemoteError) as caught:
            self.client.stop()
        self.assertEqual((caught.exception.outcome.code, caught.exception.outcome.text), ("NONE", "No Scan."))

    def test_unknown_command(self):
        with self.assertRaises(RemoteError) as caught:
            self.client._checked("HELLO")
        self.assertEqual(caught.exception.outcome.reply, "UNKNOWN COMMAND")
        self.assertEqual(caught.exception.outcome.text, "Unknown Command.")

    def test_scan_runs_to_its_end(self):
        outcome = self.client.run_scan(500, 502, 10, 1, 0.2, poll_seconds=0.05, timeout=60)
        self.assertEqual((outcome.reply, outcome.code, outcome.text), ("SCAN SUCCESS", "NONE", "Scan successful."))
        self.assertEqual(self.client.state(), "IDLE")

    def test_stop_during_a_scan(self):
        self.assertEqual(self.client.scan(500, 600, 10, 1, 1), "SCAN OK")
        self.assertEqual(self.client.state(), "SCAN")
        with self.assertRaises(RemoteError) as caught:
            self.client.scan(500, 600, 10, 1, 1)
        self.assertEqual(caught.exception.outcome.text, "Now Scanning.")
        self.assertEqual(self.client.stop(), "STOP OK")
        self.assertEqual(self.client.state(), "IDLE")

    def test_second_client_is_turned_away(self):
        self.assertEqual(self.client.ver(), "Zevurer-Oviv v1.0")
        with RemoteClient("127.0.0.1", self.port, timeout=60) as second:
            with self.assertRaises(ConnectionError):
                second.ver()
        self.assertEqual(self.client.ver(), "Zevurer-Oviv v1.0")

    def test_many_requests_sent_as_soon_as_answered(self):
        for _ in range(500):
            self.assertEqual(self.client.ver(), "Zevurer-Oviv v1.0")


if __name__ == "__main__":
    unittest.main(verbosity=2)

"""Every caller of the instrument takes its turn, against the real program, offscreen, and the
simulated instrument: clients that leave or half-close at any moment, a client that floods the
program with read-backs while it sets bands and scans, moves slower than the reply time-out.

Environment: ZO_APP_PROGRAM and ZO_SIM_PROGRAM name the two programs, ZO_EXAMPLES the folder
of the client, ZO_SAMPLE_CALIBRATION the delivered calibration file of the simulated instrument."""

import socket
import time
import unittest

from program_session import ANSWER_SECONDS, ProgramSession, RemoteClient, main, move_command

TERMINATOR = b"\r"


def one_shot(port, request):
    """Sends one request and shuts the sending side at once, as `printf 'GETB\\r' | nc -N` does;
    returns the answer. A connection turned away because the program still serves the one
    before is tried again, as a script run again would."""
    deadline = time.monotonic() + ANSWER_SECONDS
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=ANSWER_SECONDS) as connection:
                connection.sendall(request + TERMINATOR)
                connection.shutdown(socket.SHUT_WR)
                answer = b""
                while not answer.endswith(TERMINATOR):
                    chunk = connection.recv(4096)
                    if not chunk:
                        break
                    answer += chunk
                if answer:
                    return answer
        except OSError:
            pass
        time.sleep(0.1)
    raise AssertionError(f"{request!r} was never answered")


def serve_when_free(port, deadline_seconds, pause_seconds=0.1):
    """Knocks with connect and VER every `pause_seconds`, as a retrying script does, until the
    program serves it; the client and how long that took."""
    started = time.monotonic()
    while time.monotonic() - started < deadline_seconds:
        try:
            client = RemoteClient("127.0.0.1", port, timeout=ANSWER_SECONDS)
            if client.ver() == "Zevurer-Oviv v1.0":
                return client, time.monotonic() - started
            client.close()
        except (OSError, ConnectionError):
            pass
        time.sleep(pause_seconds)
    raise AssertionError("no client was served in time")


class CallersTakeTurnsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = ProgramSession()
        cls.instrument = cls.session.instrument

    @classmethod
    def tearDownClass(cls):
        cls.session.end()

    def setUp(self):
        if self.session.client is None:
            self.session.client, _ = serve_when_free(self.session.port, ANSWER_SECONDS)

    def test_a_client_that_half_closes_after_its_request_gets_its_answer(self):
        self.session.release_client()
        port = self.session.port
        sent_before = len(self.instrument.commands)
        self.assertEqual(one_shot(port, b"VER"), b"Zevurer-Oviv v1.0\r")
        self.assertEqual(one_shot(port, b"SETC,550.0,10"), b"SETC OK\r")
        self.assertEqual(one_shot(port, b"GETB"), b"GETB OK,550.0,10.0,545.00,555.00,"
                         + move_command(550.0, 10)[len("GO 3 "):].replace(" ", ",").encode() + b"\r")
        self.assertIn(move_command(550.0, 10), self.instrument.commands[sent_before:])
        self.assertEqual(self.instrument.overlaps, 0)

    def test_a_scan_left_at_once_while_another_client_knocks_frees_the_program_within_the_stop_deadline(self):
        self.session.release_client()
        port = self.session.port
        for leave_after in (0.0, 0.03, 0.06, 0.1, 0.15, 0.0, 0.05, 0.12):
            with self.subTest(leave_after=leave_after):
                with socket.create_connection(("127.0.0.1", port), timeout=ANSWER_SECONDS) as leaving:
                    leaving.sendall(b"SCAN,450,650,10,1,0.2" + TERMINATOR)
                    time.sleep(leave_after)
                client, waited = serve_when_free(port, 30)
                with client:
                    self.assertLess(waited, 3.5)
                    # STATE and GETP tell the same story at every moment, and the scan ends.
                    deadline = time.monotonic() + 10
                    while True:
                        state, progress = client.state(), client.request("GETP")
                        self.assertEqual(state == "SCAN", progress.startswith("GETP SCAN,"), (state, progress))
                        if state == "IDLE":
                            break
                        self.assertLess(time.monotonic(), deadline, "the left scan never ended")
                        time.sleep(0.05)
        self.assertEqual(self.instrument.overlaps, 0)

    def test_a_flood_of_read_backs_during_bands_and_a_scan_is_never_refused(self):
        client = self.session.client
        sent_before = len(self.instrument.commands)
        bands = [(500.0 + 10 * i, 10) for i in range(8)]
        for cwl, fwhm in bands:
            self.assertEqual(client.setc(cwl, fwhm), "SETC OK")
            for _ in range(3):
                self.assertTrue(client.request("GETB").startswith("GETB OK,"))
        self.assertEqual(client.scan(500, 510, 10, 1, 0.2), "SCAN OK")
        while True:
            self.assertTrue(client.request("GETB").startswith("GETB OK,"))
            if client.request("GETP") == "GETP IDLE":
                break
            time.sleep(0.1)
        self.assertEqual(client.etext(), "Scan successful.")
        received = self.instrument.commands[sent_before:]
        self.assertEqual(len([c for c in received if c.startswith("GO 3 ")]), len(bands) + 11)
        self.assertNotIn("HOME 3", received)
        self.assertEqual(self.instrument.overlaps, 0)


class MovesSlowerThanTheReplyTimeOutTest(unittest.TestCase):
    """At 300 us a step a move across the table takes over a second, longer than the default
    reply time-out of 1000 ms."""

    def test_a_late_move_fails_alone_and_the_read_back_then_tells_where_the_filter_is(self):
        session = ProgramSession(instrument_options=["--step-us", "300", "--home-ms", "300"],
                                 ready=lambda client: client._checked("GETB"))
        try:
            client = session.client
            sent_before = len(session.instrument.commands)
            self.assertEqual(client.request("SETC,400,10"), "SETC FAIL")
            self.assertEqual(client.ecode(), "ERRDV04")
            band = client.request("GETB")
            self.assertTrue(band.startswith("GETB OK,400.0,10.0,"), band)
            self.assertEqual(client.state(), "IDLE")
            received = session.instrument.commands[sent_before:]
            # The set's probe, its move, then the read-back: no home, the instrument kept.
            self.assertEqual(received, ["POS 3", move_command(400.0, 10), "POS 3"])
            self.assertEqual(session.instrument.overlaps, 0)
        finally:
            session.end()


if __name__ == "__main__":
    main()

"""The program's condition (GETS) and confirmed band (GETL) as a lab script sees them across the
connection of an instrument: unplugged while idle, plugged in again, and the program started
again. The first GETS READY after each means a band can be set; while the instrument is being
connected the answer is GETS CONNECTING and the confirmed band is refused.

Environment: as for program_session."""

import time
import unittest

from program_session import ANSWER_SECONDS, READY_SECONDS, ProgramSession, main, move_command

STEPS = ["GETS NONE", "GETS CONNECTING", "GETS READY"]


class ConditionAcrossConnectionsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = ProgramSession()

    @classmethod
    def tearDownClass(cls):
        cls.session.end()

    def conditions_until_ready(self, client):
        """Each answer of GETS once, until READY; GETL while the instrument is being connected."""
        seen, confirmed_band = [], set()
        deadline = time.monotonic() + READY_SECONDS
        while not seen or seen[-1] != "GETS READY":
            self.assertLess(time.monotonic(), deadline, f"never ready; saw {seen}")
            answer = client.request("GETS")
            if not seen or seen[-1] != answer:
                seen.append(answer)
            if answer == "GETS CONNECTING":
                confirmed_band.add(client.request("GETL"))
            time.sleep(0.05)
        self.assertEqual(confirmed_band, {"GETL FAIL"})
        return seen

    def assert_a_band_is_set_at_once(self, client, cwl):
        sent_before = len(self.session.instrument.commands)
        self.assertEqual(client.setc(cwl, 10), "SETC OK")
        deadline = time.monotonic() + ANSWER_SECONDS
        while move_command(cwl, 10) not in self.session.instrument.commands[sent_before:]:
            self.assertLess(time.monotonic(), deadline, "the move never reached the instrument")
            time.sleep(0.05)

    def test_ready_comes_only_once_a_band_can_be_set(self):
        session = self.session
        client = session.client
        self.assertEqual(client.request("GETS"), "GETS READY")

        # Unplugged while nothing uses it: noticed without a command.
        sent_before = len(session.instrument.commands)
        session.instrument.end()
        deadline = time.monotonic() + ANSWER_SECONDS
        while client.request("GETS") != "GETS NONE":
            self.assertLess(time.monotonic(), deadline, "the unplugged instrument was never noticed")
            time.sleep(0.1)
        self.assertEqual(session.instrument.commands[sent_before:], [])
        self.assertEqual(client.request("GETL"), "GETL FAIL")
        self.assertEqual((client.request("ECODE"), client.request("ETEXT")),
                         ("NONE", "Device not ready. Please connect Zevurer-Oviv."))

        session.plug_instrument()
        self.assertEqual(self.conditions_until_ready(client), STEPS)
        self.assert_a_band_is_set_at_once(client, 560.0)

        # Started again: it listens before it finds the instrument.
        client.close()
        session.client = None
        session.kill_program()
        session.start_program()
        session.client = client = session.connect()
        seen = self.conditions_until_ready(client)
        self.assertIn("GETS CONNECTING", seen)
        self.assertEqual(seen, [step for step in STEPS if step in seen])
        self.assert_a_band_is_set_at_once(client, 570.0)


if __name__ == "__main__":
    main(ConditionAcrossConnectionsTest)

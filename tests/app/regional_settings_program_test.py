"""The real program started in the regional settings of a comma-decimal PC and of a PC with its
own digits: it connects, loads the delivered calibration file, sets a band to the exact cell,
runs a scan, and a script's "." numbers work as they do everywhere. Numbers it sends back carry
ASCII digits and the user's decimal separator (where the narrow code page has it).

Environment: as for program_session."""

import unittest

from program_session import ProgramSession, RemoteError, ANSWER_SECONDS, main, move_command

# The locale, a CWL typed in its own format (None where that cannot travel as code page 949),
# and the lowest table CWL as a range message shows it.
LOCALES = [
    ("de_DE.UTF-8", '"550,0"', "400,0"),
    ("fr_FR.UTF-8", '"550,0"', "400,0"),
    ("fa_IR.UTF-8", None, "400.0"),
]


class RegionalSettingsTest(unittest.TestCase):
    def check_locale(self, locale, typed_cwl, lowest_cwl):
        session = ProgramSession({"LC_ALL": locale, "LANG": locale})
        try:
            client, instrument = session.client, session.instrument

            sent_before = len(instrument.commands)
            self.assertEqual(client.request("SETC,512.0,20"), "SETC OK")
            requests = [(512.0, 20)]
            if typed_cwl:
                self.assertEqual(client.request(f"SETC,{typed_cwl},10"), "SETC OK")
                requests.append((550.0, 10))
            self.assertEqual(client.request("SETR,590.0,610.0"), "SETR OK")
            requests.append((600.0, 20))
            moves = [c for c in instrument.commands[sent_before:] if c.startswith("GO 3 ")]
            self.assertEqual(moves, [move_command(cwl, fwhm) for cwl, fwhm in requests])

            sent_before = len(instrument.commands)
            outcome = client.run_scan(500, 502, 10, 1, 0.2, poll_seconds=0.1, timeout=ANSWER_SECONDS)
            self.assertEqual((outcome.reply, outcome.text), ("SCAN SUCCESS", "Scan successful."))
            moves = [c for c in instrument.commands[sent_before:] if c.startswith("GO 3 ")]
            self.assertEqual(moves, [move_command(cwl, 10) for cwl in (500.0, 501.0, 502.0)])

            with self.assertRaises(RemoteError) as refused:
                client.setc("abc", 10)
            self.assertEqual((refused.exception.outcome.code, refused.exception.outcome.text),
                             ("ERRSE03", "Out of range. Please set [CWL] \u2265 " + lowest_cwl))
            with self.assertRaises(RemoteError) as refused:
                client.scan(500, 502, 10, 1, 0.05)
            self.assertEqual((refused.exception.outcome.code, refused.exception.outcome.text),
                             ("ERRSC14", "Out of range. Please set [TimeDelay] \u2265 0.1"))
        finally:
            session.end()
        self.assertEqual(session.exit_code, 0)

    def test_german(self):
        self.check_locale(*LOCALES[0])

    def test_french(self):
        self.check_locale(*LOCALES[1])

    def test_persian(self):
        self.check_locale(*LOCALES[2])


if __name__ == "__main__":
    main()

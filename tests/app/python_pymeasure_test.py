"""The package's PyMeasure instrument against the real program and the simulated instrument, with
Debian's PyMeasure and its VISA backend (python3-pymeasure, python3-pyvisa-py): a headless
Procedure through a Worker and its Results, the band properties, the grid checked before a band is
sent, and refusals raised with the program's code and text. Run with Debian's Python; the package
comes from the source tree.

Environment: as for program_session; PYTHONPATH holds the package's source folder."""

import os
import tempfile
import unittest

from pymeasure.experiment import Procedure, Results, Worker

from zevurer_oviv import Refused
from zevurer_oviv.pymeasure import BandListProcedure, FilterInstrument, parse_bands

from program_session import ANSWER_SECONDS, ProgramSession, main, wait_until

MIXED = [(450.0, 50.0), (500.0, 10.0), (525.0, 40.0), (600.0, 20.0), (640.0, 30.0)]


class CountingProcedure(BandListProcedure):
    """A lab's own procedure: one more column, taken once the filter stands at each band."""

    DATA_COLUMNS = BandListProcedure.DATA_COLUMNS + ["Frame"]

    def measure_band(self, band):
        return {"Frame": 100 + band.index}


def results_rows(path):
    """The data rows of a Results file, by its column line, as text."""
    with open(path, encoding="utf-8") as file:
        lines = [line.rstrip("\n") for line in file if not line.startswith("#")]
    columns = lines[0].split(",")
    return [dict(zip(columns, line.split(","))) for line in lines[1:] if line]


class PyMeasureInstrumentTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = ProgramSession()
        cls.session.release_client()
        cls.resource = f"TCPIP::127.0.0.1::{cls.session.port}::SOCKET"
        cls.folder = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()
        cls.session.end()

    def instrument(self):
        return FilterInstrument(self.resource, connect_timeout=ANSWER_SECONDS)

    def moves_sent(self):
        return [command for command in self.session.instrument.commands if command.startswith("GO 3 ")]

    def test_a_headless_procedure_steps_a_mixed_list_and_writes_its_results(self):
        procedure = CountingProcedure()
        procedure.resource = self.resource
        procedure.bands = ", ".join(f"{cwl:g}:{fwhm:g}" for cwl, fwhm in MIXED)
        path = os.path.join(self.folder.name, "bands.csv")
        results = Results(procedure, path)
        worker = Worker(results)
        worker.start()
        worker.join(ANSWER_SECONDS)
        self.assertFalse(worker.is_alive())
        self.assertEqual(procedure.status, Procedure.FINISHED)

        rows = results_rows(path)
        self.assertEqual([(float(row["CWL (nm)"]), float(row["FWHM (nm)"])) for row in rows], MIXED)
        self.assertEqual([int(row["Entry"]) for row in rows], [1, 2, 3, 4, 5])
        self.assertEqual([int(row["Frame"]) for row in rows], [101, 102, 103, 104, 105])
        self.assertEqual([(float(row["SW (nm)"]), float(row["LW (nm)"])) for row in rows],
                         [(cwl - fwhm / 2, cwl + fwhm / 2) for cwl, fwhm in MIXED])
        for row in rows:
            self.assertLessEqual(int(row["Sent (ms)"]), int(row["Confirmed (ms)"]))
        # The procedure let the program go: another client is served at once.
        with self.instrument() as filt:
            self.assertEqual(filt.band, MIXED[-1])

    def test_each_property_moves_the_filter_and_reads_back_where_it_is(self):
        with self.instrument() as filt:
            self.assertTrue(filt.id.startswith("Zevurer-Oviv,F410,VD2401150007,"))
            filt.band = (550.0, 10)
            self.assertEqual(filt.band, (550.0, 10.0))
            filt.cwl = 560.0
            self.assertEqual(filt.band, (560.0, 10.0))
            filt.fwhm = 20
            self.assertEqual(filt.band, (560.0, 20.0))
            filt.edges = (590.0, 610.0)
            self.assertEqual(filt.band, (600.0, 20.0))
            self.assertEqual(filt.edges, (590.0, 610.0))
            self.assertEqual((filt.cwl, filt.fwhm), (600.0, 20.0))
            filt.settle = 40
            self.assertEqual(filt.settle, 40)
            # Every set's answer was read with it: the next request gets its own.
            self.assertEqual(filt.state, "IDLE")

    def test_a_band_off_the_grid_is_refused_before_anything_is_sent(self):
        cases = [
            ("a CWL between two rows", lambda filt: setattr(filt, "band", (550.3, 10)), "off the table's grid"),
            ("an FWHM the table lacks", lambda filt: setattr(filt, "band", (550.0, 15)), "none of the table's FWHMs"),
            ("a CWL outside its FWHM's range", lambda filt: setattr(filt, "band", (402.0, 50)), "outside 420.0 to"),
            ("a CWL kept at a wider FWHM", lambda filt: setattr(filt, "fwhm", 50), "outside 420.0 to"),
            ("edges whose middle is off the grid", lambda filt: setattr(filt, "edges", (500.1, 510.1)),
             "off the table's grid"),
            ("a list with one band off the grid", lambda filt: filt.load_list([(500, 10), (505.5, 10)]),
             "off the table's grid"),
        ]
        with self.instrument() as filt:
            filt.band = (405.0, 10)
            for name, action, why in cases:
                with self.subTest(name):
                    sent = len(self.moves_sent())
                    with self.assertRaises(ValueError) as refused:
                        action(filt)
                    self.assertIn(why, str(refused.exception))
                    self.assertEqual(len(self.moves_sent()), sent)
            self.assertEqual(filt.band, (405.0, 10.0))

    def test_a_refused_command_raises_with_the_programs_code_and_text(self):
        cases = [
            ("SETC,550.3,10", "SETC FAIL", "ERRSE07", "The decimal place of [CWL] must be an even integer."),
            ("SETR,500.1,510.1", "SETR FAIL", "ERRSE17",
             "The decimal place of ([LW]+[SW])/2 must be an even integer."),
            # The range texts carry the program's two-byte sign, read in its code page.
            ("SETC,300.0,10", "SETC FAIL", "ERRSE03", "Out of range. Please set [CWL] ≥ 400.0"),
            ("LADC,500,10,-1", "LADC FAIL,1", "ERRLS01", "[Dwell] value is invalid."),
            ("NOSUCH", "UNKNOWN COMMAND", "NONE", "Unknown Command."),
        ]
        with self.instrument() as filt:
            filt.write("LCLR")
            for request, reply, code, text in cases:
                with self.subTest(request):
                    with self.assertRaises(Refused) as refused:
                        filt.write(request)
                    self.assertEqual(refused.exception.reply, reply)
                    self.assertEqual((refused.exception.code, refused.exception.text), (code, text))
                    self.assertEqual(filt.state, "IDLE")

    def test_a_band_refused_while_a_timed_run_holds_the_filter_raises(self):
        with self.instrument() as filt:
            filt.load_list([(500, 10, 30), (510, 20, 30)])
            filt.write("RUN")
            try:
                self.assertTrue(wait_until(lambda: filt.state == "SCAN"))
                with self.assertRaises(Refused) as refused:
                    filt.band = (550.0, 10)
                self.assertEqual((refused.exception.reply, refused.exception.code, refused.exception.text),
                                 ("SETC FAIL", "NONE", "Now Scanning."))
            finally:
                filt.write("STOP")
            self.assertTrue(wait_until(lambda: filt.state == "IDLE"))

    def test_bands_are_written_as_pairs(self):
        self.assertEqual(parse_bands("500:10, 510.5:20;600:30,"), [(500.0, 10.0), (510.5, 20.0), (600.0, 30.0)])
        with self.assertRaises(ValueError):
            parse_bands("500, 10")


if __name__ == "__main__":
    main(PyMeasureInstrumentTest)

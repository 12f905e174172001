"""The zevurer_oviv package as a lab installs it: into a fresh virtual environment with
`pip install --no-build-isolation`, without any network, then used against the real program
connected to the simulated instrument. Also checks the record of moves the session left, as
Python's csv module and the package's reader read it, and the reader on both forms of the record.

Environment: ZO_PYTHON_PACKAGE names the package's source folder, and program_session.py's
variables the programs and the sample calibration file."""

import csv
import datetime
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

INSIDE_VENV = "ZO_PACKAGE_VENV"


def run_inside_fresh_venv():
    """Installs the package into a bare new environment and runs this file again with its
    Python. The package builds itself, so the environment needs nothing but pip."""
    folder = tempfile.mkdtemp(prefix="zo-venv-")
    venv = os.path.join(folder, "venv")
    # A build leaves its by-products beside the sources; they go to a copy, not the checkout.
    sources = shutil.copytree(os.environ["ZO_PYTHON_PACKAGE"], os.path.join(folder, "package"))
    subprocess.run([sys.executable, "-m", "venv", venv], check=True)
    python = os.path.join(venv, "bin", "python")
    subprocess.run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index", "--no-deps", "--quiet",
                    "--disable-pip-version-check", sources],
                   check=True, cwd=folder, env=dict(os.environ, PIP_NO_INDEX="1"))
    result = subprocess.run([python, os.path.abspath(__file__)], cwd=folder,
                            env=dict(os.environ, **{INSIDE_VENV: venv}))
    shutil.rmtree(folder, ignore_errors=True)
    return result.returncode


if __name__ == "__main__" and INSIDE_VENV not in os.environ:
    sys.exit(run_inside_fresh_venv())

import zevurer_oviv  # noqa: E402
from zevurer_oviv import (Band, Filter, GridColumn, Identity, ListEntry, NotARunRecord, Refused,  # noqa: E402
                          read_record, read_records, read_run_record)

from program_session import (ANSWER_SECONDS, SAMPLE_CALIBRATION, ProgramSession, calibration_positions, main,  # noqa: E402
                             wait_until)


def positions(cwl, fwhm):
    return tuple(int(p) for p in calibration_positions(cwl, fwhm))


def sample_grid():
    """Each FWHM column of the sample file with its lowest and highest CWL not written x."""
    with open(SAMPLE_CALIBRATION, newline="") as file:
        rows = list(csv.reader(file))
    start = next(i for i, row in enumerate(rows) if row[:2] == ["No", "CWL"])
    header, data = rows[start], [row for row in rows[start + 1:] if len(row) > 1]
    columns = []
    for index, fwhm in enumerate(header[2:], start=2):
        cwls = [float(row[1]) for row in data if row[index] != "x"]
        columns.append(GridColumn(float(fwhm), min(cwls), max(cwls)))
    return columns


BYTE_ORDER_MARK = b"\xef\xbb\xbf"


def record_files(data_dir):
    return sorted(glob.glob(os.path.join(data_dir, "Records", "*.csv")))


def recorded_rows(data_dir):
    """The rows as Python's csv module reads them, the byte-order mark taken off."""
    rows = []
    for path in record_files(data_dir):
        with open(path, newline="", encoding="utf-8-sig") as file:
            rows.extend(csv.DictReader(file))
    return rows


def filter_of(session):
    """The program serves one client: the session's own leaves for the package's."""
    session.client.close()
    session.client = None
    return Filter("127.0.0.1", session.port, timeout=ANSWER_SECONDS, connect_timeout=ANSWER_SECONDS)


class PackageAgainstProgramTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = ProgramSession()
        try:
            cls.filt = filter_of(cls.session)
        except Exception:
            cls.session.end()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.filt.close()
        cls.session.end()

    def test_a_run_a_camera_steps_through_to_its_end_is_told_successful(self):
        filt = self.filt
        self.assertEqual(filt.load_list([(500, 10), (510, 20)]), 2)
        self.assertIsNone(filt.run_list(wait=False))
        # The first step goes out right after RUN OK, before the run's first move: it is told
        # that move, so the camera takes a frame at every band.
        stepped = [band.index for band in filt.steps()]
        self.assertEqual(stepped, [1, 2])
        outcome = filt.wait_for_run(poll_interval=0.02, timeout=ANSWER_SECONDS)
        self.assertEqual((outcome.result, outcome.code, outcome.text), ("SUCCESS", "NONE", "Run successful."))
        self.assertIsNone(filt.current_entry())

    def test_a_camera_loop_steps_each_band_once_confirmed_and_a_timed_run_reports_progress(self):
        filt = self.filt
        self.assertEqual(filt.load_list([(500, 10, 0.1), (510, 20, 0.1), (600, 30, 0.1)]), 3)
        with self.assertRaises(Refused) as refused:
            filt.add_band(512.3, 20)
        self.assertEqual((refused.exception.reply, refused.exception.code), ("LADC FAIL,4", "ERRSE07"))
        self.assertEqual(filt.list_entries(), [ListEntry(500.0, 10.0, 0.1), ListEntry(510.0, 20.0, 0.1),
                                               ListEntry(600.0, 30.0, 0.1)])
        # The list lacks the band the script asked for, so it is not stepped until loaded anew.
        with self.assertRaises(Refused) as incomplete:
            filt.step()
        self.assertEqual((incomplete.exception.reply, incomplete.exception.code), ("STEP FAIL,4", "ERRSE07"))
        self.assertEqual(filt.load_list([(500, 10, 0.1), (510, 20, 0.1), (600, 30, 0.1)]), 3)

        stepped = list(filt.steps())
        self.assertEqual([(band.index, band.cwl, band.fwhm, band.sw, band.lw) for band in stepped],
                         [(1, 500.0, 10.0, 495.0, 505.0), (2, 510.0, 20.0, 500.0, 520.0), (3, 600.0, 30.0, 585.0, 615.0)])
        self.assertEqual([band.positions for band in stepped],
                         [positions(500.0, 10), positions(510.0, 20), positions(600.0, 30)])
        self.assertTrue(all(band.sent_ms <= band.confirmed_ms for band in stepped))
        self.assertIsNone(filt.current_entry())

        filt.set_settle(20)
        self.assertEqual(filt.settle(), 20)
        seen = []
        instrument = self.session.instrument
        traced = len(instrument.exchange)
        outcome = filt.run_list(progress=seen.append, poll_interval=0.02, timeout=ANSWER_SECONDS)
        filt.set_settle(0)
        self.assertEqual((outcome.result, outcome.text), ("SUCCESS", "Run successful."))
        # Where the instrument stands, each band is held its dwell and settle time from the
        # instrument's own reply to the move, not from when the move was sent.
        self.assertTrue(wait_until(lambda: len(instrument.holds_ms(traced)) == 2), instrument.exchange[traced:])
        for hold in instrument.holds_ms(traced):
            self.assertGreaterEqual(hold, 100 + 20, instrument.exchange[traced:])
        self.assertTrue(seen, "no progress was reported")
        self.assertEqual({p.entries for p in seen}, {3})
        self.assertEqual([p.entry for p in seen], sorted(p.entry for p in seen))
        # A run that went past its last entry leaves none current, as a step past it does.
        self.assertIsNone(filt.current_entry())
        self.assertIsNone(filt.run_progress())

        runs = sorted(glob.glob(os.path.join(self.session.data_dir, "Records", "runs", "*.csv")))
        self.assertTrue(runs)
        record = read_run_record(runs[-1])
        self.assertEqual((record.model, record.serial), ("F410", "VD2401150007"))
        self.assertEqual([(row.index, row.cwl, row.fwhm, row.outcome) for row in record.rows],
                         [(1, 500.0, 10.0, "OK"), (2, 510.0, 20.0, "OK"), (3, 600.0, 30.0, "OK")])
        self.assertEqual((record.wavelengths, record.fwhms), ([500.0, 510.0, 600.0], [10.0, 20.0, 30.0]))
        for row in record.rows:
            self.assertLessEqual(row.sent_ms, row.confirmed_ms)
            self.assertGreaterEqual(row.left_ms - row.confirmed_ms, 100 + 20 - 1, row)

        moves = read_records(os.path.join(self.session.data_dir, "Records"))
        steps = [move for move in moves if move.action in ("list step", "run step")]
        self.assertEqual(len(steps), 6)
        self.assertTrue(all(isinstance(move.sent_ms, int) and move.sent_ms <= move.confirmed_ms for move in steps))

    def test_a_list_loaded_with_a_refused_band_is_left_empty_and_never_starts(self):
        filt = self.filt
        instrument = self.session.instrument
        before = len(instrument.commands)
        with self.assertRaises(Refused) as refused:
            filt.load_list([(500, 10, 0.1), (512.3, 20, 0.1), (600, 30, 0.1)])
        self.assertEqual((refused.exception.reply, refused.exception.code), ("LADC FAIL,2", "ERRSE07"))
        self.assertEqual(filt.list_entries(), [])
        for start in (filt.step, filt.run_list):
            with self.assertRaises(Refused) as empty:
                start()
            self.assertEqual((empty.exception.code, empty.exception.text), ("ERRLS04", "The list is empty."))
        # A read-back asks the instrument; once its question arrived, anything sent before it has too.
        filt.read_band()
        self.assertTrue(wait_until(lambda: "POS 3" in instrument.commands[before:]), instrument.commands[before:])
        self.assertEqual(instrument.commands[before:], ["POS 3"])

    def test_installed_from_the_environment(self):
        self.assertTrue(zevurer_oviv.__file__.startswith(os.environ[INSIDE_VENV]), zevurer_oviv.__file__)

    def test_a_session_with_read_back_scan_and_refusal_is_recorded(self):
        filt = self.filt
        self.assertEqual(filt.identify(), Identity("Zevurer-Oviv", "F410", "VD2401150007", "1.0"))
        grid = filt.grid()
        self.assertEqual((grid.cwl_step, grid.columns), (1.0, sample_grid()))

        filt.set_band(550.0, 10)
        self.assertEqual(filt.read_band(), Band(550.0, 10.0, 545.0, 555.0, positions(550.0, 10)))
        filt.set_edges("590.0", "610.0")
        self.assertEqual(filt.read_band(), Band(600.0, 20.0, 590.0, 610.0, positions(600.0, 20)))

        with self.assertRaises(Refused) as refused:
            filt.set_band("abc", 10)
        self.assertEqual((refused.exception.code, refused.exception.text),
                         ("ERRSE03", "Out of range. Please set [CWL] \u2265 400.0"))
        # A successful read-back keeps the refusal's code and text.
        self.assertTrue(filt.read_band().at_cell)
        self.assertEqual(filt.request("ECODE"), "ERRSE03")

        seen = []
        outcome = filt.scan(500, 503, 10, 1, 0.5, progress=seen.append, poll_interval=0.05,
                            timeout=ANSWER_SECONDS)
        self.assertEqual((outcome.result, outcome.text), ("SUCCESS", "Scan successful."))
        self.assertTrue(seen, "no progress was reported")
        self.assertEqual({p.steps for p in seen}, {4})
        self.assertEqual([p.step for p in seen], sorted(p.step for p in seen))
        self.assertTrue({p.cwl for p in seen} <= {500.0, 501.0, 502.0, 503.0}, seen)
        self.assertGreaterEqual(seen[0].seconds_left, seen[-1].seconds_left)
        self.assertIsNone(filt.progress())
        self.assertEqual(filt.read_band(), Band(503.0, 10.0, 498.0, 508.0, positions(503.0, 10)))

        filt.scan(600, 700, 10, 1, 1, wait=False)
        filt.stop()
        self.assertEqual(filt.state(), "IDLE")
        filt.reset()
        self.assertEqual(filt.read_band(), Band(None, None, None, None, (0, 0, 0)))

        rows = recorded_rows(self.session.data_dir)
        moves = [(r["source"], r["action"], r["cwl_nm"], r["fwhm_nm"], r["outcome"]) for r in rows]
        sets = [m for m in moves if m[1] == "set"]
        # The first set is the one that found the program ready.
        self.assertEqual(sets, [("remote", "set", "500.0", "10.0", "OK"), ("remote", "set", "550.0", "10.0", "OK"),
                                ("remote", "set", "600.0", "20.0", "OK"), ("remote", "set", "0.0", "10.0", "ERRSE03")])
        first_set = [r for r in rows if r["action"] == "set"][1]
        self.assertEqual((first_set["sw_nm"], first_set["lw_nm"]), ("545.00", "555.00"))
        self.assertEqual(tuple(int(first_set[f"position{i}"]) for i in (1, 2, 3)), positions(550.0, 10))
        self.assertEqual((first_set["model"], first_set["serial"], first_set["calibration_file"]),
                         ("F410", "VD2401150007", "F410_VD2401150007.csv"))
        refused_set = [r for r in rows if r["outcome"] == "ERRSE03"][0]
        self.assertEqual((refused_set["position1"], refused_set["message"]),
                         ("", "Out of range. Please set [CWL] \u2265 400.0"))
        scan_rows = [m for m in moves if m[1].startswith("scan")]
        self.assertEqual(scan_rows[:6], [("remote", "scan start", "500.0", "10.0", "OK")] +
                         [("remote", "scan step", f"{cwl}.0", "10.0", "OK") for cwl in range(500, 504)] +
                         [("remote", "scan end", "", "", "OK")])
        stopped = rows[max(i for i, r in enumerate(rows) if r["action"] == "scan start"):]
        ends = [(r["outcome"], r["message"]) for r in stopped if r["action"] == "scan end"]
        self.assertEqual(ends, [("NONE", "Scan aborted.")])
        self.assertIn(("remote", "reset", "", "", "OK"), moves)
        for row in rows:
            self.assertRegex(row["time"], r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}$")
            self.assertRegex(row["utc_offset"], r"^[+-]\d\d:\d\d$")
        for path in record_files(self.session.data_dir):
            with open(path, "rb") as file:
                self.assertTrue(file.read().startswith(BYTE_ORDER_MARK + b"time,source,"), path)

        moves = read_records(os.path.join(self.session.data_dir, "Records"))
        self.assertEqual([(m.source, m.action, m.outcome) for m in moves],
                         [(r["source"], r["action"], r["outcome"]) for r in rows])
        refused_move = [m for m in moves if m.outcome == "ERRSE03"][0]
        self.assertEqual((refused_move.cwl, refused_move.positions, refused_move.ok), (0.0, None, False))
        now = datetime.datetime.now(datetime.timezone.utc)
        for move in moves:
            self.assertLess(abs(now - move.time), datetime.timedelta(hours=1), move)

        example = subprocess.run([sys.executable, os.path.join(os.environ["ZO_EXAMPLES"], "read_record.py"),
                                  os.path.join(self.session.data_dir, "Records")],
                                 capture_output=True, text=True, timeout=60)
        self.assertEqual(example.returncode, 0, example.stderr)
        printed = example.stdout.splitlines()
        self.assertEqual(len(printed), len(moves), example.stdout)
        self.assertTrue(all(line.endswith(move.message) and " UTC  " in line for line, move in zip(printed, moves)),
                        example.stdout)


class RecordReaderTest(unittest.TestCase):
    """Both forms of a day's file, as the first release and as later ones write them."""

    FIRST_RELEASE = (
        "time,source,action,cwl_nm,fwhm_nm,sw_nm,lw_nm,position1,position2,position3,model,serial,"
        "calibration_file,outcome,message\r\n"
        "2026-12-15T16:25:37.815+01:00,remote,set,550.0,10.0,545.00,555.00,4136,4204,4170,F410,VD2401150007,"
        "F410_VD2401150007.csv,OK,Successfully changed wavelength and FWHM.\r\n"
        "2026-12-15T16:25:40.002+01:00,operator,reset,,,,,,,,F410,VD2401150007,F410_VD2401150007.csv,OK,"
        "Reset complete.\r\n")
    LATER = (
        "time,source,action,cwl_nm,fwhm_nm,sw_nm,lw_nm,position1,position2,position3,model,serial,"
        "calibration_file,outcome,message,utc_offset\r\n"
        "2026-12-15 16:25:37.815,remote,set,550.0,10.0,545.00,555.00,4136,4204,4170,F410,VD2401150007,"
        "F410_VD2401150007.csv,OK,Successfully changed wavelength and FWHM.,+01:00\r\n"
        "2026-12-15 16:25:40.002,operator,set,0.0,10.0,-5.00,5.00,,,,F410,VD2401150007,F410_VD2401150007.csv,"
        "ERRSE03,\"Out of range. Please set [CWL] \u2265 400.0\",+01:00\r\n")

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, text, mark):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as file:
            file.write((BYTE_ORDER_MARK if mark else b"") + text.encode("utf-8"))
        return path

    def test_both_forms_with_and_without_the_mark_give_the_same_moves(self):
        expected_time = datetime.datetime(2026, 12, 15, 15, 25, 37, 815000, tzinfo=datetime.timezone.utc)
        for name, text in (("first release", self.FIRST_RELEASE), ("later", self.LATER)):
            for mark in (False, True):
                with self.subTest(form=name, mark=mark):
                    moves = read_record(self.write("day.csv", text, mark))
                    self.assertEqual(len(moves), 2)
                    first = moves[0]
                    self.assertEqual(first.time, expected_time)
                    self.assertEqual(first.time.utcoffset(), datetime.timedelta(hours=1))
                    self.assertEqual((first.source, first.action, first.cwl, first.fwhm, first.sw, first.lw),
                                     ("remote", "set", 550.0, 10.0, 545.0, 555.0))
                    self.assertEqual((first.positions, first.model, first.serial, first.ok),
                                     ((4136, 4204, 4170), "F410", "VD2401150007", True))
                    self.assertEqual(first.columns["time"][:10], "2026-12-15")

    def test_csv_module_reads_the_later_form_with_the_mark_as_text_with_signs(self):
        path = self.write("day.csv", self.LATER, True)
        with open(path, newline="", encoding="utf-8-sig") as file:
            rows = list(csv.DictReader(file))
        self.assertEqual(list(rows[0])[0], "time")
        self.assertEqual(rows[1]["message"], "Out of range. Please set [CWL] \u2265 400.0")
        self.assertEqual(rows[1]["utc_offset"], "+01:00")
        moves = read_record(path)
        self.assertEqual((moves[1].positions, moves[1].outcome, moves[1].ok), (None, "ERRSE03", False))

    def test_the_settled_time_is_read_where_the_file_has_it(self):
        newest = (self.LATER.replace("utc_offset\r\n", "utc_offset,sent_ms,confirmed_ms,settled_ms\r\n")
                  .replace(",+01:00\r\n", ",+01:00,1000,1010,1060\r\n", 1)
                  .replace(",+01:00\r\n", ",+01:00,,,\r\n"))
        moves = read_record(self.write("day.csv", newest, True))
        self.assertEqual([(m.sent_ms, m.confirmed_ms, m.settled_ms) for m in moves],
                         [(1000, 1010, 1060), (None, None, None)])
        older = read_record(self.write("older.csv", self.LATER, True))
        self.assertEqual([m.settled_ms for m in older], [None, None])

    def test_a_run_record_without_a_band_is_no_run(self):
        header = ("index,cwl_nm,fwhm_nm,sw_nm,lw_nm,position1,position2,position3,sent_ms,confirmed_ms,left_ms,"
                  "outcome\r\n")
        row = "1,500.0,10.0,495.00,505.00,10,20,30,1000,1010,1110,OK\r\n"
        for name, text in (("empty", ""), ("header alone", header), ("other columns", "time,source\r\n1,2\r\n")):
            with self.subTest(file=name):
                with self.assertRaises(NotARunRecord):
                    read_run_record(self.write("20260301-090405-067_F410_VD2401150007.csv", text, False))
        record = read_run_record(self.write("20260301-090405-067_F410_VD2401150007.csv", header + row, False))
        self.assertEqual([(r.index, r.cwl, r.left_ms) for r in record.rows], [(1, 500.0, 1110)])

    CURRENT = (
        "time,source,action,cwl_nm,fwhm_nm,sw_nm,lw_nm,position1,position2,position3,model,serial,"
        "calibration_file,outcome,message,utc_offset,sent_ms,confirmed_ms,reported_position1,reported_position2,"
        "reported_position3,settled_ms\r\n"
        "2026-12-15 16:25:37.815,remote,set,550.0,10.0,545.00,555.00,4136,4204,4170,F410,VD2401150007,"
        "F410_VD2401150007.csv,OK,Successfully changed wavelength and FWHM.,+01:00,1765812337800,1765812337815,"
        "4136,4204,4170,1765812337815\r\n"
        "2026-12-15 16:25:39.002,remote,set,600.0,10.0,595.00,605.00,3583,3668,3626,F410,VD2401150007,"
        "F410_VD2401150007.csv,ERRDV04,Failed to change wavelength and FWHM.,+01:00,1765812338000,1765812345120,"
        "3583,3668,3626,1765812338000\r\n"
        "2026-12-15 16:25:50.002,remote,set,610.0,10.0,605.00,615.00,3500,3600,3550,F410,VD2401150007,"
        "F410_VD2401150007.csv,ERRDV04,Failed to change wavelength and FWHM.,+01:00,1765812349000,,,,,1765812350000\r\n")

    def test_late_confirmation_is_read_beside_the_failure_it_leaves_in_place(self):
        moves = read_record(self.write("day.csv", self.CURRENT, True))
        self.assertEqual([(m.ok, m.confirmed_late, m.reported) for m in moves],
                         [(True, False, (4136, 4204, 4170)), (False, True, (3583, 3668, 3626)),
                          (False, False, None)])
        self.assertEqual(moves[1].confirmed_ms, 1765812345120)
        older = read_record(self.write("older.csv", self.LATER, True))
        self.assertEqual([m.reported for m in older], [None, None])

    def test_a_folder_of_both_forms_reads_in_time_order(self):
        self.write("2026-12-15.csv", self.FIRST_RELEASE, False)
        self.write("2026-12-15_2.csv", self.LATER.replace("16:25:", "17:25:"), True)
        moves = read_records(self.folder.name)
        self.assertEqual([m.time.hour for m in moves], [16, 16, 17, 17])
        self.assertEqual([m.action for m in moves], ["set", "reset", "set", "set"])


class RecordSwitchedOffOrUnwritableTest(unittest.TestCase):
    def test_no_record_writes_nothing(self):
        session = ProgramSession(arguments=["--no-record"])
        try:
            with filter_of(session) as filt:
                filt.set_band(550.0, 10)
            self.assertFalse(os.path.exists(os.path.join(session.data_dir, "Records")))
        finally:
            session.end()
        self.assertEqual(session.exit_code, 0)

    def test_unwritable_record_leaves_moves_alone_and_gives_one_notice(self):
        """A file stands where the Records folder belongs (tests run as root, whom folder
        permissions do not stop)."""
        def block_records(data_dir):
            open(os.path.join(data_dir, "Records"), "w").close()

        session = ProgramSession(prepare=block_records)
        try:
            with filter_of(session) as filt:
                filt.set_band(550.0, 10)
                filt.set_band(560.0, 10)
                self.assertEqual(filt.read_band().cwl, 560.0)
            self.assertEqual(session.output().count("Record of moves not written"), 1, session.output())
        finally:
            session.end()
        self.assertEqual(session.exit_code, 0)


if __name__ == "__main__":
    main(PackageAgainstProgramTest)

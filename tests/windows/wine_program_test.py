"""The Windows program under Wine against the simulated instrument on Wine's COM3: it finds the
instrument through the Windows port names, connects, loads the calibration file, and a client
on the Linux side drives it over TCP. Runs on a display (xvfb-run), so that closing the window
ends the program the normal way.

Environment, besides wine.py's: ZO_WINDOWS_PROGRAM the program (.exe, beside its libraries),
ZO_SCREENSHOT where to save a picture of the window (optional)."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))

import wine  # noqa: E402
from program_session import move_command  # noqa: E402

PROGRAM = os.environ["ZO_WINDOWS_PROGRAM"]
CALIBRATION = os.environ["ZO_SAMPLE_CALIBRATION"]
CONNECT_SECONDS = 240


class WindowsProgramTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="zo-wine-program-")
        # A name outside every ANSI code page, which only the UTF-16 command line carries.
        cls.data = os.path.join(cls.work, "data\u03a9")
        cls.instrument = wine.Instrument(["--home-ms", "500"])
        cls.program = None
        # With the communication log on, which shows what the serial layer reported.
        os.makedirs(cls.data)
        with open(os.path.join(cls.data, "VudaDoruzada.ini"), "wb") as settings:
            settings.write(b"[Info]\r\nType=Zevurer-Oviv v1\r\n[Device]\r\nDebugMode=1\r\n")
        try:
            wine.map_ports(cls.instrument.device)
            cls.port = wine.free_port()
            cls.log = open(os.path.join(cls.work, "program.log"), "w")
            cls.program = wine.start(
                [PROGRAM, "--data-dir", wine.windows_path(cls.data),
                 "--calibration-file", wine.windows_path(CALIBRATION),
                 "--listen", "127.0.0.1", "--port", str(cls.port)], cls.log)
            cls.client = wine.connect(cls.port, cls.program)
            cls.instrument.wait_for("HOME 3", CONNECT_SECONDS)
            cls._wait_until_ready()
        except BaseException:
            cls._end()
            raise

    @classmethod
    def _wait_until_ready(cls):
        """The first band is accepted once the connection workflow has homed the instrument."""
        deadline = time.monotonic() + CONNECT_SECONDS
        while cls.client.request("SETC,500.0,10.0") != "SETC OK":
            if time.monotonic() > deadline:
                raise AssertionError("the program never accepted a band; the instrument heard "
                                     f"{cls.instrument.commands}")
            time.sleep(0.5)

    @classmethod
    def _end(cls):
        if cls.program is not None and cls.program.poll() is None:
            cls.program.kill()
        wine.stop_wine()
        cls.instrument.stop()
        if hasattr(cls, "log"):
            cls.log.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    @classmethod
    def tearDownClass(cls):
        cls._end()

    # The cases run in this order on the one connected program; the last one closes it.

    def test_1_found_the_instrument_by_its_windows_port_and_kept_its_calibration(self):
        self.assertIn("?", self.instrument.commands)
        self.assertEqual(["F410_VD2401150007.csv"], os.listdir(os.path.join(self.data, "Cal")))

    def test_2_a_band_moves_the_instrument_to_the_exact_cell(self):
        heard = len(self.instrument.commands)
        self.assertEqual("SETC OK", self.client.request("SETC,550.0,20.0"))
        self.assertIn(move_command(550.0, 20), self.instrument.commands[heard:])

    def test_3_a_scan_runs_to_its_end(self):
        outcome = self.client.run_scan(500, 504, 10, 1, 0.2, timeout=CONNECT_SECONDS)
        self.assertEqual("SCAN SUCCESS", outcome.reply)

    def test_4_a_list_steps_to_its_entry(self):
        self.assertEqual("LCLR OK", self.client.request("LCLR"))
        self.assertEqual("LADC OK,1", self.client.request("LADC,600.0,20.0"))
        heard = len(self.instrument.commands)
        self.assertTrue(self.client.request("STEP").startswith("STEP OK,1,600.0,20.0,"))
        self.assertIn(move_command(600.0, 20), self.instrument.commands[heard:])

    def test_5_an_instrument_that_goes_away_is_reported_as_an_input_output_error(self):
        self.instrument.stop()
        deadline = time.monotonic() + CONNECT_SECONDS
        while b"+ IO Error" not in self._communication_log():
            if time.monotonic() > deadline:
                raise AssertionError("the lost port was never reported:\n" + self._communication_log().decode())
            time.sleep(0.5)

    def _communication_log(self):
        text = b""
        for path in glob.glob(os.path.join(self.data, "Log", "*")):
            with open(path, "rb") as log:
                text += log.read()
        return text

    def test_6_closing_the_window_writes_the_settings_with_windows_line_ends(self):
        screenshot = os.environ.get("ZO_SCREENSHOT")
        if screenshot:
            subprocess.run(["convert", "x:root", screenshot], check=True, timeout=60)
        self.client.close()
        wine.close_windows(os.path.basename(PROGRAM), self.program)
        with open(os.path.join(self.data, "VudaDoruzada.ini"), "rb") as settings:
            text = settings.read()
        self.assertIn(b"[Info]\r\n", text)
        self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), "a line ends without its carriage return")



class WindowsPortableCopyTest(unittest.TestCase):
    """A copy of the program in a folder it may write to keeps its data beside itself."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zo-wine-portable-")
        self.folder = os.path.join(self.work, "Zevurer-Oviv")
        shutil.copytree(os.path.dirname(PROGRAM), self.folder)
        wine.map_ports("")
        self.program = None

    def tearDown(self):
        if self.program is not None and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        wine.stop_wine()
        shutil.rmtree(self.work, ignore_errors=True)

    def test_settings_are_written_beside_the_program(self):
        port = wine.free_port()
        with open(os.path.join(self.work, "program.log"), "w") as log:
            self.program = wine.start([os.path.join(self.folder, os.path.basename(PROGRAM)),
                                       "--listen", "127.0.0.1", "--port", str(port), "--no-record"], log)
            wine.connect(port, self.program).close()
            wine.close_windows(os.path.basename(PROGRAM), self.program)
        self.assertTrue(os.path.isfile(os.path.join(self.folder, "VudaDoruzada.ini")))


if __name__ == "__main__":
    unittest.main(verbosity=2)

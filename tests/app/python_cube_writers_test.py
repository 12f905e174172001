"""The package's cube writers against a real run: the program runs a list on the simulated
instrument, and the run's record pairs made-up frames with the bands, written as an ENVI cube
(read back with spectral) and as HDF5 (read back with h5py). Run with Debian's Python, where
python3-spectral, python3-h5py and python3-numpy are; the package comes from the source tree.

Environment: as for program_session; PYTHONPATH holds the package's source folder."""

import glob
import os
import sys
import tempfile
import unittest

import h5py
import numpy
import spectral

from zevurer_oviv import Filter, read_run_record, write_envi_cube, write_hdf5_cube

from program_session import ANSWER_SECONDS, ProgramSession, main

BANDS = [(500.0, 10.0), (550.0, 30.0), (600.0, 50.0), (650.0, 20.0)]


class CubeWritersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = ProgramSession()
        cls.session.release_client()
        try:
            with Filter("127.0.0.1", cls.session.port, timeout=ANSWER_SECONDS,
                        connect_timeout=ANSWER_SECONDS) as filt:
                filt.load_list([(cwl, fwhm, 0.05) for cwl, fwhm in BANDS])
                outcome = filt.run_list(poll_interval=0.05, timeout=ANSWER_SECONDS)
            assert outcome.result == "SUCCESS", outcome
            runs = sorted(glob.glob(os.path.join(cls.session.data_dir, "Records", "runs", "*.csv")))
            cls.record = read_run_record(runs[-1])
        except Exception:
            cls.session.end()
            raise
        cls.folder = tempfile.TemporaryDirectory()
        cls.frames = [numpy.full((6, 8), 100 * (i + 1), dtype=numpy.uint16) for i in range(len(BANDS))]

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()
        cls.session.end()

    def test_envi_cube_opens_with_the_runs_wavelengths_and_widths(self):
        header = write_envi_cube(os.path.join(self.folder.name, "cube.hdr"), self.frames, self.record)
        image = spectral.open_image(header)
        self.assertEqual(image.shape, (6, 8, len(BANDS)))
        self.assertEqual(image.bands.centers, [cwl for cwl, _ in BANDS])
        self.assertEqual(image.bands.bandwidths, [fwhm for _, fwhm in BANDS])
        self.assertEqual(image.metadata["wavelength units"], "nm")
        self.assertEqual(int(image.read_band(2)[0, 0]), 300)

    def test_hdf5_cube_holds_the_bands_and_their_times(self):
        path = write_hdf5_cube(os.path.join(self.folder.name, "cube.h5"), self.frames, self.record)
        with h5py.File(path, "r") as file:
            self.assertEqual(file["cube"].shape, (len(BANDS), 6, 8))
            self.assertEqual(list(file["cwl_nm"][:]), [cwl for cwl, _ in BANDS])
            self.assertEqual(list(file["fwhm_nm"][:]), [fwhm for _, fwhm in BANDS])
            rows = self.record.bands
            self.assertEqual(list(file["sent_ms"][:]), [row.sent_ms for row in rows])
            self.assertEqual(list(file["confirmed_ms"][:]), [row.confirmed_ms for row in rows])
            self.assertEqual(list(file["left_ms"][:]), [row.left_ms for row in rows])
            self.assertEqual(file.attrs["model"], "F410")
            self.assertEqual(int(file["cube"][3, 0, 0]), 400)

    def test_frames_that_do_not_match_the_bands_are_refused(self):
        with self.assertRaises(ValueError):
            write_hdf5_cube(os.path.join(self.folder.name, "short.h5"), self.frames[:-1], self.record)

    def test_a_missing_writer_package_is_named(self):
        sys.modules["h5py"] = None
        try:
            with self.assertRaises(ImportError) as missing:
                write_hdf5_cube(os.path.join(self.folder.name, "none.h5"), self.frames, self.record)
        finally:
            sys.modules["h5py"] = h5py
        self.assertIn("python3-h5py", str(missing.exception))


if __name__ == "__main__":
    main(CubeWritersTest)

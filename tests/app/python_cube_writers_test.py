"""The package's cube writers against a real run: the program runs a list on the simulated
instrument, and the run's record pairs made-up frames with the bands, written as an ENVI cube
(read back with spectral) and as HDF5 (read back with h5py). Run with Debian's Python, where
python3-spectral, python3-h5py and python3-numpy are; the package comes from the source tree.

Environment: as for program_session; PYTHONPATH holds the package's source folder."""

import glob
import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import h5py
import numpy
import spectral

from zevurer_oviv import Filter, Provenance, frames_for_run, read_run_record, write_envi_cube, write_hdf5_cube

from program_session import ANSWER_SECONDS, ProgramSession, main

BANDS = [(500.0, 10.0), (550.0, 30.0), (600.0, 50.0), (650.0, 20.0)]
SETTLE_MS = 30
KEPT_CALIBRATION = "F410_VD2401150007.csv"


class CubeWritersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = ProgramSession()
        cls.session.release_client()
        try:
            with Filter("127.0.0.1", cls.session.port, timeout=ANSWER_SECONDS,
                        connect_timeout=ANSWER_SECONDS) as filt:
                filt.load_list([(cwl, fwhm, 0.05) for cwl, fwhm in BANDS])
                filt.set_settle(SETTLE_MS)
                outcome = filt.run_list(poll_interval=0.05, timeout=ANSWER_SECONDS)
                cls.named_path = filt.run_record_path()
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

    def test_the_program_names_the_record_of_its_last_run(self):
        self.assertEqual(self.named_path, self.record.path)
        self.assertEqual((self.record.calibration_file, self.record.settle_ms), (KEPT_CALIBRATION, SETTLE_MS))
        self.assertRegex(self.record.start_time, r"^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}$")

    def test_envi_cube_opens_with_the_runs_wavelengths_widths_times_and_provenance(self):
        header = write_envi_cube(os.path.join(self.folder.name, "cube.hdr"), self.frames, self.record)
        image = spectral.open_image(header)
        self.assertEqual(image.shape, (6, 8, len(BANDS)))
        self.assertEqual(image.bands.centers, [cwl for cwl, _ in BANDS])
        self.assertEqual(image.bands.bandwidths, [fwhm for _, fwhm in BANDS])
        self.assertEqual(image.metadata["wavelength units"], "nm")
        self.assertEqual(int(image.read_band(2)[0, 0]), 300)
        self.assertEqual([int(value) for value in image.metadata["confirmed ms"]],
                         [row.confirmed_ms for row in self.record.bands])
        self.assertEqual({key: image.metadata[key] for key in ("filter model", "filter serial", "calibration file",
                                                               "acquisition time", "settle ms", "run record")},
                         {"filter model": "F410", "filter serial": "VD2401150007",
                          "calibration file": KEPT_CALIBRATION, "acquisition time": self.record.start_time,
                          "settle ms": str(SETTLE_MS), "run record": self.record.path})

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
            self.assertEqual(int(file["cube"][3, 0, 0]), 400)
            self.assertEqual({name: file.attrs[name] for name in ("model", "serial", "calibration_file", "start_time",
                                                                  "settle_ms", "run_record", "wavelength_units")},
                             {"model": "F410", "serial": "VD2401150007", "calibration_file": KEPT_CALIBRATION,
                              "start_time": self.record.start_time, "settle_ms": SETTLE_MS,
                              "run_record": self.record.path, "wavelength_units": "nm"})

    def test_the_runs_header_fragment_names_its_bands_and_completes_a_cube_header(self):
        self.assertEqual(self.record.wavelengths, [cwl for cwl, _ in BANDS])
        self.assertEqual(self.record.fwhms, [fwhm for _, fwhm in BANDS])
        # A camera's raw band-sequential frames, described by the few lines a camera writes and
        # the program's fragment as it stands.
        data = os.path.join(self.folder.name, "camera.img")
        numpy.stack(self.frames).astype("<u2").tofile(data)
        with open(os.path.splitext(self.record.path)[0] + ".hdr", encoding="utf-8") as fragment:
            described = ("ENVI\nsamples = 8\nlines = 6\nbands = 4\nheader offset = 0\nfile type = ENVI Standard\n"
                         "data type = 12\ninterleave = bsq\nbyte order = 0\n" + fragment.read())
        with open(os.path.join(self.folder.name, "camera.hdr"), "w", encoding="utf-8") as header:
            header.write(described)
        image = spectral.open_image(os.path.join(self.folder.name, "camera.hdr"))
        self.assertEqual(image.bands.centers, [cwl for cwl, _ in BANDS])
        self.assertEqual(image.bands.bandwidths, [fwhm for _, fwhm in BANDS])
        self.assertEqual(image.metadata["wavelength units"], "nm")
        self.assertEqual(int(image.read_band(1)[5, 7]), 200)

    def test_a_camera_loop_over_a_mixed_list_is_written_with_the_bands_it_stepped(self):
        mixed = [(450.0, 50.0), (500.0, 10.0), (525.0, 40.0), (600.0, 20.0), (640.0, 30.0)]
        with Filter("127.0.0.1", self.session.port, timeout=ANSWER_SECONDS,
                    connect_timeout=ANSWER_SECONDS) as filt:
            filt.load_list(mixed)
            frames, bands = [], []
            for band in filt.steps():
                frames.append(numpy.full((3, 5), band.index, dtype=numpy.uint16))
                bands.append(band)
        self.assertEqual([(band.cwl, band.fwhm) for band in bands], mixed)

        header = write_envi_cube(os.path.join(self.folder.name, "loop.hdr"), frames, bands)
        image = spectral.open_image(header)
        self.assertEqual(image.shape, (3, 5, len(mixed)))
        self.assertEqual(image.bands.centers, [cwl for cwl, _ in mixed])
        self.assertEqual(image.bands.bandwidths, [fwhm for _, fwhm in mixed])
        self.assertEqual(int(image.read_band(3)[2, 4]), 4)

        path = write_hdf5_cube(os.path.join(self.folder.name, "loop.h5"), frames, bands)
        with h5py.File(path, "r") as file:
            self.assertEqual(list(file["cwl_nm"][:]), [cwl for cwl, _ in mixed])
            self.assertEqual(list(file["fwhm_nm"][:]), [fwhm for _, fwhm in mixed])
            self.assertEqual(list(file["index"][:]), [1, 2, 3, 4, 5])
            self.assertEqual(list(file["sent_ms"][:]), [band.sent_ms for band in bands])
            self.assertEqual(list(file["confirmed_ms"][:]), [band.confirmed_ms for band in bands])
            self.assertEqual(list(file["left_ms"][:]), [-1] * len(mixed))
            self.assertEqual(int(file["cube"][4, 0, 0]), 5)
            # A stepped list has no run record: what is not known stays empty.
            self.assertEqual((file.attrs["model"], file.attrs["run_record"], file.attrs["settle_ms"]), ("", "", -1))

        given = Provenance("F410", "VD2401150007", KEPT_CALIBRATION, "2027-01-03T10:15:00.250")
        header = write_envi_cube(os.path.join(self.folder.name, "given.hdr"), frames, bands, provenance=given)
        metadata = spectral.open_image(header).metadata
        self.assertEqual((metadata["filter serial"], metadata["calibration file"], metadata["acquisition time"]),
                         ("VD2401150007", KEPT_CALIBRATION, "2027-01-03T10:15:00.250"))
        self.assertNotIn("settle ms", metadata)
        self.assertNotIn("run record", metadata)

    def test_a_free_running_cameras_frames_fall_into_the_holds_of_a_timed_run(self):
        times, running = [], threading.Event()
        running.set()

        def camera():
            while running.is_set():
                times.append(time.time_ns() / 1_000_000)
                time.sleep(0.005)

        with Filter("127.0.0.1", self.session.port, timeout=ANSWER_SECONDS,
                    connect_timeout=ANSWER_SECONDS) as filt:
            filt.load_list([(cwl, fwhm, 0.2) for cwl, fwhm in BANDS])
            thread = threading.Thread(target=camera)
            thread.start()
            try:
                # The camera runs before the run begins, as one does in a lab.
                while len(times) < 3:
                    time.sleep(0.005)
                outcome = filt.run_list(poll_interval=0.05, timeout=ANSWER_SECONDS)
            finally:
                running.clear()
                thread.join()
            record = read_run_record(filt.run_record_path())
        self.assertEqual(outcome.result, "SUCCESS")
        paired = frames_for_run(record, times, exposure_ms=1)
        self.assertEqual([(band.band.cwl, band.band.fwhm) for band in paired.bands], BANDS)
        for band in paired.bands:
            self.assertTrue(band.frames, f"no frame in the hold of band {band.band.index}")
            for number in band.frames:
                self.assertTrue(band.band.confirmed_ms <= times[number] < band.band.left_ms)
        # Every frame either fell into a hold or was named; none was given to a band it missed.
        self.assertEqual(sorted([n for band in paired.bands for n in band.frames] +
                                [frame.frame for frame in paired.unpaired]), list(range(len(times))))
        self.assertIn("before the run", {frame.where for frame in paired.unpaired})

    def test_the_imaging_example_writes_both_cubes_each_way(self):
        example = os.path.join(os.environ["ZO_EXAMPLES"], "image_cube.py")
        for mode in ([], ["--step"]):
            with self.subTest(mode=mode or "run"):
                output = os.path.join(self.folder.name, "example" + "".join(mode).replace("-", "_"))
                done = subprocess.run([sys.executable, example, "127.0.0.1", str(self.session.port), output, *mode],
                                      capture_output=True, text=True, timeout=ANSWER_SECONDS)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                image = spectral.open_image(output + ".hdr")
                self.assertEqual(image.bands.centers, [500.0, 550.0, 600.0, 650.0])
                self.assertEqual(image.metadata["filter model"], "F410")
                with h5py.File(output + ".h5", "r") as file:
                    self.assertEqual(list(file["fwhm_nm"][:]), [10.0, 20.0, 30.0, 10.0])
                    self.assertEqual(file.attrs["serial"], "VD2401150007")
                    self.assertEqual(file.attrs["run_record"] != "", not mode)
                    # Each band's frame is one the camera took while the filter stood there.
                    self.assertEqual(len(set(int(file["cube"][band, 0, 0]) for band in range(4))), 4)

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

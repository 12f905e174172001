"""The package's reading of run records, old and new, and its pairing of a free-running camera's
frames with a run's bands, on records written here in the program's format. Standard library only.

Environment: PYTHONPATH holds the package's source folder."""

import os
import tempfile
import unittest

from zevurer_oviv import frames_for_run, read_run_record

FIRST_RELEASE_HEADER = ("index,cwl_nm,fwhm_nm,sw_nm,lw_nm,position1,position2,position3,sent_ms,confirmed_ms,"
                        "left_ms,outcome")
HEADER = FIRST_RELEASE_HEADER + ",calibration_file,settle_ms"

# Three bands: each GO goes out at sent, is confirmed 10 ms later, and the band is left when the
# next GO goes out. The third move failed.
ROWS = [
    "1,500.0,10.0,495.00,505.00,1,2,3,1000,1010,1100,OK",
    "2,550.0,20.0,540.00,560.00,4,5,6,1100,1110,1200,OK",
    "3,600.0,30.0,585.00,615.00,7,8,9,1200,,1300,ERRDV05",
]


class RunFramesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def record(self, header, rows, name="20260115-103221-123_F410_VD2401150007.csv"):
        path = os.path.join(self.folder.name, name)
        with open(path, "w", newline="", encoding="utf-8") as file:
            file.write("\r\n".join([header] + rows) + "\r\n")
        return read_run_record(path)

    def test_a_record_of_this_version_names_its_calibration_file_settle_and_start(self):
        record = self.record(HEADER, [row + ",F410_VD2401150007.csv,50" for row in ROWS])
        self.assertEqual((record.model, record.serial), ("F410", "VD2401150007"))
        self.assertEqual(record.calibration_file, "F410_VD2401150007.csv")
        self.assertEqual(record.settle_ms, 50)
        self.assertEqual(record.start_time, "2026-01-15T10:32:21.123")
        self.assertEqual([row.index for row in record.bands], [1, 2])

    def test_a_record_of_the_first_release_and_one_of_a_scan_leave_what_they_lack_unknown(self):
        cases = [
            ("first release", FIRST_RELEASE_HEADER, ROWS, "", None),
            ("scan", HEADER, [row + ",F410_VD2401150007.csv," for row in ROWS], "F410_VD2401150007.csv", None),
        ]
        for name, header, rows, calibration_file, settle_ms in cases:
            with self.subTest(name):
                record = self.record(header, rows)
                self.assertEqual((record.calibration_file, record.settle_ms), (calibration_file, settle_ms))
                self.assertEqual([row.left_ms for row in record.rows], [1100, 1200, 1300])

    def test_a_copy_of_a_run_started_in_the_same_millisecond_still_tells_its_start(self):
        record = self.record(HEADER, ROWS, name="20260115-103221-123_F410_VD2401150007-2.csv")
        self.assertEqual(record.start_time, "2026-01-15T10:32:21.123")
        self.assertEqual(record.serial, "VD2401150007-2")

    def test_each_frame_belongs_to_the_hold_its_exposure_lies_in_or_is_named(self):
        record = self.record(HEADER, [row + ",F410_VD2401150007.csv,50" for row in ROWS])
        # (start ms, where it belongs: a band's index, or the words naming where it fell)
        frames = [
            (990, "before the run"),
            (1005, "while the filter moved to band 1"),
            (1010, 1),                   # the instant of the confirmation
            (1090, 1),
            (1096, "across the end of band 1's hold"),
            (1105, "while the filter moved to band 2"),
            (1150, 2),
            (1194, 2),
            (1195, "across the end of band 2's hold"),
            (1250, "at band 3, which the instrument did not confirm (ERRDV05)"),
            (1300, "after the run"),
        ]
        paired = frames_for_run(record, [start for start, _ in frames], exposure_ms=5)
        self.assertEqual([(band.band.index, band.frames) for band in paired.bands], [(1, [2, 3]), (2, [6, 7])])
        self.assertEqual([(frame.frame, frame.time_ms, frame.where) for frame in paired.unpaired],
                         [(number, start, where) for number, (start, where) in enumerate(frames)
                          if isinstance(where, str)])
        self.assertEqual(paired.bands_without_frames, [])

        images = [f"frame {number}" for number in range(len(frames))]
        self.assertEqual(paired.pick(images), (["frame 2", "frame 6"], record.bands))
        self.assertEqual(paired.pick(images, -1)[0], ["frame 3", "frame 7"])

    def test_a_band_no_frame_fell_in_is_told_and_left_out_of_the_pick(self):
        record = self.record(HEADER, [row + ",F410_VD2401150007.csv,50" for row in ROWS])
        paired = frames_for_run(record, [1150.0])
        self.assertEqual([band.index for band in paired.bands_without_frames], [1])
        frames, bands = paired.pick(["only"])
        self.assertEqual((frames, [band.index for band in bands]), (["only"], [2]))


if __name__ == "__main__":
    unittest.main(verbosity=2)

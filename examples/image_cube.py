#!/usr/bin/env python3
"""Images a scene through a list of bands and writes the cube twice, as ENVI (OUTPUT.hdr with
OUTPUT.img) and as HDF5 (OUTPUT.h5), each with the wavelengths, the widths, the band times and
where the frames came from: the instrument, the calibration file, the run's start and settle time
and the run's record. A stand-in camera takes the frames; put your camera's in its place.

Two ways of taking the frames:
  run (the default)  the program runs the list timed, holding each band for its dwell plus the
                     settle time, while the camera runs freely on its own clock; afterwards the
                     frames are paired with the bands by the run's record, which GETR names. The
                     script then runs on the program's PC, whose clock stamps the frames.
  --step             the script steps through the list and takes one frame per band, once the
                     instrument confirmed it.

Needs NumPy, spectral and h5py (Debian: python3-numpy python3-spectral python3-h5py); in a virtual
environment, make it with `python3 -m venv --system-site-packages` so that it sees them.

Usage:  python3 image_cube.py HOST [PORT [OUTPUT]] [--step]     (OUTPUT defaults to "scene")
"""

import sys
import threading
import time
from datetime import datetime

import numpy

from zevurer_oviv import (DEFAULT_PORT, Filter, Provenance, frames_for_run, read_run_record, write_envi_cube,
                          write_hdf5_cube)

# CWL and FWHM in nm, dwell in seconds; edit to the bands of your own scene.
BANDS = [(500, 10, 0.3), (550, 20, 0.3), (600, 30, 0.3), (650, 10, 0.3)]
SETTLE_MS = 50


def now_ms() -> float:
    """The PC's clock as the program's records keep it: milliseconds since 1970 UTC."""
    return time.time_ns() / 1_000_000


class StandInCamera:
    """Frames of shape (rows, columns) that tell their own number, each exposure_ms long.
    grab() takes one now; start() lets the camera run freely, a frame every period_ms on its own
    clock, each stamped with the start of its exposure, until stop() returns them."""

    def __init__(self, shape=(48, 64), exposure_ms=5.0, period_ms=20.0):
        self.shape, self.exposure_ms, self.period_ms = shape, exposure_ms, period_ms
        self._taken = 0
        self._running = threading.Event()
        self._thread = None
        self.times, self.frames = [], []

    def grab(self):
        time.sleep(self.exposure_ms / 1000)
        self._taken += 1
        return numpy.full(self.shape, self._taken, dtype=numpy.uint16)

    def start(self):
        self.times, self.frames = [], []
        self._running.set()
        self._thread = threading.Thread(target=self._run_freely, daemon=True)
        self._thread.start()

    def stop(self):
        self._running.clear()
        self._thread.join()
        return self.times, self.frames

    def _run_freely(self):
        while self._running.is_set():
            started = now_ms()
            frame = self.grab()
            self.times.append(started)
            self.frames.append(frame)
            time.sleep(max(0.0, self.period_ms - (now_ms() - started)) / 1000)


def run_freely(filt, camera):
    """The timed run with the camera on its own clock; the frames paired by the run's record."""
    filt.load_list(BANDS)
    filt.set_settle(SETTLE_MS)
    camera.start()
    try:
        outcome = filt.run_list(progress=lambda p: print(f"  band {p.entry} of {p.entries}, {p.seconds_left:.1f} s left"))
    finally:
        times, images = camera.stop()
    print(f"run: {outcome.result} ({outcome.text}), {len(images)} frames")
    path = filt.run_record_path()
    if path is None:
        raise SystemExit("the program keeps no run records (started with --no-record?)")
    record = read_run_record(path)
    paired = frames_for_run(record, times, camera.exposure_ms)
    for band in paired.bands:
        print(f"  band {band.band.index} ({band.band.cwl} nm / {band.band.fwhm} nm): {len(band.frames)} frames")
    print(f"  {len(paired.unpaired)} frames in no band's hold, "
          f"{sum(1 for frame in paired.unpaired if 'moved' in frame.where)} of them while the filter moved")
    for band in paired.bands_without_frames:
        print(f"  no frame in band {band.index}'s hold: left out of the cube")
    frames, bands = paired.pick(images)
    return frames, bands, Provenance.of_run(record)


def step_through(filt, camera):
    """One frame per band, taken once the instrument confirmed it."""
    identity = filt.identify()
    started = datetime.now().isoformat(timespec="milliseconds")
    filt.load_list(BANDS)
    frames, bands = [], []
    for band in filt.steps():
        frames.append(camera.grab())
        bands.append(band)
        print(f"  band {band.index}: {band.cwl} nm / {band.fwhm} nm")
    # A stepped list leaves no run record; the program's record of every move has each step.
    return frames, bands, Provenance(identity.model, identity.serial, start_time=started)


def main(argv: list) -> int:
    step = "--step" in argv
    arguments = [argument for argument in argv[1:] if argument != "--step"]
    if not arguments:
        print(__doc__)
        return 2
    host = arguments[0]
    port = int(arguments[1]) if len(arguments) > 1 else DEFAULT_PORT
    output = arguments[2] if len(arguments) > 2 else "scene"
    camera = StandInCamera()
    with Filter(host, port) as filt:
        frames, bands, provenance = (step_through if step else run_freely)(filt, camera)
    if not frames:
        print("no frame was taken in any band", file=sys.stderr)
        return 1
    print("wrote", write_envi_cube(output + ".hdr", frames, bands, provenance=provenance))
    print("wrote", write_hdf5_cube(output + ".h5", frames, bands, provenance=provenance))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

"""The record of each timed run and scan, read back: Records/runs/<start>_<model>_<serial>.csv
with the ENVI header fragment <same name>.hdr beside it, and the frames of a camera that runs on
its own clock paired with the run's bands. Standard library only.

Files of later versions also name on every row the calibration file the positions came from and
the settle time the run added to each dwell (columns calibration_file and settle_ms); in older
files, and for a scan's settle time, these are unknown."""

import csv
import os
import re
from dataclasses import dataclass, field
from typing import Any, Dict, List, Optional, Sequence, Tuple

Positions = Tuple[int, int, int]

_FRAGMENT_LINE = re.compile(r"^\s*(?P<key>[^=]+?)\s*=\s*(?P<value>.*?)\s*$")
_START = re.compile(r"^(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})-(\d{3})$")


class NotARunRecord(ValueError):
    """The file is no run's record: empty, without the record's header, or without a single band
    (the program leaves no such file, but a copy cut short or a full disk may)."""


_COLUMNS = ["index", "cwl_nm", "fwhm_nm", "sw_nm", "lw_nm", "position1", "position2", "position3", "sent_ms",
            "confirmed_ms", "left_ms", "outcome"]


@dataclass(frozen=True)
class RunRow:
    """One band of a run or a scan: its number in the list (or the scan's step), the band, the
    positions sent, and when the GO command went out, when the instrument confirmed it and when
    the band was left (milliseconds since 1970 UTC, the program's clock; None where that did not
    happen). outcome is 'OK' or the error code of a failed move; reported the positions the
    instrument reported with its confirmation (None without one, or in files older than that
    column). A move confirmed only after its time ran out keeps its failure: it is no band the
    run held."""

    index: int
    cwl: float
    fwhm: float
    sw: float
    lw: float
    positions: Optional[Positions]
    sent_ms: Optional[int]
    confirmed_ms: Optional[int]
    left_ms: Optional[int]
    outcome: str
    reported: Optional[Positions] = None

    @property
    def confirmed(self) -> bool:
        return self.outcome == "OK" and self.confirmed_ms is not None


@dataclass(frozen=True)
class RunRecord:
    """A run's record: its file, the instrument and start named in the file's name, its rows, and
    the bands of its ENVI header fragment (empty lists while the run has not ended)."""

    path: str
    started: str
    model: str
    serial: str
    rows: List[RunRow]
    wavelengths: List[float] = field(default_factory=list)
    fwhms: List[float] = field(default_factory=list)
    calibration_file: str = ""
    settle_ms: Optional[int] = None

    @property
    def bands(self) -> List[RunRow]:
        """The bands the instrument confirmed, in order: one camera frame each."""
        return [row for row in self.rows if row.confirmed]

    @property
    def start_time(self) -> str:
        """The run's start, local time of the program's PC, as ISO 8601 (2026-01-15T10:32:21.123);
        empty when the file's name holds none."""
        match = _START.match(self.started)
        if not match:
            return ""
        return "{}-{}-{}T{}:{}:{}.{}".format(*match.groups())


def _integer(text: str) -> Optional[int]:
    return int(text) if text else None


def _positions(row: Dict[str, str], prefix: str) -> Optional[Positions]:
    values = [row.get(f"{prefix}{i}") or "" for i in (1, 2, 3)]
    if not all(values):
        return None
    return int(values[0]), int(values[1]), int(values[2])


def _float(text: str) -> float:
    return float(text) if text else float("nan")


def _fragment(path: str) -> Dict[str, str]:
    values: Dict[str, str] = {}
    if not os.path.exists(path):
        return values
    with open(path, encoding="utf-8") as file:
        for line in file:
            match = _FRAGMENT_LINE.match(line)
            if match:
                values[match["key"].lower()] = match["value"]
    return values


def _numbers(braced: str) -> List[float]:
    inside = braced.strip().lstrip("{").rstrip("}")
    return [float(value) for value in inside.split(",") if value.strip()]


def read_run_record(path: str) -> RunRecord:
    """Reads Records/runs/<start>_<model>_<serial>.csv and the .hdr fragment beside it; raises
    NotARunRecord for a file that holds no run."""
    rows, calibration_files, settles = [], set(), set()
    with open(path, newline="", encoding="utf-8") as file:
        reader = csv.DictReader(file)
        if reader.fieldnames is None or list(reader.fieldnames)[:len(_COLUMNS)] != _COLUMNS:
            raise NotARunRecord(f"{path} does not begin with a run record's header")
        for row in reader:
            calibration_files.add(row.get("calibration_file") or "")
            settles.add(_integer(row.get("settle_ms") or ""))
            rows.append(RunRow(int(row["index"]), _float(row["cwl_nm"]), _float(row["fwhm_nm"]),
                               _float(row["sw_nm"]), _float(row["lw_nm"]), _positions(row, "position"),
                               _integer(row["sent_ms"]), _integer(row["confirmed_ms"]), _integer(row["left_ms"]),
                               row["outcome"], _positions(row, "reported_position")))
    if not rows:
        raise NotARunRecord(f"{path} holds no band")
    stem = os.path.splitext(os.path.basename(path))[0]
    started, model, serial = (stem.split("_", 2) + ["", ""])[:3]
    fragment = _fragment(os.path.splitext(path)[0] + ".hdr")
    return RunRecord(path, started, model, serial, rows, _numbers(fragment.get("wavelength", "{}")),
                     _numbers(fragment.get("fwhm", "{}")), _one(calibration_files) or "", _one(settles))


def _one(values: set) -> Any:
    """The value every row holds; None where the rows differ or there are none."""
    return next(iter(values)) if len(values) == 1 else None


@dataclass(frozen=True)
class PairedBand:
    """A band of the run with the frames (their numbers in frame_times) taken in its hold."""

    band: RunRow
    frames: List[int]


@dataclass(frozen=True)
class UnpairedFrame:
    """A frame taken in no band's hold, with where in the run it fell."""

    frame: int
    time_ms: float
    where: str


@dataclass(frozen=True)
class RunFrames:
    """The frames of a camera running on its own clock, laid over a run's bands: each band the
    instrument confirmed, in order, with the frames inside its hold, and every other frame named
    with where it fell (before the run, while the filter moved, after the run)."""

    bands: List[PairedBand]
    unpaired: List[UnpairedFrame]

    @property
    def bands_without_frames(self) -> List[RunRow]:
        return [paired.band for paired in self.bands if not paired.frames]

    def pick(self, frames: Sequence[Any], which: int = 0) -> Tuple[List[Any], List[RunRow]]:
        """One frame of each band that has one (its first by default; -1 for its last), and those
        bands, ready for the cube writers."""
        chosen = [paired for paired in self.bands if paired.frames]
        return [frames[paired.frames[which]] for paired in chosen], [paired.band for paired in chosen]


def frames_for_run(run_record: RunRecord, frame_times: Sequence[float], exposure_ms: float = 0.0) -> RunFrames:
    """Pairs frames with the bands they were taken in. frame_times are the frames' start times in
    milliseconds since 1970 UTC on the program's PC's clock (a camera on that PC stamps them with
    time.time_ns() // 1_000_000, say), exposure_ms how long each exposure lasts.

    A band's hold runs from the instrument's confirmation (confirmed_ms) until the band was left
    (left_ms); a frame belongs to a band when its whole exposure lies in that hold. A frame outside
    every hold is never given to the nearest band: it is listed as unpaired, with where it fell."""
    holds = [row for row in run_record.rows if row.confirmed and row.left_ms is not None]
    paired = {id(row): [] for row in holds}
    unpaired = []
    for number, start in enumerate(frame_times):
        end = start + exposure_ms
        band = next((row for row in holds if row.confirmed_ms <= start and end < row.left_ms), None)
        if band is not None:
            paired[id(band)].append(number)
        else:
            unpaired.append(UnpairedFrame(number, start, _where(run_record.rows, start, end)))
    return RunFrames([PairedBand(row, paired[id(row)]) for row in holds], unpaired)


def _where(rows: List[RunRow], start: float, end: float) -> str:
    times = [row for row in rows if row.sent_ms is not None]
    if not times or end < times[0].sent_ms:
        return "before the run"
    for row in rows:
        if row.sent_ms is None:
            continue
        if row.confirmed_ms is None:
            if start >= row.sent_ms and (row.left_ms is None or start < row.left_ms):
                return f"at band {row.index}, which the instrument did not confirm ({row.outcome})"
            continue
        if start < row.confirmed_ms and end >= row.sent_ms:
            return f"while the filter moved to band {row.index}"
        if row.left_ms is not None and start < row.left_ms <= end:
            return f"across the end of band {row.index}'s hold"
    return "after the run"

"""The record of each timed run and scan, read back: Records/runs/<start>_<model>_<serial>.csv
with the ENVI header fragment <same name>.hdr beside it. Standard library only."""

import csv
import os
import re
from dataclasses import dataclass, field
from typing import Dict, List, Optional, Tuple

Positions = Tuple[int, int, int]

_FRAGMENT_LINE = re.compile(r"^\s*(?P<key>[^=]+?)\s*=\s*(?P<value>.*?)\s*$")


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

    @property
    def bands(self) -> List[RunRow]:
        """The bands the instrument confirmed, in order: one camera frame each."""
        return [row for row in self.rows if row.confirmed]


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
    """Reads Records/runs/<start>_<model>_<serial>.csv and the .hdr fragment beside it."""
    rows = []
    with open(path, newline="", encoding="utf-8") as file:
        for row in csv.DictReader(file):
            rows.append(RunRow(int(row["index"]), _float(row["cwl_nm"]), _float(row["fwhm_nm"]),
                               _float(row["sw_nm"]), _float(row["lw_nm"]), _positions(row, "position"),
                               _integer(row["sent_ms"]), _integer(row["confirmed_ms"]), _integer(row["left_ms"]),
                               row["outcome"], _positions(row, "reported_position")))
    stem = os.path.splitext(os.path.basename(path))[0]
    started, model, serial = (stem.split("_", 2) + ["", ""])[:3]
    fragment = _fragment(os.path.splitext(path)[0] + ".hdr")
    return RunRecord(path, started, model, serial, rows, _numbers(fragment.get("wavelength", "{}")),
                     _numbers(fragment.get("fwhm", "{}")))


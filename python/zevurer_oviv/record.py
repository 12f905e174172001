"""The program's record of moves, read into plain values.

The program appends every move it made or refused to Records/<yyyy-mm-dd>.csv in its data
folder. Its columns are only ever added at the end, so rows are read by column name. Two forms
of the time exist: files of the first release hold it as ISO 8601 with the offset from UTC
(2026-12-15T16:25:37.815+01:00); later files hold the local time in the form spreadsheet
programs read as a date and time (2026-12-15 16:25:37.815), the offset in the column
utc_offset, and begin with a UTF-8 byte-order mark. Both read the same here. Later files also
tell when each move's GO command went out and when the instrument confirmed it (sent_ms,
confirmed_ms: milliseconds since 1970 UTC, the program's clock), later still the positions the
instrument reported with its confirmation (reported_position1 to 3; a move the instrument
confirmed only after its reply time-out keeps its failure as the outcome beside those), and the
latest ones when the settle time after it had passed and the move was answered (settled_ms).
"""

import csv
import glob
import os
from dataclasses import dataclass
from datetime import datetime, timedelta, timezone
from typing import Dict, List, Optional, Tuple

Positions = Tuple[int, int, int]


@dataclass(frozen=True)
class Move:
    """One row of the record. time carries its offset from UTC. The band is None where the row
    has none (a reset, a scan's end), positions where nothing was sent to the instrument, and
    sent_ms, confirmed_ms and settled_ms where that did not happen or the file is older than those
    columns, reported where the instrument confirmed nothing or the file is older. columns holds
    every column as written, those of later versions too."""

    time: datetime
    source: str
    action: str
    cwl: Optional[float]
    fwhm: Optional[float]
    sw: Optional[float]
    lw: Optional[float]
    positions: Optional[Positions]
    model: str
    serial: str
    calibration_file: str
    outcome: str
    message: str
    columns: Dict[str, str]
    sent_ms: Optional[int] = None
    confirmed_ms: Optional[int] = None
    settled_ms: Optional[int] = None
    reported: Optional[Positions] = None

    @property
    def ok(self) -> bool:
        return self.outcome == "OK"

    @property
    def confirmed_late(self) -> bool:
        """The move failed when its time ran out, and the instrument confirmed it afterwards."""
        return not self.ok and self.confirmed_ms is not None


def _offset(text: str) -> timezone:
    sign = -1 if text.startswith("-") else 1
    hours, minutes = text.lstrip("+-").split(":")
    return timezone(sign * timedelta(hours=int(hours), minutes=int(minutes)))


def _time(row: Dict[str, str]) -> datetime:
    offset = row.get("utc_offset")
    if offset:
        return datetime.fromisoformat(row["time"]).replace(tzinfo=_offset(offset))
    return datetime.fromisoformat(row["time"])


def _number(text: str) -> Optional[float]:
    return float(text) if text else None


def _integer(text: Optional[str]) -> Optional[int]:
    return int(text) if text else None


def _positions(row: Dict[str, str], prefix: str = "position") -> Optional[Positions]:
    values = [row.get(f"{prefix}{i}", "") for i in (1, 2, 3)]
    if not all(values):
        return None
    return int(values[0]), int(values[1]), int(values[2])


def _move(row: Dict[str, str]) -> Move:
    return Move(_time(row), row["source"], row["action"], _number(row["cwl_nm"]), _number(row["fwhm_nm"]),
                _number(row["sw_nm"]), _number(row["lw_nm"]), _positions(row), row["model"], row["serial"],
                row["calibration_file"], row["outcome"], row["message"], dict(row), _integer(row.get("sent_ms")),
                _integer(row.get("confirmed_ms")), _integer(row.get("settled_ms")),
                _positions(row, "reported_position"))


def read_record(path: str) -> List[Move]:
    """The moves of one day's file, in the order they were written."""
    # utf-8-sig takes the byte-order mark off where there is one.
    with open(path, newline="", encoding="utf-8-sig") as file:
        return [_move(row) for row in csv.DictReader(file)]


def read_records(folder: str) -> List[Move]:
    """The moves of every file in a Records folder, oldest first."""
    moves = []
    for path in sorted(glob.glob(os.path.join(folder, "*.csv"))):
        moves.extend(read_record(path))
    return sorted(moves, key=lambda move: move.time)

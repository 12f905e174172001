"""What the program answers, read into plain values.

Numbers in the read-back replies always carry "." and ASCII digits, whatever the lab PC's
regional settings, so they are parsed here with float() and int().
"""

from dataclasses import dataclass
from typing import List, Optional, Tuple

Positions = Tuple[int, int, int]


class ProtocolError(Exception):
    """The program answered something this client does not understand."""


@dataclass(frozen=True)
class Band:
    """Where the filter is. cwl, fwhm, sw and lw are None when its motor positions are no
    cell of the calibration table (after a reset, for example)."""

    cwl: Optional[float]
    fwhm: Optional[float]
    sw: Optional[float]
    lw: Optional[float]
    positions: Positions

    @property
    def at_cell(self) -> bool:
        return self.cwl is not None


@dataclass(frozen=True)
class Progress:
    """A running scan: step counts the step being made or held, 1 to steps."""

    step: int
    steps: int
    cwl: float
    seconds_left: float


@dataclass(frozen=True)
class GridColumn:
    fwhm: float
    lowest_cwl: float
    highest_cwl: float


@dataclass(frozen=True)
class Grid:
    """The bands the loaded calibration table allows: CWLs from lowest_cwl to highest_cwl in
    steps of cwl_step, for each FWHM column."""

    cwl_step: float
    columns: List[GridColumn]

    def fwhms(self) -> List[float]:
        return [column.fwhm for column in self.columns]

    def allows(self, cwl: float, fwhm: float) -> bool:
        """Whether the band lies on the table's grid, within its FWHM's CWL range."""
        for column in self.columns:
            if column.fwhm == fwhm and column.lowest_cwl <= cwl <= column.highest_cwl:
                steps = (cwl - column.lowest_cwl) / self.cwl_step if self.cwl_step else 0.0
                return abs(steps - round(steps)) < 1e-6
        return False

    def refusal(self, cwl: float, fwhm: float) -> Optional[str]:
        """Why the program would refuse this band (SETC), as the table's grid tells; None when the
        grid allows it. The values are taken as the program takes them, rounded to 0.1 nm."""
        return self._refusal(round_to_tenth(cwl), round_to_tenth(fwhm))

    def refusal_of_edges(self, sw: float, lw: float) -> Optional[str]:
        """The same for a band given by its edges (SETR): its CWL is their middle, its FWHM their
        distance, each to 0.01 nm as the program forms them."""
        sw, lw = round_to_tenth(sw), round_to_tenth(lw)
        return self._refusal(round((lw + sw) * 50) / 100, round((lw - sw) * 100) / 100)

    def _refusal(self, cwl: float, fwhm: float) -> Optional[str]:
        column = next((column for column in self.columns if column.fwhm == fwhm), None)
        if column is None:
            allowed = ", ".join(f"{value:g}" for value in self.fwhms())
            return f"FWHM {fwhm:g} nm is none of the table's FWHMs ({allowed} nm)"
        if not column.lowest_cwl <= cwl <= column.highest_cwl:
            return (f"CWL {cwl:.1f} nm is outside {column.lowest_cwl:.1f} to {column.highest_cwl:.1f} nm, "
                    f"the table's range at FWHM {fwhm:g} nm")
        if not self.allows(cwl, fwhm):
            return (f"CWL {cwl:g} nm is off the table's grid: {column.lowest_cwl:.1f} nm on in steps of "
                    f"{self.cwl_step:g} nm")
        return None


def round_to_tenth(value: float) -> float:
    """A value as the program reads a typed one: to one decimal, halves to even."""
    return round(float(value) * 10) / 10


@dataclass(frozen=True)
class Identity:
    maker: str
    model: str
    serial: str
    version: str


@dataclass(frozen=True)
class ListEntry:
    """One band of the program's list: CWL and FWHM in nm, and how long a timed run holds it
    (seconds; 0 holds it until the next step is asked for)."""

    cwl: float
    fwhm: float
    dwell: float


@dataclass(frozen=True)
class StepResult:
    """A band of the list the instrument confirmed: the entry's number (from 1), the band and
    the motor positions the instrument reported. sent_ms and confirmed_ms are this client's
    clock (milliseconds since 1970 UTC) when the step was asked for and when it was answered:
    the instrument moved in between."""

    index: int
    cwl: float
    fwhm: float
    sw: float
    lw: float
    positions: Positions
    sent_ms: Optional[int] = None
    confirmed_ms: Optional[int] = None


@dataclass(frozen=True)
class RunProgress:
    """A running timed run: entry is the entry being moved to or held (0 before the first move),
    of entries; seconds_left counts the holds left."""

    entry: int
    entries: int
    cwl: float
    fwhm: float
    seconds_left: float


@dataclass(frozen=True)
class ScanOutcome:
    """How a scan ended: "SUCCESS" or "ABORT", with the program's code and text."""

    result: str
    code: str
    text: str


def is_refusal(reply: str) -> bool:
    """Whether the program refused the command or could not carry it out; ECODE and ETEXT then
    tell why. A list word names the entry after its reply word: 'LADC FAIL,4'."""
    return reply.split(",")[0].endswith("FAIL") or reply.startswith("UNKNOWN")


def _fields(reply: str, word: str) -> List[str]:
    if reply != word and not reply.startswith(word + ","):
        raise ProtocolError(f"expected {word!r}, got {reply!r}")
    return reply.split(",")[1:]


def _positions(fields: List[str]) -> Positions:
    if len(fields) != 3:
        raise ProtocolError(f"expected three positions, got {fields!r}")
    return int(fields[0]), int(fields[1]), int(fields[2])


def parse_band(reply: str) -> Band:
    """A 'GETB OK,...' or 'GETB NONE,...' reply."""
    if reply.startswith("GETB NONE"):
        return Band(None, None, None, None, _positions(_fields(reply, "GETB NONE")))
    fields = _fields(reply, "GETB OK")
    if len(fields) != 7:
        raise ProtocolError(f"unexpected band reply {reply!r}")
    cwl, fwhm, sw, lw = (float(value) for value in fields[:4])
    return Band(cwl, fwhm, sw, lw, _positions(fields[4:]))


def parse_progress(reply: str) -> Optional[Progress]:
    """A 'GETP IDLE' or 'GETP RUN,...' (None: no scan runs) or 'GETP SCAN,...' reply."""
    if reply == "GETP IDLE" or reply.startswith("GETP RUN,"):
        return None
    fields = _fields(reply, "GETP SCAN")
    if len(fields) != 4:
        raise ProtocolError(f"unexpected progress reply {reply!r}")
    return Progress(int(fields[0]), int(fields[1]), float(fields[2]), float(fields[3]))


def parse_grid(reply: str) -> Grid:
    """A 'GETG OK,<step>,<fwhm>:<lowest>:<highest>,...' reply."""
    fields = _fields(reply, "GETG OK")
    if not fields:
        raise ProtocolError(f"unexpected grid reply {reply!r}")
    columns = []
    for triple in fields[1:]:
        values = triple.split(":")
        if len(values) != 3:
            raise ProtocolError(f"unexpected grid column {triple!r}")
        columns.append(GridColumn(float(values[0]), float(values[1]), float(values[2])))
    return Grid(float(fields[0]), columns)


def parse_identity(reply: str) -> Identity:
    """A '*IDN?' reply: maker, model, serial, program version."""
    fields = reply.split(",")
    if len(fields) != 4:
        raise ProtocolError(f"unexpected identification {reply!r}")
    return Identity(*fields)


def parse_run_progress(reply: str) -> Optional[RunProgress]:
    """A 'GETP RUN,<k>,<N>,<CWL>,<FWHM>,<seconds left>' reply; None for any other (no run)."""
    if not reply.startswith("GETP RUN,"):
        return None
    fields = _fields(reply, "GETP RUN")
    if len(fields) != 5:
        raise ProtocolError(f"unexpected run progress {reply!r}")
    return RunProgress(int(fields[0]), int(fields[1]), float(fields[2]), float(fields[3]), float(fields[4]))


def parse_list(reply: str) -> List[ListEntry]:
    """A 'LGET OK,<count>,<CWL>:<FWHM>:<dwell>,...' reply."""
    fields = _fields(reply, "LGET OK")
    if not fields or int(fields[0]) != len(fields) - 1:
        raise ProtocolError(f"unexpected list {reply!r}")
    entries = []
    for triple in fields[1:]:
        values = triple.split(":")
        if len(values) != 3:
            raise ProtocolError(f"unexpected list entry {triple!r}")
        entries.append(ListEntry(float(values[0]), float(values[1]), float(values[2])))
    return entries


def parse_step(reply: str, word: str = "STEP OK", sent_ms: Optional[int] = None,
               confirmed_ms: Optional[int] = None) -> StepResult:
    """A 'STEP OK,<n>,<CWL>,<FWHM>,<SW>,<LW>,<P1>,<P2>,<P3>' reply, or the same of 'LCUR OK'."""
    fields = _fields(reply, word)
    if len(fields) != 8:
        raise ProtocolError(f"unexpected step reply {reply!r}")
    cwl, fwhm, sw, lw = (float(value) for value in fields[1:5])
    return StepResult(int(fields[0]), cwl, fwhm, sw, lw, _positions(fields[5:]), sent_ms, confirmed_ms)

"""The filter as a PyMeasure instrument, for labs whose procedures drive their instruments through
PyMeasure (Debian: python3-pymeasure, with python3-pyvisa-py for the VISA resource below).

    from zevurer_oviv.pymeasure import FilterInstrument

    filt = FilterInstrument("TCPIP::lab-pc::5050::SOCKET")
    filt.band = (550.0, 10)        # returns once the filter is there
    filt.cwl = 560.0               # keeps the FWHM
    print(filt.edges)              # (555.0, 565.0)

The program answers every request with one line, sets included, so each set here reads its answer:
a driver that only writes would take each answer for the next request's. A refusal raises the
package's Refused with the code and text the program stored for ECODE and ETEXT. Bands are checked
against the loaded table's grid (GETG) before they are sent, so a band off the grid raises
ValueError without a word to the instrument.

BandListProcedure steps a list of bands for a PyMeasure Procedure, one result row per band the
instrument confirmed; a subclass takes its frame or reading in measure_band()."""

import time
from typing import Any, Iterable, Iterator, List, Optional, Tuple

from .client import ENCODING, TERMINATOR, VERSION_REPLY, ListBand, Refused, _list_request, _number
from .optional import require
from .replies import Band, Grid, StepResult, is_refusal, parse_band, parse_grid, parse_identity, parse_step

require("pymeasure", "zevurer_oviv.pymeasure")
from pymeasure.adapters import VISAAdapter  # noqa: E402
from pymeasure.experiment import Parameter, Procedure  # noqa: E402
from pymeasure.instruments import Instrument  # noqa: E402

TERMINATION = TERMINATOR.decode("ascii")
# A move takes a few seconds at most and homing the motors about three; a request waits this long.
DEFAULT_TIMEOUT_MS = 30000


class FilterInstrument(Instrument):
    """The program's remote control as a PyMeasure instrument.

    adapter: a VISA resource name ("TCPIP::<host>::<port>::SOCKET") or an adapter of PyMeasure's
    whose terminations are a carriage return both ways. The program serves one client at a time
    and may still hold the place of one that just left, so a resource name is tried again every
    retry_interval seconds for up to connect_timeout seconds."""

    def __init__(self, adapter: Any, name: str = "Zevurer-Oviv filter", connect_timeout: float = 10.0,
                 retry_interval: float = 0.2, timeout: int = DEFAULT_TIMEOUT_MS) -> None:
        if isinstance(adapter, str):
            adapter = _served_adapter(adapter, connect_timeout, retry_interval, timeout)
        super().__init__(adapter, name, includeSCPI=False)
        self._grid: Optional[Grid] = None

    def close(self) -> None:
        self.adapter.connection.close()

    def __enter__(self) -> "FilterInstrument":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    # --- the wire ------------------------------------------------------------------------

    def ask(self, command: str) -> str:
        """Sends one request and returns its answer; a refusal raises Refused."""
        reply = self.adapter.ask(command)
        if is_refusal(reply):
            # Asked at once, before any other request can replace what the program stored.
            raise Refused(reply, self.adapter.ask("ECODE"), self.adapter.ask("ETEXT"))
        return reply

    def write(self, command: str) -> None:
        """Sends one command and reads its answer, as the program answers every line; a refusal
        raises Refused."""
        self.ask(command)

    # --- where the filter is ----------------------------------------------------------------

    @property
    def id(self) -> str:
        """Maker, model, serial number and program version, comma-separated."""
        return self.adapter.ask("*IDN?")

    @property
    def identity(self):
        return parse_identity(self.id)

    def read_band(self) -> Band:
        """Where the filter is, from the positions the instrument reports."""
        return parse_band(self.ask("GETB"))

    @property
    def grid(self) -> Grid:
        """The loaded table's CWL step and each FWHM's CWL range, read once; refresh_grid() reads it
        again (after another calibration file was loaded, say)."""
        if self._grid is None:
            self._grid = parse_grid(self.ask("GETG"))
        return self._grid

    def refresh_grid(self) -> Grid:
        self._grid = None
        return self.grid

    @property
    def band(self) -> Tuple[Optional[float], Optional[float]]:
        """(CWL, FWHM) in nm; (None, None) while the filter is at no band of the table (after a
        reset). Set it to move there."""
        band = self.read_band()
        return band.cwl, band.fwhm

    @band.setter
    def band(self, value: Tuple[float, float]) -> None:
        cwl, fwhm = value
        _check(self.grid.refusal(cwl, fwhm))
        self.write(f"SETC,{_number(cwl)},{_number(fwhm)}")

    @property
    def cwl(self) -> Optional[float]:
        """The centre wavelength (nm); set it to move there at the FWHM the filter has now."""
        return self.read_band().cwl

    @cwl.setter
    def cwl(self, value: float) -> None:
        self.band = (value, self._present().fwhm)

    @property
    def fwhm(self) -> Optional[float]:
        """The bandwidth (nm); set it to move to it at the CWL the filter has now."""
        return self.read_band().fwhm

    @fwhm.setter
    def fwhm(self, value: float) -> None:
        self.band = (self._present().cwl, value)

    @property
    def edges(self) -> Tuple[Optional[float], Optional[float]]:
        """(SW, LW), the short and long wavelength edges in nm; set them to move to that band."""
        band = self.read_band()
        return band.sw, band.lw

    @edges.setter
    def edges(self, value: Tuple[float, float]) -> None:
        sw, lw = value
        _check(self.grid.refusal_of_edges(sw, lw))
        self.write(f"SETR,{_number(sw)},{_number(lw)}")

    def _present(self) -> Band:
        band = self.read_band()
        if not band.at_cell:
            raise ValueError("the filter is at no band of the table (after a reset): set the band first")
        return band

    def reset(self) -> None:
        """Homes the motors."""
        self.write("RESET")

    @property
    def state(self) -> str:
        """'SCAN' while a scan or a timed run runs, 'IDLE' otherwise."""
        return self.adapter.ask("STATE")

    # --- the list of bands -----------------------------------------------------------------

    def load_list(self, bands: Iterable[ListBand]) -> int:
        """Replaces the program's list by these bands, (CWL, FWHM) or (CWL, FWHM, dwell seconds)
        each, every one checked against the grid first; returns their number. A band refused by
        the program raises Refused and leaves the list empty, so it never runs in part."""
        bands = list(bands)
        for band in bands:
            _check(self.grid.refusal(band[0], band[1]))
        self.write("LCLR")
        count = 0
        try:
            for band in bands:
                dwell = band[2] if len(band) > 2 else None
                count = int(self.ask(_list_request("LADC", band[0], band[1], dwell)).split(",")[1])
        except Refused:
            self.adapter.ask("LCLR")
            raise
        return count

    def step(self) -> Optional[StepResult]:
        """Moves to the next band of the list; returns once the instrument confirmed it, None
        after the last band (the next step begins the list again)."""
        sent_ms = time.time_ns() // 1_000_000
        reply = self.ask("STEP")
        confirmed_ms = time.time_ns() // 1_000_000
        if reply == "STEP END":
            return None
        return parse_step(reply, "STEP OK", sent_ms, confirmed_ms)

    def steps(self) -> Iterator[StepResult]:
        """The list band by band, each once the instrument confirmed it; ends after the last."""
        while True:
            band = self.step()
            if band is None:
                return
            yield band

    @property
    def settle(self) -> int:
        """The settle time (ms, 0 to 1000) a timed run adds to every dwell."""
        return int(self.ask("SETTLE").split(",")[1])

    @settle.setter
    def settle(self, milliseconds: int) -> None:
        self.write(f"SETTLE,{_number(milliseconds)}")


def parse_bands(text: str) -> List[Tuple[float, float]]:
    """Bands written "CWL:FWHM, CWL:FWHM, ..." (nm), as a Procedure's text parameter holds them."""
    bands = []
    for item in text.replace(";", ",").split(","):
        if item.strip():
            cwl, _, fwhm = item.partition(":")
            if not fwhm:
                raise ValueError(f"a band is written CWL:FWHM, not {item.strip()!r}")
            bands.append((float(cwl), float(fwhm)))
    return bands


class BandListProcedure(Procedure):
    """Steps the filter through a list of bands, one result row per band the instrument
    confirmed. A subclass adds its own columns to DATA_COLUMNS and returns their values from
    measure_band(band), called once the filter stands at the band."""

    resource = Parameter("Filter resource", default="TCPIP::127.0.0.1::5050::SOCKET")
    bands = Parameter("Bands (CWL:FWHM, nm)", default="500:10, 550:20, 600:30")

    DATA_COLUMNS = ["Entry", "CWL (nm)", "FWHM (nm)", "SW (nm)", "LW (nm)", "Sent (ms)", "Confirmed (ms)"]

    def startup(self) -> None:
        self.instrument = FilterInstrument(self.resource)
        self.count = self.instrument.load_list(parse_bands(self.bands))

    def execute(self) -> None:
        for band in self.instrument.steps():
            row = {"Entry": band.index, "CWL (nm)": band.cwl, "FWHM (nm)": band.fwhm, "SW (nm)": band.sw,
                   "LW (nm)": band.lw, "Sent (ms)": band.sent_ms, "Confirmed (ms)": band.confirmed_ms}
            row.update(self.measure_band(band))
            self.emit("results", row)
            self.emit("progress", 100.0 * band.index / self.count)
            if self.should_stop():
                break

    def measure_band(self, band: StepResult) -> dict:
        """The values of a subclass's own columns at this band."""
        return {}

    def shutdown(self) -> None:
        instrument = getattr(self, "instrument", None)
        if instrument is not None:
            instrument.close()


def _check(refusal: Optional[str]) -> None:
    if refusal is not None:
        raise ValueError(refusal)


def _served_adapter(resource: str, connect_timeout: float, retry_interval: float, timeout: int) -> Any:
    """A turned-away client is closed without an answer, so the first request tells."""
    deadline = time.monotonic() + connect_timeout
    why: Any = "closed without an answer"
    while True:
        try:
            adapter = _visa_adapter(resource, timeout)
        except ValueError as no_backend:
            raise ImportError(f"{no_backend} (Debian: python3-pyvisa-py)") from no_backend
        try:
            reply = adapter.ask("VER")
        except Exception as problem:  # PyVISA's errors differ by backend
            reply, why = None, problem
        if reply == VERSION_REPLY:
            return adapter
        adapter.connection.close()
        if reply:
            raise ConnectionError(f"not a Zevurer-Oviv program at {resource}: {reply!r}")
        if time.monotonic() >= deadline:
            raise ConnectionError(f"the program at {resource} did not serve this client ({why})")
        time.sleep(retry_interval)


def _visa_adapter(resource: str, timeout: int) -> Any:
    adapter = VISAAdapter(resource, read_termination=TERMINATION, write_termination=TERMINATION, timeout=timeout)
    # The adapter passes no encoding on; the program's range texts carry two-byte signs.
    adapter.connection.encoding = ENCODING
    return adapter

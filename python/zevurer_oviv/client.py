"""The connection to the program and its commands."""

import socket
import time
from typing import Callable, Iterable, Iterator, List, Optional, Tuple, Union

from .replies import (Band, Grid, Identity, ListEntry, Progress, ProtocolError, RunProgress,
                      ScanOutcome, StepResult, is_refusal, parse_band, parse_grid, parse_identity, parse_list,
                      parse_progress, parse_run_progress, parse_step)

DEFAULT_PORT = 5050
TERMINATOR = b"\r"
# The program's texts are narrow strings in code page 949; the range messages carry the signs
# >= and <= as its two-byte characters, which this decoding turns into "≥" and "≤".
ENCODING = "cp949"
VERSION_REPLY = "Zevurer-Oviv v1.0"

Number = Union[int, float, str]
ProgressCallback = Callable[[Progress], None]
RunProgressCallback = Callable[[RunProgress], None]
# A band of a list to load: (CWL, FWHM) or (CWL, FWHM, dwell seconds).
ListBand = Union[Tuple[Number, Number], Tuple[Number, Number, Number]]


class Refused(Exception):
    """The program refused a command or could not carry it out. code and text are what it
    stored for ECODE and ETEXT ('ERRSE07', 'The decimal place of [CWL] ...')."""

    def __init__(self, reply: str, code: str, text: str) -> None:
        super().__init__(f"{reply}: {code} {text}".strip())
        self.reply = reply
        self.code = code
        self.text = text


class ScanFailed(Refused):
    """A scan ended because a step could not be made (ERRDV05, 'Scan failure.')."""


class RunFailed(Refused):
    """A timed run of the list ended because a move could not be made (ERRDV05)."""


class Filter:
    """One remote-control session with the program.

    The program serves one client at a time and closes any other connection at once; a
    client that has just left may also still hold the place for a moment. The connection is
    therefore tried again every retry_interval seconds for up to connect_timeout seconds."""

    def __init__(self, host: str = "127.0.0.1", port: int = DEFAULT_PORT, timeout: float = 30.0,
                 connect_timeout: float = 10.0, retry_interval: float = 0.2) -> None:
        self._timeout = timeout
        self._pending = b""
        self._socket = self._connect(host, port, connect_timeout, retry_interval)

    def _connect(self, host: str, port: int, connect_timeout: float,
                 retry_interval: float) -> socket.socket:
        deadline = time.monotonic() + connect_timeout
        while True:
            try:
                return self._served_connection(host, port)
            except (OSError, ProtocolError) as problem:
                if time.monotonic() >= deadline:
                    raise ConnectionError(
                        f"the program at {host}:{port} did not serve this client ({problem})") from problem
            time.sleep(retry_interval)

    def _served_connection(self, host: str, port: int) -> socket.socket:
        """A turned-away client is closed without an answer, so the first request tells."""
        connection = socket.create_connection((host, port), timeout=self._timeout)
        connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self._socket = connection
        self._pending = b""
        try:
            reply = self.request("VER")
        except OSError:
            connection.close()
            raise
        if reply != VERSION_REPLY:
            connection.close()
            raise ProtocolError(f"not a Zevurer-Oviv program: {reply!r}")
        return connection

    def close(self) -> None:
        self._socket.close()

    def __enter__(self) -> "Filter":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    # --- the wire ------------------------------------------------------------------------

    def request(self, line: str) -> str:
        """Sends one request line and returns the program's one-line answer."""
        data = line.encode(ENCODING)
        if TERMINATOR in data:
            raise ValueError("a request must not contain a carriage return")
        self._socket.sendall(data + TERMINATOR)
        while TERMINATOR not in self._pending:
            chunk = self._socket.recv(4096)
            if not chunk:
                raise ConnectionError("the program closed the connection")
            self._pending += chunk
        answer, _, self._pending = self._pending.partition(TERMINATOR)
        return answer.decode(ENCODING, errors="replace")

    def _checked(self, line: str) -> str:
        """Sends a command; on a failure reads the stored code and text at once, before any
        other request can replace them, and raises Refused."""
        reply = self.request(line)
        if is_refusal(reply):
            raise Refused(reply, self.request("ECODE"), self.request("ETEXT"))
        return reply

    # --- commands -------------------------------------------------------------------------

    def set_band(self, cwl: Number, fwhm: Number) -> None:
        """Moves to the band of this CWL and FWHM (nm); returns once the filter is there."""
        self._checked(f"SETC,{_number(cwl)},{_number(fwhm)}")

    def set_edges(self, sw: Number, lw: Number) -> None:
        """Moves to the band between these short and long wavelength edges (nm)."""
        self._checked(f"SETR,{_number(sw)},{_number(lw)}")

    def reset(self) -> None:
        """Homes the motors."""
        self._checked("RESET")

    def state(self) -> str:
        """'SCAN' while a scan runs, 'IDLE' otherwise. Clears the stored code and text."""
        return self.request("STATE")

    def stop(self) -> None:
        """Stops the running scan; returns once it has ended (within about three seconds)."""
        self._checked("STOP")

    def read_band(self) -> Band:
        """Where the filter is, from the positions the instrument reports."""
        return parse_band(self._checked("GETB"))

    def progress(self) -> Optional[Progress]:
        """How far the running scan has come; None when no scan runs (a timed run of the list
        included: see run_progress())."""
        return parse_progress(self.request("GETP"))

    def grid(self) -> Grid:
        """The CWL step and each FWHM's CWL range of the loaded calibration table."""
        return parse_grid(self._checked("GETG"))

    def identify(self) -> Identity:
        """Maker, model, serial number (both empty while no instrument is connected) and
        program version."""
        return parse_identity(self.request("*IDN?"))

    def scan(self, start: Number, end: Number, fwhm: Number, step: Number, dwell: Number,
             wait: bool = True, progress: Optional[ProgressCallback] = None,
             poll_interval: float = 0.25, timeout: Optional[float] = None) -> Optional[ScanOutcome]:
        """Scans the CWL from start towards end in steps of step nm at one FWHM, holding each
        step dwell seconds.

        With wait=False returns at once (None). Otherwise polls the progress, calls progress
        with each new step or time left, and returns the outcome once the scan has ended:
        result 'SUCCESS', or 'ABORT' when it was stopped. Raises ScanFailed when a step could
        not be made, Refused when the scan is refused, TimeoutError after timeout seconds."""
        values = ",".join(_number(value) for value in (start, end, fwhm, step, dwell))
        self._checked(f"SCAN,{values}")
        if not wait:
            return None
        return self.wait_for_scan(progress, poll_interval, timeout)

    def wait_for_scan(self, progress: Optional[ProgressCallback] = None, poll_interval: float = 0.25,
                      timeout: Optional[float] = None) -> ScanOutcome:
        """Waits for the running scan to end; see scan()."""
        deadline = None if timeout is None else time.monotonic() + timeout
        last: Optional[Progress] = None
        while True:
            current = self.progress()
            if current is None:
                break
            if progress is not None and current != last:
                progress(current)
            last = current
            if deadline is not None and time.monotonic() > deadline:
                raise TimeoutError("the scan did not end in time")
            time.sleep(poll_interval)
        # GETP keeps the stored code and text, which now hold the scan's outcome.
        return _scan_outcome(self.request("ECODE"), self.request("ETEXT"))


    # --- the list of bands -----------------------------------------------------------------

    def clear_list(self) -> None:
        """Empties the program's list of bands."""
        self._checked("LCLR")

    def add_band(self, cwl: Number, fwhm: Number, dwell: Optional[Number] = None) -> int:
        """Adds a band by CWL and FWHM (nm), held dwell seconds in a timed run (None or 0: until
        the next step). Returns its number in the list; raises Refused with the code a SETC of
        the same band would get, and the list then neither steps nor runs until it is cleared or
        loaded anew."""
        return self._added(self._checked(_list_request("LADC", cwl, fwhm, dwell)))

    def add_edges(self, sw: Number, lw: Number, dwell: Optional[Number] = None) -> int:
        """Adds a band by its short and long wavelength edges (nm), as add_band does."""
        return self._added(self._checked(_list_request("LADR", sw, lw, dwell)))

    def load_list(self, bands: Iterable[ListBand]) -> int:
        """Replaces the list by these bands, (CWL, FWHM) or (CWL, FWHM, dwell) each; returns their
        number. A refused band raises Refused with its code and text and leaves the list empty, so
        a list with a refused band never starts: a step or a run after it is refused as the list
        is empty (ERRLS04)."""
        self.clear_list()
        count = 0
        try:
            for band in bands:
                count = self.add_band(*band)
        except Refused:
            # The refusal already holds its code and text; the bands before it must not run alone.
            self.request("LCLR")
            raise
        return count

    def list_entries(self) -> List[ListEntry]:
        """The program's list of bands."""
        return parse_list(self._checked("LGET"))

    def current_entry(self) -> Optional[StepResult]:
        """The entry the instrument confirmed last; None before the first step and after the end."""
        reply = self._checked("LCUR")
        return None if reply == "LCUR NONE" else parse_step(reply, "LCUR OK")

    def step(self) -> Optional[StepResult]:
        """Moves to the next band of the list with one GO command; returns once the instrument
        confirmed it. Returns None after the last band (the next step begins the list again)."""
        sent_ms = _now_ms()
        reply = self._checked("STEP")
        confirmed_ms = _now_ms()
        if reply == "STEP END":
            return None
        return parse_step(reply, "STEP OK", sent_ms, confirmed_ms)

    def steps(self) -> Iterator[StepResult]:
        """The list band by band for a camera loop: each item comes once the instrument confirmed
        that band, so a frame taken at once is taken at it. Ends after the last band.

            for band in filt.steps():
                frames.append(camera.grab())
        """
        while True:
            band = self.step()
            if band is None:
                return
            yield band

    def run_record_path(self) -> Optional[str]:
        """The program's record of the timed run or scan being written, or written last
        (Records/runs/<start>_<model>_<serial>.csv, a path on the program's PC); None before the
        first run or scan, and when the program keeps no records."""
        reply = self.request("GETR")
        if reply == "GETR NONE":
            return None
        if not reply.startswith("GETR OK,"):
            raise ProtocolError(f"unexpected run record reply {reply!r}")
        return reply[len("GETR OK,"):]

    def settle(self) -> int:
        """The settle time (ms) waited after every move before it is answered or its band held;
        a timed run and a scan add it to every dwell."""
        return int(self._checked("SETTLE").split(",")[1])

    def set_settle(self, milliseconds: Number) -> None:
        """Sets the settle time, 0 to 1000 ms; a run keeps the one it started with."""
        self._checked(f"SETTLE,{_number(milliseconds)}")

    def run_progress(self) -> Optional[RunProgress]:
        """How far the timed run has come; None when no run runs."""
        return parse_run_progress(self.request("GETP"))

    def run_list(self, wait: bool = True, progress: Optional[RunProgressCallback] = None,
                 poll_interval: float = 0.25, timeout: Optional[float] = None) -> Optional[ScanOutcome]:
        """Runs the list, holding each band for its dwell plus the settle time.

        With wait=False returns at once (None). Otherwise polls the progress, calls progress with
        each change, and returns the outcome once the run has ended: result 'SUCCESS', or 'ABORT'
        when it was stopped. Raises RunFailed when a move could not be made, Refused when the run
        is refused, TimeoutError after timeout seconds."""
        self._checked("RUN")
        if not wait:
            return None
        return self.wait_for_run(progress, poll_interval, timeout)

    def wait_for_run(self, progress: Optional[RunProgressCallback] = None, poll_interval: float = 0.25,
                     timeout: Optional[float] = None) -> ScanOutcome:
        """Waits for the timed run to end; see run_list()."""
        deadline = None if timeout is None else time.monotonic() + timeout
        last: Optional[RunProgress] = None
        while True:
            current = self.run_progress()
            if current is None:
                break
            if progress is not None and current != last:
                progress(current)
            last = current
            if deadline is not None and time.monotonic() > deadline:
                raise TimeoutError("the run did not end in time")
            time.sleep(poll_interval)
        code, text = self.request("ECODE"), self.request("ETEXT")
        if code == "NONE" and text in _RUN_OUTCOMES:
            return ScanOutcome(_RUN_OUTCOMES[text], code, text)
        raise RunFailed("RUN FAIL", code, text)

    @staticmethod
    def _added(reply: str) -> int:
        return int(reply.split(",")[1])


_OUTCOMES = {"Scan successful.": "SUCCESS", "Scan aborted.": "ABORT"}
_RUN_OUTCOMES = {"Run successful.": "SUCCESS", "Run aborted.": "ABORT"}


def _list_request(word: str, first: Number, second: Number, dwell: Optional[Number]) -> str:
    values = [first, second] if dwell is None else [first, second, dwell]
    return ",".join([word] + [_number(value) for value in values])


def _now_ms() -> int:
    return time.time_ns() // 1_000_000


def _scan_outcome(code: str, text: str) -> ScanOutcome:
    if code == "NONE" and text in _OUTCOMES:
        return ScanOutcome(_OUTCOMES[text], code, text)
    raise ScanFailed("SCAN FAIL", code, text)


def _number(value: Number) -> str:
    """A number goes out with a "." as its decimal point; the program rounds it to 0.1 nm
    itself. A string is sent as written."""
    return value if isinstance(value, str) else str(value)

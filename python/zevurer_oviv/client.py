"""The connection to the program and its commands."""

import socket
import time
from typing import Callable, Optional, Union

from .replies import (Band, Grid, Identity, Progress, ProtocolError, ScanOutcome, parse_band,
                      parse_grid, parse_identity, parse_progress)

DEFAULT_PORT = 5050
TERMINATOR = b"\r"
# The program's texts are narrow strings in code page 949; the range messages carry the signs
# >= and <= as its two-byte characters, which this decoding turns into "≥" and "≤".
ENCODING = "cp949"
VERSION_REPLY = "Zevurer-Oviv v1.0"

Number = Union[int, float, str]
ProgressCallback = Callable[[Progress], None]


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
        if reply.endswith("FAIL") or reply.startswith("UNKNOWN"):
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
        """How far the running scan has come; None when no scan runs."""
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


_OUTCOMES = {"Scan successful.": "SUCCESS", "Scan aborted.": "ABORT"}


def _scan_outcome(code: str, text: str) -> ScanOutcome:
    if code == "NONE" and text in _OUTCOMES:
        return ScanOutcome(_OUTCOMES[text], code, text)
    raise ScanFailed("SCAN FAIL", code, text)


def _number(value: Number) -> str:
    """A number goes out with a "." as its decimal point; the program rounds it to 0.1 nm
    itself. A string is sent as written."""
    return value if isinstance(value, str) else str(value)

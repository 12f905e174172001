#!/usr/bin/env python3
"""A small client for the Zevurer-Oviv remote-control protocol (Python standard library only).

The program answers each request line with exactly one line, both ended by a carriage return.
Send one request and wait for its answer before sending the next. See docs/remote-protocol.md.

    from remote_client import RemoteClient, RemoteError

    with RemoteClient("lab-pc", 5050) as filt:
        print(filt.ver())
        filt.setc(550.0, 10)                      # raises RemoteError on "SETC FAIL"
        outcome = filt.run_scan(500, 520, 10, 1, 0.5)
        print(outcome.reply, outcome.text)        # "SCAN SUCCESS", "Scan successful."

Run as a script for a quick check:  python3 remote_client.py HOST [PORT] [REQUEST ...]
"""

import socket
import sys
import time
from dataclasses import dataclass

DEFAULT_PORT = 5050
TERMINATOR = b"\r"
# The program's texts are narrow strings in code page 949; the range messages carry the signs
# >= and <= as its two-byte characters.
ENCODING = "cp949"


@dataclass
class Outcome:
    """A command's reply with the error code and text read right after it."""

    reply: str
    code: str
    text: str


class RemoteError(Exception):
    """A command answered with a failure; code and text were read with ECODE and ETEXT."""

    def __init__(self, outcome):
        super().__init__(f"{outcome.reply}: {outcome.code} {outcome.text}".strip())
        self.outcome = outcome


class RemoteClient:
    def __init__(self, host="127.0.0.1", port=DEFAULT_PORT, timeout=30.0):
        self._socket = socket.create_connection((host, port), timeout=timeout)
        self._socket.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self._pending = b""

    def close(self):
        self._socket.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- the wire -------------------------------------------------------------------------

    def request_bytes(self, line):
        """Sends one request (bytes, without the carriage return) and returns the raw answer."""
        if TERMINATOR in line:
            raise ValueError("a request must not contain a carriage return")
        self._socket.sendall(line + TERMINATOR)
        while TERMINATOR not in self._pending:
            chunk = self._socket.recv(4096)
            if not chunk:
                raise ConnectionError("the program closed the connection "
                                      "(another client is connected, or it stopped)")
            self._pending += chunk
        answer, _, self._pending = self._pending.partition(TERMINATOR)
        return answer

    def request(self, line):
        """Sends one request line (text) and returns the answer as text."""
        return self.request_bytes(line.encode(ENCODING)).decode(ENCODING, errors="replace")

    # --- commands ---------------------------------------------------------------------------

    def ver(self):
        return self.request("VER")

    def state(self):
        """'IDLE' or 'SCAN'. Note: STATE, VER and ECLEAR clear the stored error code and text."""
        return self.request("STATE")

    def ecode(self):
        return self.request("ECODE")

    def etext(self):
        return self.request("ETEXT")

    def eclear(self):
        return self.request("ECLEAR")

    def pending_reply(self):
        """Sends an empty line: answers a reply stored since the last request (the end of a
        scan: 'SCAN SUCCESS', 'SCAN ABORT' or 'SCAN FAIL'), or an empty text. Clears nothing."""
        return self.request("")

    def reset(self):
        return self._checked("RESET")

    def setc(self, cwl, fwhm):
        """Sets the band by centre wavelength and FWHM in nm."""
        return self._checked(f"SETC,{_number(cwl)},{_number(fwhm)}")

    def setr(self, sw, lw):
        """Sets the band by its short and long wavelength edges in nm."""
        return self._checked(f"SETR,{_number(sw)},{_number(lw)}")

    def scan(self, start, end, fwhm, step, time_delay):
        """Starts a scan and returns at once ('SCAN OK')."""
        values = ",".join(_number(v) for v in (start, end, fwhm, step, time_delay))
        return self._checked(f"SCAN,{values}")

    def stop(self):
        """Stops the running scan; waits up to about three seconds for it to end."""
        return self._checked("STOP")

    def run_scan(self, start, end, fwhm, step, time_delay, poll_seconds=0.5, timeout=None):
        """Starts a scan and waits for its end; returns its Outcome.

        Polls with empty lines, which keep the stored error code and text, so the outcome's
        code and text can be read once the scan has ended. Raises RemoteError when the scan
        is refused or ends with 'SCAN FAIL'."""
        self.scan(start, end, fwhm, step, time_delay)
        deadline = None if timeout is None else time.monotonic() + timeout
        while True:
            reply = self.pending_reply()
            if reply:
                break
            if deadline is not None and time.monotonic() > deadline:
                raise TimeoutError("the scan did not end in time")
            time.sleep(poll_seconds)
        outcome = Outcome(reply, self.ecode(), self.etext())
        if reply == "SCAN FAIL":
            raise RemoteError(outcome)
        return outcome

    def _checked(self, line):
        """Sends a command; on a failure reply reads ECODE and ETEXT at once (before anything
        else can clear them) and raises RemoteError."""
        reply = self.request(line)
        if reply.endswith("FAIL") or reply.startswith("UNKNOWN"):
            raise RemoteError(Outcome(reply, self.ecode(), self.etext()))
        return reply


def _number(value):
    """A number goes out in Python's shortest form with a dot, which the program reads whatever
    the lab PC's regional settings are, and rounds to 0.1 nm itself. Pass a string to send a
    value exactly as written (quoted, '"500,5"', to keep a decimal comma inside its field)."""
    return value if isinstance(value, str) else str(value)


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    host = argv[1]
    port = int(argv[2]) if len(argv) > 2 else DEFAULT_PORT
    requests = argv[3:] or ["VER", "STATE"]
    with RemoteClient(host, port) as client:
        for line in requests:
            print(f"{line} -> {client.request(line)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

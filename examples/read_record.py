#!/usr/bin/env python3
"""The program's record of moves through the zevurer_oviv package: each move of a day, or of a
whole Records folder, with its time in UTC, so it can be lined up with a camera's frames.

Install the package once (see python/README.md), or the Debian package python3-zevurer-oviv.
Then:  python3 examples/read_record.py ~/.local/share/zevurer-oviv/Records[/2026-12-15.csv]
"""

import os
import sys
from datetime import timezone

from zevurer_oviv import read_record, read_records


def main(argv: list) -> int:
    if len(argv) != 2:
        print(__doc__)
        return 2
    path = argv[1]
    moves = read_records(path) if os.path.isdir(path) else read_record(path)
    for move in moves:
        utc = move.time.astimezone(timezone.utc).strftime("%Y-%m-%d %H:%M:%S.%f")[:-3]
        band = f"{move.cwl:.1f} nm / {move.fwhm:.1f} nm" if move.cwl is not None else "-"
        print(f"{utc} UTC  {move.source:8} {move.action:10} {band:22} {move.outcome:8} {move.message}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

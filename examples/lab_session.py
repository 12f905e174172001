#!/usr/bin/env python3
"""A lab session through the zevurer_oviv package: identify the instrument, learn the grid its
calibration table allows, set a band and read it back, then scan with a progress line.

Install the package once (no network needed):  pip install --no-build-isolation ./python
Then:  python3 examples/lab_session.py HOST [PORT]
"""

import sys

from zevurer_oviv import DEFAULT_PORT, Filter, Progress, Refused


def show_progress(progress: Progress) -> None:
    print(f"  step {progress.step} of {progress.steps}: {progress.cwl:.1f} nm, "
          f"{progress.seconds_left:.1f} s left")


def main(argv: list) -> int:
    if len(argv) < 2:
        print(__doc__)
        return 2
    host = argv[1]
    port = int(argv[2]) if len(argv) > 2 else DEFAULT_PORT
    with Filter(host, port) as filt:
        identity = filt.identify()
        print(f"{identity.maker} {identity.model} {identity.serial}, program {identity.version}")

        grid = filt.grid()
        print(f"CWL step {grid.cwl_step} nm")
        for column in grid.columns:
            print(f"  FWHM {column.fwhm:4.1f} nm: CWL {column.lowest_cwl:.1f} to {column.highest_cwl:.1f} nm")

        column = grid.columns[0]
        cwl = column.lowest_cwl + grid.cwl_step * 10
        try:
            filt.set_band(cwl, column.fwhm)
        except Refused as refusal:
            print(f"refused: {refusal.code} {refusal.text}")
            return 1
        band = filt.read_band()
        print(f"at {band.cwl} nm / {band.fwhm} nm (edges {band.sw} to {band.lw} nm), motors {band.positions}")

        outcome = filt.scan(cwl, cwl + grid.cwl_step * 3, column.fwhm, grid.cwl_step, 0.5, progress=show_progress)
        print(f"scan: {outcome.result} ({outcome.text})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

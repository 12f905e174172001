"""Remote control of the Zevurer-Oviv tunable band-pass filter from lab scripts.

    from zevurer_oviv import Filter

    with Filter("lab-pc", 5050) as filt:
        filt.set_band(550.0, 10)
        print(filt.read_band())
"""

from .client import DEFAULT_PORT, Filter, Refused, RunFailed, ScanFailed
from .record import Move, read_record, read_records
from .run_record import (NotARunRecord, PairedBand, RunFrames, RunRecord, RunRow, UnpairedFrame, frames_for_run,
                         read_run_record)
from .replies import (Band, Grid, GridColumn, Identity, ListEntry, Progress, ProtocolError, RunProgress,
                      ScanOutcome, StepResult)
from .cubes import Provenance, write_envi_cube, write_hdf5_cube

__all__ = ["DEFAULT_PORT", "Band", "Filter", "Grid", "GridColumn", "Identity", "ListEntry", "Move", "NotARunRecord",
           "PairedBand", "Progress", "ProtocolError", "Provenance", "Refused", "RunFailed", "RunFrames", "RunProgress", "RunRecord",
           "RunRow", "ScanFailed", "ScanOutcome", "StepResult", "UnpairedFrame", "frames_for_run", "read_record",
           "read_records", "read_run_record", "write_envi_cube", "write_hdf5_cube"]
__version__ = "1.0"

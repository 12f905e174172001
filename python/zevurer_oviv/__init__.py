"""Remote control of the Zevurer-Oviv tunable band-pass filter from lab scripts.

    from zevurer_oviv import Filter

    with Filter("lab-pc", 5050) as filt:
        filt.set_band(550.0, 10)
        print(filt.read_band())
"""

from .client import DEFAULT_PORT, Filter, Refused, ScanFailed
from .record import Move, read_record, read_records
from .replies import Band, Grid, GridColumn, Identity, Progress, ProtocolError, ScanOutcome

__all__ = ["DEFAULT_PORT", "Band", "Filter", "Grid", "GridColumn", "Identity", "Move", "Progress", "ProtocolError",
           "Refused", "ScanFailed", "ScanOutcome", "read_record", "read_records"]
__version__ = "1.0"

"""Camera frames paired with the bands they were taken at, written as an image cube: ENVI (with
the 'spectral' package) or HDF5 (with 'h5py'). Both need NumPy. They are optional: the rest of
the package works without them, and a writer says which package it lacks, or that the system has
it but the virtual environment does not see it.

The bands come from a run's record (read_run_record(); its confirmed bands, in order), from the
steps of a camera loop (the StepResult items of Filter.steps()) or from the bands of a pairing
(RunFrames.pick()); there must be one frame per band. A frame is a 2-D array (rows, columns); all
frames have the same shape.

Each cube also carries where it came from: the instrument's model and serial number, the
calibration file, the run's start time, its settle time and the run record. A run's record
tells them all; for other bands give a Provenance."""

from dataclasses import dataclass
from typing import Any, Dict, List, Optional, Sequence, Union

from .optional import require
from .run_record import RunRecord

Bands = Union[RunRecord, Sequence[Any]]


@dataclass(frozen=True)
class Provenance:
    """Where a cube's frames came from. Empty texts and None are unknown and left out."""

    model: str = ""
    serial: str = ""
    calibration_file: str = ""
    start_time: str = ""
    settle_ms: Optional[int] = None
    run_record: str = ""

    @classmethod
    def of_run(cls, record: RunRecord) -> "Provenance":
        return cls(record.model, record.serial, record.calibration_file, record.start_time, record.settle_ms,
                   record.path)


def _provenance(bands: Bands, given: Optional[Provenance]) -> Provenance:
    if given is not None:
        return given
    return Provenance.of_run(bands) if isinstance(bands, RunRecord) else Provenance()


def _bands(bands: Bands) -> List[Any]:
    return list(bands.bands) if isinstance(bands, RunRecord) else list(bands)


def _stacked(frames: Any, bands: List[Any], purpose: str) -> Any:
    numpy = require("numpy", purpose)
    cube = numpy.asarray(frames) if not isinstance(frames, (list, tuple)) else numpy.stack(
        [numpy.asarray(frame) for frame in frames])
    if cube.ndim != 3:
        raise ValueError(f"expected one 2-D frame per band, got an array of shape {cube.shape}")
    if cube.shape[0] != len(bands):
        raise ValueError(f"{cube.shape[0]} frames for {len(bands)} bands")
    return cube


def _times(bands: List[Any], name: str) -> List[int]:
    """A time of each band in ms, -1 where it is not known."""
    values = []
    for band in bands:
        value = getattr(band, name, None)
        values.append(-1 if value is None else int(value))
    return values


# The ENVI header's own keys for what it has them for; the rest under names of their own, which
# ENVI readers keep as they are.
_ENVI_KEYS = {
    "model": "filter model",
    "serial": "filter serial",
    "calibration_file": "calibration file",
    "start_time": "acquisition time",
    "settle_ms": "settle ms",
    "run_record": "run record",
}


def _envi_provenance(provenance: Provenance) -> Dict[str, str]:
    values = {}
    for field, key in _ENVI_KEYS.items():
        value = getattr(provenance, field)
        if value not in ("", None):
            values[key] = str(value)
    return values


def write_envi_cube(path: str, frames: Any, bands: Bands, description: Optional[str] = None,
                    provenance: Optional[Provenance] = None) -> str:
    """Writes the frames as an ENVI cube: the header `path` (ending in .hdr) and the data file
    beside it (.img), band-sequential, with the bands' CWLs as `wavelength`, their FWHMs as
    `fwhm`, `wavelength units = nm`, the instrument's confirmation of each band as `confirmed ms`,
    and the provenance as `filter model`, `filter serial`, `calibration file`, `acquisition time`
    (the run's start), `settle ms` and `run record`, each where known. Returns the header's path."""
    purpose = "writing an ENVI cube"
    listed = _bands(bands)
    cube = _stacked(frames, listed, purpose)
    require("spectral", purpose)
    from spectral.io import envi

    numpy = require("numpy", purpose)
    metadata = {
        "wavelength units": "nm",
        "wavelength": [f"{band.cwl:.1f}" for band in listed],
        "fwhm": [f"{band.fwhm:.1f}" for band in listed],
        "band names": [f"{band.cwl:.1f} nm / {band.fwhm:.1f} nm" for band in listed],
        "confirmed ms": [str(value) for value in _times(listed, "confirmed_ms")],
        "description": description or "Zevurer-Oviv bands",
    }
    metadata.update(_envi_provenance(_provenance(bands, provenance)))
    header = path if path.endswith(".hdr") else path + ".hdr"
    # spectral takes (rows, columns, bands); the frames come band first.
    envi.save_image(header, numpy.moveaxis(cube, 0, -1), interleave="bsq", metadata=metadata, force=True)
    return header


def write_hdf5_cube(path: str, frames: Any, bands: Bands, provenance: Optional[Provenance] = None) -> str:
    """Writes the frames to an HDF5 file: the dataset `cube` (bands, rows, columns) and, one value
    per band, `cwl_nm`, `fwhm_nm`, `index`, and the times `sent_ms`, `confirmed_ms` and `left_ms`
    (milliseconds since 1970 UTC, -1 where not known). The file's attributes carry
    `wavelength_units` and the provenance: `model`, `serial`, `calibration_file`, `start_time`,
    `run_record` (empty where not known) and `settle_ms` (-1 where not known). Returns the path."""
    purpose = "writing an HDF5 cube"
    listed = _bands(bands)
    cube = _stacked(frames, listed, purpose)
    h5py = require("h5py", purpose)
    numpy = require("numpy", purpose)
    known = _provenance(bands, provenance)
    with h5py.File(path, "w") as file:
        file.create_dataset("cube", data=cube)
        file.create_dataset("cwl_nm", data=numpy.array([band.cwl for band in listed], dtype="f8"))
        file.create_dataset("fwhm_nm", data=numpy.array([band.fwhm for band in listed], dtype="f8"))
        file.create_dataset("index", data=numpy.array([int(band.index) for band in listed], dtype="i4"))
        for name in ("sent_ms", "confirmed_ms", "left_ms"):
            file.create_dataset(name, data=numpy.array(_times(listed, name), dtype="i8"))
        file.attrs["wavelength_units"] = "nm"
        for name in ("model", "serial", "calibration_file", "start_time", "run_record"):
            file.attrs[name] = getattr(known, name)
        file.attrs["settle_ms"] = -1 if known.settle_ms is None else int(known.settle_ms)
    return path

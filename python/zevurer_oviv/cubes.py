"""Camera frames paired with the bands they were taken at, written as an image cube: ENVI (with
the 'spectral' package) or HDF5 (with 'h5py'). Both need NumPy. They are optional: the rest of
the package works without them, and a writer says which package it lacks.

The bands come from a run's record (read_run_record(); its confirmed bands, in order) or from the
steps of a camera loop (the StepResult items of Filter.steps()); there must be one frame per band.
A frame is a 2-D array (rows, columns); all frames have the same shape."""

from typing import Any, List, Optional, Sequence, Union

from .run_record import RunRecord

_HINTS = {
    "numpy": "NumPy (Debian: python3-numpy)",
    "spectral": "the 'spectral' package (Debian: python3-spectral)",
    "h5py": "the 'h5py' package (Debian: python3-h5py)",
}


def _require(name: str, purpose: str) -> Any:
    try:
        return __import__(name)
    except ImportError as missing:
        raise ImportError(f"{purpose} needs {_HINTS[name]}, which is not installed") from missing


def _bands(bands: Union[RunRecord, Sequence[Any]]) -> List[Any]:
    return list(bands.bands) if isinstance(bands, RunRecord) else list(bands)


def _stacked(frames: Any, bands: List[Any], purpose: str) -> Any:
    numpy = _require("numpy", purpose)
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


def write_envi_cube(path: str, frames: Any, bands: Union[RunRecord, Sequence[Any]],
                    description: Optional[str] = None) -> str:
    """Writes the frames as an ENVI cube: the header `path` (ending in .hdr) and the data file
    beside it (.img), band-sequential, with the bands' CWLs as `wavelength`, their FWHMs as
    `fwhm` and `wavelength units = nm`. Returns the header's path."""
    purpose = "writing an ENVI cube"
    listed = _bands(bands)
    cube = _stacked(frames, listed, purpose)
    _require("spectral", purpose)
    from spectral.io import envi

    numpy = _require("numpy", purpose)
    metadata = {
        "wavelength units": "nm",
        "wavelength": [f"{band.cwl:.1f}" for band in listed],
        "fwhm": [f"{band.fwhm:.1f}" for band in listed],
        "band names": [f"{band.cwl:.1f} nm / {band.fwhm:.1f} nm" for band in listed],
        "description": description or "Zevurer-Oviv bands",
    }
    header = path if path.endswith(".hdr") else path + ".hdr"
    # spectral takes (rows, columns, bands); the frames come band first.
    envi.save_image(header, numpy.moveaxis(cube, 0, -1), interleave="bsq", metadata=metadata, force=True)
    return header


def write_hdf5_cube(path: str, frames: Any, bands: Union[RunRecord, Sequence[Any]]) -> str:
    """Writes the frames to an HDF5 file: the dataset `cube` (bands, rows, columns) and, one value
    per band, `cwl_nm`, `fwhm_nm`, `index`, and the times `sent_ms`, `confirmed_ms` and `left_ms`
    (milliseconds since 1970 UTC, -1 where not known). Returns the path."""
    purpose = "writing an HDF5 cube"
    listed = _bands(bands)
    cube = _stacked(frames, listed, purpose)
    h5py = _require("h5py", purpose)
    numpy = _require("numpy", purpose)
    with h5py.File(path, "w") as file:
        file.create_dataset("cube", data=cube)
        file.create_dataset("cwl_nm", data=numpy.array([band.cwl for band in listed], dtype="f8"))
        file.create_dataset("fwhm_nm", data=numpy.array([band.fwhm for band in listed], dtype="f8"))
        file.create_dataset("index", data=numpy.array([int(band.index) for band in listed], dtype="i4"))
        for name in ("sent_ms", "confirmed_ms", "left_ms"):
            file.create_dataset(name, data=numpy.array(_times(listed, name), dtype="i8"))
        file.attrs["wavelength_units"] = "nm"
        if isinstance(bands, RunRecord):
            file.attrs["model"] = bands.model
            file.attrs["serial"] = bands.serial
            file.attrs["run_record"] = bands.path
    return path

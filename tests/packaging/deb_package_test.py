"""Checks the Debian packages that scripts/package built: lintian, their contents, the menu entry
and metainfo as Debian's validators read them, the manual pages against the programs' --help, and
the programs run from the package unpacked into a temporary root."""

import argparse
import gzip
import os
import re
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

ICON_SIDES = (16, 22, 24, 32, 48, 64, 128, 256)
PROGRAMS = ("zevurer-oviv", "zevurer-oviv-sim")
PYTHON_PACKAGE = "python3-zevurer-oviv"
PYTHON_PATH = "usr/lib/python3/dist-packages"
TANGO_SERVER = "ZevurerOvivFilter"

options = None


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=300, **kwargs)


def package_path(name):
    found = sorted(Path(options.packages).glob(f"{name}_*.deb"))
    return found


def control_fields(deb):
    fields = {}
    key = None
    for line in run(["dpkg-deb", "--field", str(deb)]).stdout.splitlines():
        if line.startswith(" ") and key:
            fields[key] += "\n" + line
        elif ":" in line:
            key, value = line.split(":", 1)
            fields[key] = value.strip()
    return fields


def unpack(deb, folder):
    root = Path(folder) / "root"
    control = Path(folder) / "control"
    subprocess.run(["dpkg-deb", "-x", str(deb), str(root)], check=True)
    subprocess.run(["dpkg-deb", "-e", str(deb), str(control)], check=True)
    return root, control


def listing(deb):
    return {line.split()[-1].lstrip(".") for line in run(["dpkg-deb", "--contents", str(deb)]).stdout.splitlines()}


def render_manual(page):
    """The manual page as man shows it, in plain text; fails the test on any warning."""
    result = run(["man", "--warnings", "-l", "-Tutf8", str(page)], env={**os.environ, "MANWIDTH": "100"})
    if result.returncode != 0 or result.stderr:
        raise AssertionError(f"man on {page}: {result.returncode} {result.stderr}")
    # Plain text: drop the terminal's overstrike bold and underline.
    return re.sub(r".\x08", "", result.stdout)


def png_size(path):
    header = Path(path).read_bytes()[:24]
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", header[16:24])


class PackageFixture(unittest.TestCase):
    """The application package, unpacked once for all checks."""

    @classmethod
    def setUpClass(cls):
        debs = package_path("zevurer-oviv")
        if len(debs) != 1:
            raise AssertionError(f"expected one zevurer-oviv package in {options.packages}, found {debs}")
        cls.deb = debs[0]
        cls.temporary = tempfile.TemporaryDirectory()
        cls.root, cls.control = unpack(cls.deb, cls.temporary.name)
        cls.fields = control_fields(cls.deb)

    @classmethod
    def tearDownClass(cls):
        cls.temporary.cleanup()


class NameAndLintian(PackageFixture):
    def test_file_name_carries_the_version_and_architecture(self):
        self.assertEqual(self.deb.name, f"zevurer-oviv_{options.version}_amd64.deb")
        self.assertEqual(self.fields["Version"], options.version)
        self.assertEqual(self.fields["Architecture"], "amd64")

    def test_lintian_finds_neither_error_nor_warning_in_any_package(self):
        debs = [str(d) for d in sorted(Path(options.packages).glob("*.deb"))]
        expected = 3 if options.tango_programs else 2
        self.assertEqual(len(debs), expected, debs)
        result = run(["lintian", "--fail-on", "error,warning", "--display-info", "--tag-display-limit", "0"] + debs)
        print(f"\nlintian on {' '.join(Path(d).name for d in debs)}:\n{result.stdout or '(nothing)'}")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotRegex(result.stdout, r"(?m)^[EW]: ")


class Contents(PackageFixture):
    def test_holds_programs_menu_entry_icons_metainfo_manuals_and_documents(self):
        files = listing(self.deb)
        expected = {
            "/usr/bin/zevurer-oviv",
            "/usr/bin/zevurer-oviv-sim",
            f"/usr/share/applications/{options.app_id}.desktop",
            f"/usr/share/metainfo/{options.app_id}.metainfo.xml",
            f"/usr/share/icons/hicolor/scalable/apps/{options.app_id}.svg",
            "/usr/share/man/man1/zevurer-oviv.1.gz",
            "/usr/share/man/man1/zevurer-oviv-sim.1.gz",
            "/usr/share/doc/zevurer-oviv/README.md",
            "/usr/share/doc/zevurer-oviv/remote-protocol.md",
            "/usr/share/doc/zevurer-oviv/copyright",
            "/usr/share/doc/zevurer-oviv/changelog.gz",
        }
        expected |= {f"/usr/share/icons/hicolor/{s}x{s}/apps/{options.app_id}.png" for s in ICON_SIDES}
        self.assertEqual(expected - files, set())

    def test_depends_on_the_libraries_found_in_the_programs_and_on_the_font(self):
        depends = self.fields["Depends"]
        for package in ("libc6", "libqt6widgets6", "libqt6serialport6", "libqt6network6", "fonts-open-sans"):
            self.assertRegex(depends, rf"(^|, ){re.escape(package)}\b", depends)

    def test_icons_are_drawn_at_their_sides(self):
        theme = self.root / "usr/share/icons/hicolor"
        for side in ICON_SIDES:
            with self.subTest(side=side):
                self.assertEqual(png_size(theme / f"{side}x{side}/apps/{options.app_id}.png"), (side, side))
        svg = ElementTree.parse(theme / f"scalable/apps/{options.app_id}.svg").getroot()
        self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")
        self.assertTrue(any(e.tag.endswith("path") for e in svg.iter()), "the scalable icon draws nothing")

    def test_release_is_the_same_in_package_metainfo_and_changelog(self):
        metainfo = ElementTree.parse(self.root / f"usr/share/metainfo/{options.app_id}.metainfo.xml").getroot()
        self.assertEqual(metainfo.find("releases/release").get("version"), options.version)
        with gzip.open(self.root / "usr/share/doc/zevurer-oviv/changelog.gz", "rt") as changelog:
            self.assertTrue(changelog.readline().startswith(f"zevurer-oviv ({options.version}) "))

    def test_first_installation_tells_once_how_to_reach_the_serial_adapters(self):
        postinst = str(self.control / "postinst")
        first = run([postinst, "configure", ""])
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertIn("group dialout", first.stdout)
        self.assertIn("sudo usermod -aG dialout USERNAME", first.stdout)
        upgrade = run([postinst, "configure", "0.9"])
        self.assertEqual((upgrade.returncode, upgrade.stdout), (0, ""))


class DesktopFiles(PackageFixture):
    def test_menu_entry_passes_desktop_file_validate(self):
        entry = self.root / f"usr/share/applications/{options.app_id}.desktop"
        result = run(["desktop-file-validate", str(entry)])
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        text = entry.read_text()
        self.assertIn("\nExec=zevurer-oviv\n", text)
        self.assertIn(f"\nIcon={options.app_id}\n", text)

    def test_metainfo_passes_appstreamcli_validate(self):
        metainfo = self.root / f"usr/share/metainfo/{options.app_id}.metainfo.xml"
        result = run(["appstreamcli", "validate", "--no-net", "--explain", str(metainfo)])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        root = ElementTree.parse(metainfo).getroot()
        self.assertEqual(root.find("launchable").text, f"{options.app_id}.desktop")
        self.assertRegex(root.find("screenshots/screenshot/image").text, r"^https://")


class ManualPages(PackageFixture):
    def render(self, program):
        return render_manual(self.root / f"usr/share/man/man1/{program}.1.gz")

    def test_every_option_of_the_help_is_in_the_manual(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                help_text = run([str(self.root / "usr/bin" / program), "--help"]).stdout
                help_options = set(re.findall(r"(?<![\w-])--[a-z][a-z0-9-]*", help_text))
                self.assertIn("--help", help_options)
                manual = self.render(program)
                self.assertEqual({o for o in help_options if o not in manual}, set())

    def test_manual_names_the_user_data_folder_and_the_serial_group(self):
        manual = self.render("zevurer-oviv")
        self.assertIn("~/.local/share/zevurer-oviv/VudaDoruzada.ini", manual)
        self.assertIn("sudo usermod -aG dialout", manual)

    def test_manual_describes_the_settings_file_and_every_data_folder(self):
        files = self.render("zevurer-oviv").split("\nFILES\n", 1)[1]
        for word in ("Type=Zevurer-Oviv v1", "PortName", "PortNum", "DebugMode", "standard error",
                     "~/.local/share/zevurer-oviv/Cal/", "~/.local/share/zevurer-oviv/Log/",
                     "~/.local/share/zevurer-oviv/Records/"):
            self.assertIn(word, " ".join(files.split()), word)


class UnpackedPrograms(PackageFixture):
    def test_program_and_simulated_instrument_run_from_the_package(self):
        version = run([str(self.root / "usr/bin/zevurer-oviv"), "--version"])
        self.assertEqual((version.returncode, version.stdout), (0, f"Zevurer-Oviv v{options.version}\n"))
        sim_help = run([str(self.root / "usr/bin/zevurer-oviv-sim"), "--help"])
        self.assertEqual(sim_help.returncode, 0, sim_help.stderr)
        self.assertTrue(sim_help.stdout.startswith("Usage: zevurer-oviv-sim"), sim_help.stdout)

    def test_installed_program_keeps_its_settings_in_the_users_data_folder(self):
        with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as ports:
            environment = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
            environment.update(HOME=home, QT_QPA_PLATFORM="offscreen")
            program = subprocess.Popen(
                [str(self.root / "usr/bin/zevurer-oviv"), "--serial-dir", ports],
                env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            data = Path(home) / ".local/share/zevurer-oviv"
            deadline = time.monotonic() + 60
            while not data.is_dir() and program.poll() is None and time.monotonic() < deadline:
                time.sleep(0.1)
            program.send_signal(signal.SIGTERM)
            _, errors = program.communicate(timeout=60)
            self.assertEqual(program.returncode, 0, errors)
            self.assertTrue((data / "VudaDoruzada.ini").is_file(), f"no settings in {data}")
        self.assertEqual(sorted(p.name for p in (self.root / "usr/bin").iterdir()), sorted(PROGRAMS))


class TangoPackage(unittest.TestCase):
    def test_holds_the_device_server_its_manual_page_and_guide_exactly_when_it_is_built(self):
        debs = package_path("zevurer-oviv-tango")
        if not options.tango_programs:
            self.assertEqual(debs, [])
            return
        self.assertEqual([d.name for d in debs], [f"zevurer-oviv-tango_{options.version}_amd64.deb"])
        files = listing(debs[0])
        for program in options.tango_programs:
            self.assertIn(f"/usr/bin/{program}", files)
            self.assertIn(f"/usr/share/man/man1/{program}.1.gz", files)
        for document in ("copyright", "changelog.gz", "tango.md"):
            self.assertIn(f"/usr/share/doc/zevurer-oviv-tango/{document}", files)
        self.assertEqual(control_fields(debs[0]).get("Recommends"), "zevurer-oviv")

    def test_manual_page_gives_the_command_lines_with_and_without_a_database(self):
        if not options.tango_programs:
            self.skipTest("no Tango device server built")
        with tempfile.TemporaryDirectory() as folder:
            root, _ = unpack(package_path("zevurer-oviv-tango")[0], folder)
            manual = render_manual(root / f"usr/share/man/man1/{TANGO_SERVER}.1.gz")
            guide = (root / "usr/share/doc/zevurer-oviv-tango/tango.md").read_text(encoding="utf-8")
        for words in ("-nodb", "-dlist", "-file=", "-ORBendPoint", "TANGO_HOST", "API_CommandNotAllowed", "NoBand",
                      "/usr/share/doc/zevurer-oviv-tango/tango.md"):
            self.assertIn(words, manual, words)
        self.assertIn("libtango-tools", guide)
        self.assertNotIn("/opt/", guide)


class PythonPackage(unittest.TestCase):
    """The Python package for lab scripts, unpacked once and used with Debian's own Python."""

    @classmethod
    def setUpClass(cls):
        debs = package_path(PYTHON_PACKAGE)
        if len(debs) != 1:
            raise AssertionError(f"expected one {PYTHON_PACKAGE} package in {options.packages}, found {debs}")
        cls.deb = debs[0]
        cls.temporary = tempfile.TemporaryDirectory()
        cls.root, cls.control = unpack(cls.deb, cls.temporary.name)
        cls.fields = control_fields(cls.deb)

    @classmethod
    def tearDownClass(cls):
        cls.temporary.cleanup()

    def python(self, *arguments):
        environment = {**os.environ, "PYTHONPATH": str(self.root / PYTHON_PATH), "PYTHONDONTWRITEBYTECODE": "1"}
        return run(["/usr/bin/python3", *arguments], env=environment)

    def test_is_one_for_every_architecture_depending_on_python3(self):
        self.assertEqual(self.deb.name, f"{PYTHON_PACKAGE}_{options.version}_all.deb")
        self.assertEqual(self.fields["Architecture"], "all")
        self.assertEqual(self.fields["Section"], "python")
        self.assertRegex(self.fields["Depends"], r"(^|, )python3 \(>= 3\.9\)")

    def test_suggests_what_its_optional_parts_need(self):
        suggested = set(self.fields["Suggests"].split(", "))
        self.assertLessEqual({"python3-numpy", "python3-h5py", "python3-spectral", "python3-pymeasure"}, suggested)

    def test_holds_the_package_in_debians_python_path_with_its_metadata_and_examples(self):
        files = listing(self.deb)
        package = f"/{PYTHON_PATH}/zevurer_oviv"
        expected = {f"{package}/{name}" for name in ("__init__.py", "client.py", "record.py", "replies.py", "py.typed",
                                                     "run_record.py", "cubes.py", "optional.py", "pymeasure.py")}
        expected |= {f"/{PYTHON_PATH}/zevurer_oviv-{options.version}.dist-info/METADATA"}
        expected |= {f"/usr/share/doc/{PYTHON_PACKAGE}/{name}"
                     for name in ("README.md", "copyright", "changelog.gz", "examples/lab_session.py",
                                  "examples/read_record.py", "examples/image_cube.py")}
        self.assertEqual(expected - files, set())
        self.assertEqual({f for f in files if "__pycache__" in f or f.endswith(".pyc")}, set())

    def test_debians_python_imports_it_and_knows_its_version(self):
        result = self.python("-c", "import importlib.metadata, zevurer_oviv; "
                                   "print(zevurer_oviv.__file__); print(importlib.metadata.version('zevurer-oviv')); "
                                   "print(zevurer_oviv.read_records.__name__, zevurer_oviv.Filter.__name__)")
        self.assertEqual(result.returncode, 0, result.stderr)
        location, version, names = result.stdout.splitlines()
        self.assertTrue(location.startswith(str(self.root / PYTHON_PATH)), location)
        self.assertEqual((version, names), (options.version, "read_records Filter"))

    def test_the_examples_run_from_the_documents(self):
        examples = self.root / f"usr/share/doc/{PYTHON_PACKAGE}/examples"
        usage = self.python(str(examples / "lab_session.py"))
        self.assertEqual(usage.returncode, 2, usage.stderr)
        self.assertIn("lab_session.py HOST", usage.stdout)
        with tempfile.TemporaryDirectory() as records:
            day = Path(records) / "2026-12-15.csv"
            day.write_bytes(b"\xef\xbb\xbftime,source,action,cwl_nm,fwhm_nm,sw_nm,lw_nm,position1,position2,"
                            b"position3,model,serial,calibration_file,outcome,message,utc_offset\r\n"
                            b"2026-12-15 16:25:37.815,remote,set,550.0,10.0,545.00,555.00,1,2,3,F410,VD2401150007,"
                            b"F410_VD2401150007.csv,OK,Successfully changed wavelength and FWHM.,+01:00\r\n")
            printed = self.python(str(examples / "read_record.py"), records)
        self.assertEqual(printed.returncode, 0, printed.stderr)
        self.assertTrue(printed.stdout.startswith("2026-12-15 15:25:37.815 UTC  remote"), printed.stdout)

    def test_installation_compiles_and_removal_cleans_by_the_package_name(self):
        self.assertIn(f"py3compile -p {PYTHON_PACKAGE}", (self.control / "postinst").read_text())
        self.assertIn(f"py3clean -p {PYTHON_PACKAGE}", (self.control / "prerm").read_text())


def main():
    global options
    parser = argparse.ArgumentParser()
    parser.add_argument("--packages", required=True, help="folder holding the built .deb files")
    parser.add_argument("--version", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--tango-programs", default="", help="the device server programs, ;-separated")
    options, rest = parser.parse_known_args()
    options.tango_programs = [p for p in options.tango_programs.split(";") if p]
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()

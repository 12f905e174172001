"""The filter's Tango device server against the real program and the simulated instrument: a
Tango client (PyTango, Debian's /usr/bin/python3) sets bands, meets each kind of refusal, runs,
follows and stops scans, reads from two clients at once, and finds State, Status and the
attributes true at every moment: after a home slower than the device's wait, while the program
is stopped, while idle (no word to the instrument); readers are answered at once and told MOVING
while a command waits for a long home or for a stopped program; an idle check finds an
instrument that fell silent; then the device lives through a client that holds the program's
port, the program killed in the middle of a scan and started again, and the instrument unplugged
and plugged in again, and a band set at the first ON after each moves the filter.

The device server runs without a database server: its device and properties (the program's
port) come from a Tango file database, and clients reach it by its endpoint with #dbase=no.

Environment: ZO_TANGO_SERVER names the device server; the rest as for tests/app/program_session.py."""

import os
import re
import signal
import socket
import subprocess
import sys
import threading
import time
import unittest

import tango

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app"))

from program_session import (READY_SECONDS, ProgramSession, calibration_positions, free_port,  # noqa: E402
                             move_command)

DEVICE = "test/zevurer-oviv/filter"
INSTANCE = "test"
# Tango's own client time-out is 3 s; a sanitizer build on a busy machine needs more.
CLIENT_TIMEOUT_MS = 30000
CHANGE_SECONDS = 120
# Three times the pause between the band read-backs the device used to send while idle.
IDLE_SECONDS = 6
ATTRIBUTES = ("cwl", "fwhm", "sw", "lw", "positions", "scanProgress", "cwlStep", "grid", "identity")
# The device polls State this often; a read from the polling buffer may be one period old.
POLLING_PERIOD_S = 0.2
# What a reader may wait for an answer while a command runs, at the 99th percentile.
READ_P99_S = 0.050
# A polling thread on a busy machine is late by some tens of milliseconds now and then.
POLLING_SLACK_S = 0.3
# How long the device waits for the program's answer to a command (its default commandWaitMs);
# no read may wait for that.
COMMAND_WAIT_S = 2.5


def wait_for(condition, what, seconds=CHANGE_SECONDS):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


class DeviceServer:
    """The device server on a free port of its own, talking to the program at program_port."""

    def __init__(self, folder, program_port, properties=()):
        self.port = free_port()
        database = os.path.join(folder, "filter.res")
        with open(database, "w") as file:
            file.write(f'ZevurerOvivFilter/{INSTANCE}/DEVICE/ZevurerOvivFilter: "{DEVICE}"\n')
            for name, value in (("host", "127.0.0.1"), ("port", program_port), *properties):
                file.write(f"{DEVICE}->{name}: {value}\n")
        self.log_path = os.path.join(folder, "device-server.log")
        self._output = open(self.log_path, "w")
        self.process = subprocess.Popen(
            [os.environ["ZO_TANGO_SERVER"], INSTANCE, f"-file={database}",
             "-ORBendPoint", f"giop:tcp:127.0.0.1:{self.port}"],
            stdout=self._output, stderr=subprocess.STDOUT)
        wait_for(self._ready, "the device server to accept requests", READY_SECONDS)

    def output(self):
        self._output.flush()
        with open(self.log_path) as log:
            return log.read()

    def _ready(self):
        if self.process.poll() is not None:
            raise RuntimeError("the device server ended:\n" + self.output())
        return "Ready to accept request" in self.output()

    def proxy(self, source=tango.DevSource.CACHE_DEV):
        """A client. Tango serves reads of polled attributes from the polling buffer unless the
        client asks for the device itself, as one that reads back right after a command does."""
        proxy = tango.DeviceProxy(f"tango://127.0.0.1:{self.port}/{DEVICE}#dbase=no")
        proxy.set_timeout_millis(CLIENT_TIMEOUT_MS)
        proxy.set_source(source)
        return proxy

    def end(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            code = self.process.wait(60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = self.process.wait()
        self._output.close()
        return code


def unicode_text(text):
    """The device's texts are UTF-8; PyTango 9.3 hands a DevFailed's description over as Latin-1."""
    return text.encode("latin-1").decode("utf-8")


def refusal(call):
    """The reason and description of the DevFailed a call raises."""
    try:
        call()
    except tango.DevFailed as failed:
        return failed.args[0].reason, unicode_text(failed.args[0].desc)
    raise AssertionError("no DevFailed")


def states_until(filt, state, seconds=CHANGE_SECONDS):
    """The states read, each change once, until the given one comes."""
    seen = []
    deadline = time.monotonic() + seconds
    while True:
        current = filt.state()
        if not seen or seen[-1] != current:
            seen.append(current)
        if current == state:
            return seen
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for State {state}; saw {seen}: {filt.status()}")
        time.sleep(0.02)


def set_a_band_at_the_first_on(filt, programs, cwl, fwhm=10):
    """Sets a band the moment State turns ON and checks that the instrument was sent there; the
    states seen before."""
    seen = states_until(filt, tango.DevState.ON, READY_SECONDS)
    sent_before = len(programs.instrument.commands)
    filt.SetBand([cwl, fwhm])
    wait_for(lambda: move_command(cwl, fwhm) in programs.instrument.commands[sent_before:],
             f"the move to {cwl} nm, {fwhm} nm")
    return seen


def qualities(filt):
    return {name: filt.read_attribute(name).quality for name in ATTRIBUTES}


def ended_after_moving(states):
    """ON after MOVING; the events may arrive well after the reads that saw the same states."""
    return tango.DevState.MOVING in states and tango.DevState.ON in states[states.index(tango.DevState.MOVING):]


class Events:
    """Change events of one attribute, collected as they arrive."""

    def __init__(self, proxy, attribute):
        self.values = []
        self._lock = threading.Lock()
        self._proxy = proxy
        self._id = proxy.subscribe_event(attribute, tango.EventType.CHANGE_EVENT, self._arrived)

    def _arrived(self, event):
        if not event.err and event.attr_value is not None:
            with self._lock:
                self.values.append(event.attr_value.value)

    def seen(self):
        with self._lock:
            return list(self.values)

    def close(self):
        self._proxy.unsubscribe_event(self._id)


class Readers:
    """Clients that read the device over and over while a test runs, each read timed on the
    system clock (the simulated instrument's trace uses it too): State by command from the
    device, State from the polling buffer, and State, Status and the band in one request, from
    the device and from the polling buffer."""

    TOGETHER = ("State", "Status", "cwl", "fwhm", "positions")

    def __init__(self, server):
        self.reads = []
        self._lock = threading.Lock()
        self._stopping = threading.Event()
        self._failures = []
        kinds = ("direct", "polled", "together", "together polled")
        self._threads = [threading.Thread(target=self._read, args=(server, kind)) for kind in kinds]
        for thread in self._threads:
            thread.start()
        wait_for(lambda: {read[0] for read in self.taken()} == set(kinds), "a read of each kind", READY_SECONDS)

    def _read(self, server, kind):
        try:
            proxy = server.proxy(tango.DevSource.CACHE_DEV if kind.endswith("polled") else tango.DevSource.DEV)
            while not self._stopping.is_set():
                started = time.time()
                if kind == "direct":
                    value = proxy.state()
                elif kind == "polled":
                    value = proxy.read_attribute("State").value
                else:
                    value = proxy.read_attributes(self.TOGETHER)
                ended = time.time()
                with self._lock:
                    self.reads.append((kind, started, ended, value))
                time.sleep(0.005)
        except Exception as failure:  # told by stop(), in the test's own thread
            self._failures.append(failure)

    def taken(self, kind=None, since=0.0, until=float("inf")):
        """The reads of a kind that started at or after since and ended by until."""
        with self._lock:
            return [read for read in self.reads
                    if (kind is None or read[0] == kind) and read[1] >= since and read[2] <= until]

    def stop(self):
        self._stopping.set()
        for thread in self._threads:
            thread.join()
        if self._failures:
            raise self._failures[0]


def latency_figures(reads):
    """The 99th percentile and the longest of the reads' durations, in seconds."""
    durations = sorted(ended - started for _, started, ended, _ in reads)
    return durations[int(0.99 * (len(durations) - 1))], durations[-1]


def instrument_moment(exchange, line, after=None):
    """When the simulated instrument received or sent a line (seconds since 1970), the first time
    after the given moment."""
    return next(at_us / 1e6 for at_us, seen in exchange if seen == line and (after is None or at_us / 1e6 > after))


def first_sent_after(exchange, received_line):
    """When the instrument sent its first reply after it received the given line."""
    received = instrument_moment(exchange, received_line)
    return next(at_us / 1e6 for at_us, seen in exchange if seen.startswith("TX ") and at_us / 1e6 >= received)


class SharedProgramTest(unittest.TestCase):
    """One program, one instrument and one device server for the whole class, the first band set
    once the device is ON."""

    @classmethod
    def start_programs(cls):
        return ProgramSession()

    @classmethod
    def setUpClass(cls):
        cls.programs = cls.start_programs()
        try:
            cls.programs.release_client()
            cls.server = DeviceServer(cls.programs.folders.name, cls.programs.port)
            cls.filter = cls.server.proxy(tango.DevSource.DEV)
            set_a_band_at_the_first_on(cls.filter, cls.programs, 500.0)
        except Exception:
            cls.end_programs()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.end_programs()

    @classmethod
    def end_programs(cls):
        server = getattr(cls, "server", None)
        cls.server_exit = server.end() if server else None
        cls.programs.end()
        cls.program_exit = cls.programs.exit_code


class FilterSessionTest(SharedProgramTest):
    """One program, one instrument, one device server for the whole session."""

    def wait_for_state(self, state):
        wait_for(lambda: self.filter.state() == state, f"State {state}")

    def wait_for_polled_on(self):
        """Tango sends a change event of State only when a poll differs from the poll before. A
        command that moved the filter may have been polled as MOVING and have returned before any
        poll saw ON again; the next MOVING would then send no event. Waiting until the polling
        buffer holds ON makes the next MOVING a change."""
        polled = self.server.proxy()
        wait_for(lambda: polled.read_attribute("State").value == tango.DevState.ON, "a poll of State ON")

    def test_a_band_set_by_command_or_attribute_is_read_back(self):
        filt = self.filter
        sent_before = len(self.programs.instrument.commands)
        filt.SetBand([550.0, 10])
        self.assertEqual(filt.state(), tango.DevState.ON)
        self.assertEqual((filt.cwl, filt.fwhm, filt.sw, filt.lw), (550.0, 10.0, 545.0, 555.0))
        self.assertEqual([str(p) for p in filt.positions], calibration_positions(550.0, 10))

        filt.write_attribute("cwl", 560.0)
        self.assertEqual((filt.cwl, filt.fwhm), (560.0, 10.0))
        filt.write_attribute("fwhm", 20.0)
        self.assertEqual((filt.cwl, filt.fwhm), (560.0, 20.0))
        filt.SetEdges([590.0, 610.0])
        self.assertEqual((filt.cwl, filt.fwhm, filt.sw, filt.lw), (600.0, 20.0, 590.0, 610.0))

        moves = [c for c in self.programs.instrument.commands[sent_before:] if c.startswith("GO 3 ")]
        self.assertEqual(moves, ["GO 3 " + " ".join(calibration_positions(cwl, fwhm))
                                 for cwl, fwhm in ((550.0, 10), (560.0, 10), (560.0, 20), (600.0, 20))])

        config = filt.get_attribute_config("cwl")
        self.assertEqual((config.unit, config.format), ("nm", "%.1f"))
        self.assertEqual(filt.get_attribute_config("sw").format, "%.2f")

    def test_each_kind_of_refusal_is_a_devfailed_with_the_programs_code_and_text(self):
        filt = self.filter
        cases = [
            (lambda: filt.Stop(), "NONE", "No Scan."),
            (lambda: filt.SetBand([550.3, 10]), "ERRSE07", "The decimal place of [CWL] must be an even integer."),
            (lambda: filt.SetBand([300.0, 10]), "ERRSE03", "Out of range. Please set [CWL] \u2265 400.0"),
            (lambda: filt.SetBand([800.0, 10]), "ERRSE04", "Out of range. Please set [CWL] \u2264 700.0"),
            (lambda: filt.SetEdges([-1.0, 520.0]), "ERRSE11", "[SW] value is invalid."),
            (lambda: filt.Scan([500, 510, 10, 0.5, 1]), "ERRSC12", "Out of range. Please set [STEP] \u2265 1.0"),
            (lambda: filt.Scan([500, 510, 10, 1, 0.05]), "ERRSC14", "Out of range. Please set [TimeDelay] \u2265 0.1"),
            (lambda: filt.SetBand([550.0]), "WrongArguments", "Expected 2 values: CWL and FWHM in nm."),
        ]
        for call, reason, text in cases:
            with self.subTest(reason=reason):
                self.assertEqual(refusal(call), (reason, text))
        self.assertEqual(filt.state(), tango.DevState.ON)
        self.assertIn("Last message: ERRSC14 : Out of range. Please set [TimeDelay] \u2265 0.1", filt.status())

    def test_a_scan_is_followed_by_state_progress_and_change_events(self):
        filt = self.filter
        filt.SetBand([500.0, 10])
        self.wait_for_polled_on()
        states = Events(filt, "State")
        progress = Events(filt, "scanProgress")
        cwl = Events(filt, "cwl")
        try:
            filt.Scan([500, 503, 10, 1, 0.5])
            seen = [tuple(filt.scanProgress)]
            self.assertEqual(filt.state(), tango.DevState.MOVING)
            self.assertEqual(filt.read_attribute("scanProgress").quality, tango.AttrQuality.ATTR_CHANGING)
            reason, text = refusal(lambda: filt.SetBand([550.0, 10]))
            self.assertEqual(reason, "API_CommandNotAllowed")
            self.assertTrue(text.startswith("Command SetBand not allowed when the device is in MOVING state: "
                                            "Scanning: step"), text)
            self.assertEqual(refusal(lambda: filt.write_attribute("cwl", 550.0))[0], "API_AttrNotAllowed")
            while filt.state() == tango.DevState.MOVING:
                seen.append(tuple(filt.scanProgress))
                time.sleep(0.05)
            wait_for(lambda: ended_after_moving(states.seen()), "the change events of the scan and of its end")
            wait_for(lambda: 503.0 in cwl.seen(), "a change event of the last step's CWL")
            events = progress.seen()
        finally:
            for subscription in (states, progress, cwl):
                subscription.close()
        steps = [k for k, n, _ in seen if n == 4]
        self.assertEqual(steps, sorted(steps))
        self.assertGreaterEqual(len(set(steps)), 3)
        self.assertEqual(filt.cwl, 503.0)
        self.assertEqual(list(filt.scanProgress), [0.0, 0.0, 0.0])
        self.assertIn("Last message: Scan successful.", filt.status())
        self.assertTrue(any(value[1] == 4 for value in events if value is not None))

    def test_a_list_is_loaded_stepped_and_run_under_state_moving(self):
        filt = self.filter
        bands = [500, 10, 0.3, 510, 20, 0.3, 520, 30, 0.3]
        filt.LoadList(bands)
        self.assertEqual(list(filt.StepList()), [1.0, 500.0, 10.0, 495.0, 505.0])
        self.assertEqual(list(filt.StepList())[:3], [2.0, 510.0, 20.0])
        self.assertEqual(list(filt.StepList())[:3], [3.0, 520.0, 30.0])
        self.assertEqual(list(filt.StepList()), [])
        self.assertEqual(refusal(lambda: filt.LoadList([512.3, 20, 1])),
                         ("ERRSE07", "The decimal place of [CWL] must be an even integer."))
        # The good band before a refused one does not stay behind to be stepped or run alone.
        self.assertEqual(refusal(lambda: filt.LoadList([500, 10, 0.3, 512.3, 20, 1]))[0], "ERRSE07")
        for command in (filt.StepList, filt.RunList):
            self.assertEqual(refusal(command), ("ERRLS04", "The list is empty."))
        self.assertEqual(refusal(lambda: filt.LoadList([512, 20])),
                         ("WrongArguments", "Expected CWL, FWHM (nm) and dwell (s) for each band, one after another."))

        filt.LoadList(bands)
        filt.RunList()
        wait_for(lambda: filt.state() == tango.DevState.MOVING, "State MOVING")
        seen = []
        while filt.state() == tango.DevState.MOVING:
            seen.append(tuple(filt.listProgress))
            time.sleep(0.05)
        self.assertTrue(any(entries == 3 for _, entries, _ in seen), seen)
        self.assertEqual(list(filt.listProgress), [0.0, 0.0, 0.0])
        self.assertIn("Last message: Run successful.", filt.status())
        self.assertEqual((filt.cwl, filt.fwhm), (520.0, 30.0))

    def test_stop_ends_a_running_scan(self):
        filt = self.filter
        filt.Scan([500, 600, 10, 1, 1])
        wait_for(lambda: filt.scanProgress[0] >= 2, "the scan's second step")
        filt.Stop()
        self.wait_for_state(tango.DevState.ON)
        self.assertIn("Last message: STOP OK", filt.status())
        self.assertEqual(list(filt.scanProgress), [0.0, 0.0, 0.0])
        self.assertLess(filt.cwl, 510.0)

    def test_a_home_keeps_state_moving_until_the_instrument_is_done(self):
        filt = self.filter
        filt.SetBand([550.0, 10])
        self.wait_for_polled_on()
        states = Events(filt, "State")
        try:
            # A home takes the simulated instrument 3 s, longer than the device waits for an answer.
            filt.Reset()
            self.wait_for_state(tango.DevState.ON)
            wait_for(lambda: states.seen()[-1] == tango.DevState.ON, "the change event of the home's end")
        finally:
            states.close()
        self.assertIn(tango.DevState.MOVING, states.seen())
        self.assertIn("Last message: RESET OK", filt.status())
        self.assertEqual(filt.read_attribute("cwl").quality, tango.AttrQuality.ATTR_INVALID)
        self.assertEqual(list(filt.positions), [0, 0, 0])
        self.assertEqual(refusal(lambda: filt.write_attribute("cwl", 550.0))[0], "NoBand")

    def test_a_band_set_at_the_first_on_after_a_slow_home_moves_the_filter(self):
        """The simulated instrument homes in 3 s, longer than the device waits for an answer: Reset
        returns with the home under way, and State stays MOVING until a band can be set."""
        filt = self.filter
        filt.SetBand([550.0, 10])
        filt.Reset()
        seen = set_a_band_at_the_first_on(filt, self.programs, 560.0)
        self.assertEqual(seen[0], tango.DevState.MOVING)
        self.assertEqual(filt.cwl, 560.0)
        self.assertIn("Last message: SETC OK", filt.status())

    def test_nothing_reaches_the_instrument_while_idle_unless_a_client_reads_the_band_back(self):
        filt = self.filter
        filt.SetBand([570.0, 10])
        sent_before = len(self.programs.instrument.commands)
        deadline = time.monotonic() + IDLE_SECONDS
        while time.monotonic() < deadline:
            self.assertEqual((filt.state(), filt.cwl, list(filt.positions)),
                             (tango.DevState.ON, 570.0, [int(p) for p in calibration_positions(570.0, 10)]))
            time.sleep(0.1)
        self.assertEqual(self.programs.instrument.commands[sent_before:], [])

        filt.ReadBand()
        wait_for(lambda: self.programs.instrument.commands[sent_before:], "the read-back's word to the instrument")
        self.assertEqual(self.programs.instrument.commands[sent_before:], ["POS 3"])
        self.assertEqual(filt.cwl, 570.0)

    def stopped_program(self):
        """The program stopped (SIGSTOP), as a debugger or an overloaded PC holds it; continued after."""
        test = self

        class Stopped:
            def __enter__(self):
                os.kill(test.programs.program.pid, signal.SIGSTOP)

            def __exit__(self, *exception):
                os.kill(test.programs.program.pid, signal.SIGCONT)

        return Stopped()

    def test_a_stopped_program_shows_moving_and_takes_no_command(self):
        filt = self.filter
        filt.SetBand([520.0, 10])
        sent_before = len(self.programs.instrument.commands)
        with self.stopped_program():
            wait_for(lambda: filt.state() == tango.DevState.MOVING, "State MOVING while the program is stopped")
            self.assertIn("Zevurer-Oviv has not answered for", filt.status())
            self.assertEqual(filt.read_attribute("cwl").quality, tango.AttrQuality.ATTR_CHANGING)
            reason, text = refusal(lambda: filt.SetBand([530.0, 10]))
            self.assertEqual(reason, "API_CommandNotAllowed")
            self.assertIn("MOVING state: Zevurer-Oviv has not answered", text)
        self.wait_for_state(tango.DevState.ON)
        self.assertEqual(filt.cwl, 520.0)
        self.assertNotIn(move_command(530.0, 10), self.programs.instrument.commands[sent_before:])

    def test_a_band_sent_as_the_program_stops_is_either_sent_and_moving_or_refused_and_never_sent(self):
        """Whether the device's request went out before the program stopped decides which; a
        command that returns without an exception is under way, never one that was not sent."""
        filt = self.filter
        filt.SetBand([520.0, 10])
        sent_before = len(self.programs.instrument.commands)
        with self.stopped_program():
            try:
                filt.SetBand([540.0, 10])
                refused = None
                state_at_return = filt.state()
            except tango.DevFailed as failed:
                refused = failed.args[0].reason
        self.wait_for_state(tango.DevState.ON)
        if refused is None:
            self.assertEqual(state_at_return, tango.DevState.MOVING)
            wait_for(lambda: filt.cwl == 540.0, "the move that was sent")
        else:
            self.assertIn(refused, ("NotSent", "API_CommandNotAllowed"))
            self.assertEqual(filt.cwl, 520.0)
            self.assertNotIn(move_command(540.0, 10), self.programs.instrument.commands[sent_before:])

    def test_the_grid_and_the_identity_come_from_the_program(self):
        filt = self.filter
        self.assertEqual(filt.identity, "Zevurer-Oviv,F410,VD2401150007,1.0")
        self.assertEqual(filt.cwlStep, 1.0)
        grid = [tuple(row) for row in filt.grid]
        self.assertEqual(grid[0], (10.0, 400.0, 700.0))
        self.assertEqual(len(grid), 5)

    def test_the_band_and_its_limits_are_the_set_points_and_ranges_of_cwl_and_fwhm(self):
        filt = self.filter
        filt.SetBand([550.0, 20])
        self.assertEqual([filt.read_attribute(name).w_value for name in ("cwl", "fwhm")], [550.0, 20.0])
        filt.SetEdges([590.0, 610.0])
        self.assertEqual([filt.read_attribute(name).w_value for name in ("cwl", "fwhm")], [600.0, 20.0])
        limits = {name: (float(filt.get_attribute_config(name).min_value),
                         float(filt.get_attribute_config(name).max_value)) for name in ("cwl", "fwhm")}
        self.assertEqual(limits, {"cwl": (400.0, 700.0), "fwhm": (10.0, 50.0)})
        self.assertEqual(refusal(lambda: filt.write_attribute("cwl", 701.0))[0], "API_WAttrOutsideLimit")
        self.assertEqual(refusal(lambda: filt.write_attribute("fwhm", 5.0))[0], "API_WAttrOutsideLimit")
        self.assertEqual((filt.cwl, filt.fwhm), (600.0, 20.0))

    def test_the_manual_names_every_command_and_attribute_the_device_has(self):
        manual = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "packaging",
                              "ZevurerOvivFilter.1")
        with open(manual, encoding="utf-8") as page:
            text = page.read()
        commands = [command.cmd_name for command in self.filter.command_list_query()]
        named = commands + list(self.filter.get_attribute_list())
        self.assertIn("StepList", named)
        # Init is Tango's own command, on every device.
        missing = [name for name in named if name != "Init" and not re.search(rf"\b{name}\b", text)]
        self.assertEqual(missing, [])

    def test_two_clients_read_at_once(self):
        self.filter.SetBand([600.0, 20])
        wait_for(lambda: self.server.proxy().cwl == 600.0, "the polling buffer to hold the new band")
        results = {}

        def read(name):
            proxy = self.server.proxy()
            results[name] = [(proxy.state(), proxy.cwl, proxy.fwhm) for _ in range(30)]

        readers = [threading.Thread(target=read, args=(name,)) for name in ("first", "second")]
        for reader in readers:
            reader.start()
        for reader in readers:
            reader.join()
        for name in ("first", "second"):
            self.assertEqual(set(results[name]), {(tango.DevState.ON, 600.0, 20.0)}, name)

    def test_the_device_holds_the_programs_one_client_slot(self):
        """The program is in remote mode for the device: another client is turned away."""
        with socket.create_connection(("127.0.0.1", self.programs.port), timeout=30) as other:
            try:
                other.sendall(b"VER\r")
                answer = other.recv(100)
            except ConnectionResetError:
                answer = b""
            self.assertEqual(answer, b"")
        self.assertEqual(self.filter.state(), tango.DevState.ON)


class FilterReadersTest(SharedProgramTest):
    """Readers while a command waits for its outcome: a home of 5 s, twice the device's wait, and
    a command handed over as the program stops. The command lets the device serve its readers
    meanwhile: each read answers within the bound and tells MOVING from the moment the command
    is handed over, from the device at once and from the polling buffer a period later; the
    band read in one request with State is that of one moment."""

    HOME_MS = 5000

    @classmethod
    def start_programs(cls):
        return ProgramSession(instrument_options=["--home-ms", str(cls.HOME_MS)], ready=cls.band_once_idle)

    @staticmethod
    def band_once_idle(client):
        """The first band goes once the program's long home is over, so it never meets the home."""
        wait_for(lambda: client.request("GETS") == "GETS READY", "the program's GETS READY", READY_SECONDS)
        client.setc(500.0, 10)

    def settle_at(self, cwl, fwhm):
        self.filter.SetBand([cwl, fwhm])
        polled = self.server.proxy()
        wait_for(lambda: polled.read_attribute("State").value == tango.DevState.ON, "a poll of State ON")

    def assert_reads_answered_in_time(self, reads, what):
        p99, longest = latency_figures(reads)
        print(f"\nfigure: {what}: {len(reads)} reads, p99 {p99 * 1000:.1f} ms, longest {longest * 1000:.1f} ms",
              file=sys.stderr)
        self.assertLessEqual(p99, READ_P99_S, what)
        self.assertLess(longest, COMMAND_WAIT_S / 2, what)

    def assert_one_moment(self, together):
        """State and the band of one request agree: CWL and FWHM are valid or not together, a band
        shown valid is the cell of the positions shown with it, and it is CHANGING exactly when
        State is MOVING."""
        self.assertTrue(together)
        for _, _, _, (state, _, cwl, fwhm, positions) in together:
            self.assertEqual(fwhm.quality, cwl.quality)
            if cwl.quality == tango.AttrQuality.ATTR_INVALID:
                continue
            self.assertEqual([str(p) for p in positions.value], calibration_positions(cwl.value, int(fwhm.value)))
            self.assertEqual(cwl.quality == tango.AttrQuality.ATTR_CHANGING, state.value == tango.DevState.MOVING)

    def assert_moving_while_waited(self, readers, since, until):
        """Every read from `since` to `until` says MOVING, directly, from the polling buffer once a
        period has passed, and together with the band; every read of several attributes in one
        request, direct or polled, is of one moment."""
        direct = readers.taken("direct", since=since, until=until)
        polled = readers.taken("polled", since=since + POLLING_PERIOD_S + POLLING_SLACK_S, until=until)
        together = readers.taken("together", since=since, until=until)
        for kind, reads in (("direct", direct), ("polled", polled), ("together", together)):
            with self.subTest(kind=kind):
                self.assertTrue(reads)
                self.assertEqual({read[3] if kind != "together" else read[3][0].value for read in reads},
                                 {tango.DevState.MOVING})
        for kind in ("together", "together polled"):
            with self.subTest(kind=kind):
                self.assert_one_moment(readers.taken(kind))

    def test_reads_during_a_home_answer_at_once_and_say_moving(self):
        self.settle_at(550.0, 10)
        since = len(self.programs.instrument.exchange)
        readers = Readers(self.server)
        try:
            called = time.time()
            self.filter.Reset()
            returned = time.time()
            wait_for(lambda: self.filter.state() == tango.DevState.ON, "the end of the home")
            wait_for(lambda: readers.taken("polled")[-1][3] == tango.DevState.ON, "a poll of State ON")
        finally:
            readers.stop()
        exchange = self.programs.instrument.exchange[since:]
        home_sent = instrument_moment(exchange, "RX HOME 3")
        home_done = first_sent_after(exchange, "RX HOME 3")
        self.assertGreater(home_done - home_sent, self.HOME_MS / 1000 - 0.5)

        self.assert_reads_answered_in_time(readers.taken(since=called), "reads during a 5 s home")
        # The device's wait ended with the home under way; readers were served all along.
        self.assertLess(returned, home_done)
        self.assert_moving_while_waited(readers, home_sent, home_done)
        direct = readers.taken("direct", since=home_sent, until=home_done)
        self.assertTrue(any(read[2] < returned for read in direct), "no read was answered while Reset waited")

    def test_reads_while_a_command_waits_for_a_stopped_program_answer_at_once_and_say_moving(self):
        self.settle_at(520.0, 10)
        readers = Readers(self.server)
        program = self.programs.program
        outcome = {}
        try:
            os.kill(program.pid, signal.SIGSTOP)
            try:
                called = time.time()
                try:
                    self.filter.SetBand([530.0, 10])
                    outcome["reason"] = None
                except tango.DevFailed as failed:
                    outcome["reason"] = failed.args[0].reason
                returned = time.time()
                wait_for(lambda: readers.taken("polled", since=returned + POLLING_PERIOD_S + POLLING_SLACK_S),
                         "polls after the command returned")
                continued = time.time()
            finally:
                os.kill(program.pid, signal.SIGCONT)
            wait_for(lambda: self.filter.state() == tango.DevState.ON, "State ON once the program goes on")
            print(f"\nfigure: ON {time.time() - continued:.2f} s after the program went on", file=sys.stderr)
        finally:
            readers.stop()
        self.assertIn(outcome["reason"], (None, "NotSent"))
        self.assert_reads_answered_in_time(readers.taken(since=called, until=continued),
                                           "reads while a command waits for a stopped program")
        direct = readers.taken("direct", since=called, until=continued)
        handed_over = next(read[1] for read in direct if read[3] == tango.DevState.MOVING)
        self.assertTrue(any(read[2] < returned for read in direct if read[3] == tango.DevState.MOVING),
                        "no read was answered MOVING while SetBand waited")
        self.assert_moving_while_waited(readers, handed_over, continued)


class FilterIdleCheckTest(unittest.TestCase):
    """With idleCheckSeconds set, the device reads the band back while nothing else reaches the
    instrument, so an instrument that fell silent (the simulated one stopped: no reply, no
    error) shows as FAULT with no command of a client."""

    def test_a_silent_instrument_shows_fault_while_idle(self):
        programs = ProgramSession()
        server = None
        try:
            programs.release_client()
            server = DeviceServer(programs.folders.name, programs.port, [("idleCheckSeconds", "1")])
            filt = server.proxy(tango.DevSource.DEV)
            set_a_band_at_the_first_on(filt, programs, 500.0)
            sent_before = len(programs.instrument.commands)
            wait_for(lambda: "POS 3" in programs.instrument.commands[sent_before:], "an idle read-back")
            self.assertEqual((filt.state(), filt.cwl), (tango.DevState.ON, 500.0))

            instrument = programs.instrument._process
            os.kill(instrument.pid, signal.SIGSTOP)
            try:
                silenced = time.time()
                seen = states_until(filt, tango.DevState.FAULT)
                print(f"\nfigure: FAULT {time.time() - silenced:.1f} s after the instrument fell silent",
                      file=sys.stderr)
                status = filt.status()
            finally:
                os.kill(instrument.pid, signal.SIGCONT)
            self.assertNotIn(tango.DevState.ON, seen[1:])
            self.assertTrue("ERRDV" in status or "No instrument is connected" in status, status)
        finally:
            server_exit = server.end() if server else None
            programs.end()
        self.assertEqual((server_exit, programs.exit_code), (0, 0))


class FilterOutagesTest(unittest.TestCase):
    """The device through the program's port held by another client, the program killed in the
    middle of a scan and started again, and the instrument unplugged and plugged in again,
    without restarting the device server. Nothing read before an outage is shown after it, and
    each time the first ON means a band can be set."""

    def assert_all_invalid(self, filt):
        self.assertEqual(qualities(filt), {name: tango.AttrQuality.ATTR_INVALID for name in ATTRIBUTES})

    def assert_refused_in(self, filt, state):
        reason, text = refusal(lambda: filt.SetBand([550.0, 10]))
        self.assertEqual(reason, "API_CommandNotAllowed")
        self.assertIn(f"in {state} state", text)

    def test_the_device_follows_the_program_and_the_instrument(self):
        # The session's own client holds the program's one client slot at first.
        programs = ProgramSession()
        server = None
        try:
            server = DeviceServer(programs.folders.name, programs.port)
            filt = server.proxy(tango.DevSource.DEV)
            wait_for(lambda: filt.state() == tango.DevState.DISABLE, "State DISABLE")
            self.assertIn("turned the connection away", filt.status())
            self.assert_refused_in(filt, "DISABLE")
            self.assert_all_invalid(filt)

            programs.release_client()
            set_a_band_at_the_first_on(filt, programs, 550.0)

            filt.Scan([500, 600, 10, 1, 1])
            wait_for(lambda: filt.scanProgress[0] >= 2, "the scan's second step")
            programs.kill_program()
            wait_for(lambda: filt.state() == tango.DevState.UNKNOWN, "State UNKNOWN")
            self.assertIn("cannot be reached", filt.status())
            self.assert_refused_in(filt, "UNKNOWN")
            self.assert_all_invalid(filt)
            programs.start_program()
            # The program looks for its instrument first: INIT, not FAULT, and nothing of the
            # program that was killed.
            seen = states_until(filt, tango.DevState.ON, READY_SECONDS)
            self.assertNotIn(tango.DevState.FAULT, seen)
            self.assertNotIn("Last message", filt.status())
            set_a_band_at_the_first_on(filt, programs, 560.0)
            self.assertNotIn("ERRDV", filt.status())
            self.assertEqual((filt.cwl, list(filt.scanProgress)), (560.0, [0.0, 0.0, 0.0]))

            programs.instrument.end()
            wait_for(lambda: filt.state() == tango.DevState.FAULT, "State FAULT")
            self.assertIn("No instrument is connected", filt.status())
            self.assert_refused_in(filt, "FAULT")
            self.assert_all_invalid(filt)
            programs.plug_instrument()
            seen = set_a_band_at_the_first_on(filt, programs, 570.0)
            self.assertIn(tango.DevState.INIT, seen)
            self.assertEqual(filt.cwl, 570.0)
        finally:
            server_exit = server.end() if server else None
            programs.end()
        self.assertEqual((server_exit, programs.exit_code), (0, 0))


class FilterOnADecimalCommaPcTest(unittest.TestCase):
    """The program reads request numbers with its user's decimal separator: with decimalComma
    set, the device sends a dwell of 0.5 s as "0,5", which a program in a German locale reads as
    meant (as "0.5" it would read 0 and refuse the scan)."""

    def test_a_scan_with_a_fractional_dwell(self):
        programs = ProgramSession({"LC_ALL": "de_DE.UTF-8", "LANG": "de_DE.UTF-8"})
        server = None
        try:
            programs.release_client()
            server = DeviceServer(programs.folders.name, programs.port, [("decimalComma", "true")])
            filt = server.proxy(tango.DevSource.DEV)
            set_a_band_at_the_first_on(filt, programs, 500.0)
            sent_before = len(programs.instrument.commands)
            filt.Scan([500, 502, 10, 1, 0.5])
            wait_for(lambda: filt.state() == tango.DevState.ON, "the scan's end")
            self.assertIn("Last message: Scan successful.", filt.status())
            moves = [c for c in programs.instrument.commands[sent_before:] if c.startswith("GO 3 ")]
            self.assertEqual(len(moves), 3)
        finally:
            server_exit = server.end() if server else None
            programs.end()
        self.assertEqual((server_exit, programs.exit_code), (0, 0))


if __name__ == "__main__":
    result = unittest.main(verbosity=2, exit=False).result
    # The classes that share one program and one device server pass only if both ended normally.
    exits = [(getattr(shared, "server_exit", None), getattr(shared, "program_exit", None))
             for shared in (FilterSessionTest, FilterReadersTest)]
    if any(ended != (0, 0) for ended in exits):
        print(f"the device servers and the programs ended with {exits}", file=sys.stderr)
    sys.exit(0 if result.wasSuccessful() and all(ended == (0, 0) for ended in exits) else 1)

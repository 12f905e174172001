"""Every example session the documents show, run as written against the real program and the
simulated instrument with the sample calibration table, the set-up scripts/demo runs. A session
is a code block of lines "C: request⏎  S: answer⏎", optionally followed by a remark in
parentheses; a line "…" means the exchange before it repeats until the exchange after it comes.
Each session runs on a connection of its own, in the order the documents show them.

Environment: as for program_session, and ZO_DOCUMENTS, the documents separated by ":"."""

import os
import re
import time
import unittest

from program_session import ProgramSession, RemoteClient, ANSWER_SECONDS, main

EXCHANGE = re.compile(r"^\s*C: (?P<request>.*?)⏎\s+S: (?P<answer>.*?)⏎(\s+\(.*\))?\s*$")
ELLIPSIS = re.compile(r"^\s*…\s*$")
POLL_PAUSE_SECONDS = 0.1


class Exchange:
    def __init__(self, where, request, answer, polled):
        self.where, self.request, self.answer, self.polled = where, request, answer, polled


def code_blocks(lines):
    """Fenced blocks and indented blocks, as lists of (line number, text)."""
    block, fenced = [], False
    for number, line in enumerate(lines, 1):
        if line.startswith("```"):
            if fenced:
                yield block
                block = []
            fenced = not fenced
        elif fenced or line.startswith("    "):
            block.append((number, line))
        elif block and line.strip():
            yield block
            block = []
    if block:
        yield block


def sessions_in(path):
    with open(path, encoding="utf-8") as document:
        lines = document.read().splitlines()
    name = os.path.basename(path)
    for block in code_blocks(lines):
        exchanges, polled = [], False
        for number, line in block:
            if ELLIPSIS.match(line):
                polled = True
                continue
            match = EXCHANGE.match(line)
            if match:
                exchanges.append(Exchange(f"{name}:{number}", match["request"], match["answer"], polled))
                polled = False
        if exchanges:
            yield exchanges


class DocumentedSessionsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.documents = os.environ["ZO_DOCUMENTS"].split(":")
        cls.session = ProgramSession()
        cls.session.client.close()
        cls.session.client = None

    @classmethod
    def tearDownClass(cls):
        cls.session.end()

    def connect(self):
        """A client that reconnects at once may be turned away as a second client; it waits."""
        deadline = time.monotonic() + ANSWER_SECONDS
        while True:
            client = RemoteClient("127.0.0.1", self.session.port, timeout=ANSWER_SECONDS)
            try:
                client.request("")
                return client
            except ConnectionError:
                client.close()
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.5)

    def run_session(self, exchanges):
        with self.connect() as client:
            previous = None
            for exchange in exchanges:
                answer = client.request(exchange.request)
                deadline = time.monotonic() + ANSWER_SECONDS
                while exchange.polled and answer != exchange.answer and time.monotonic() < deadline:
                    self.assertEqual(answer, previous.answer, f"{exchange.where}: while polling")
                    time.sleep(POLL_PAUSE_SECONDS)
                    answer = client.request(exchange.request)
                self.assertEqual(answer, exchange.answer, f"{exchange.where}: {exchange.request!r}")
                previous = exchange

    def test_every_session_runs_as_written(self):
        for path in self.documents:
            sessions = list(sessions_in(path))
            self.assertTrue(sessions, f"{path} shows no example session")
            for exchanges in sessions:
                with self.subTest(session=exchanges[0].where):
                    self.run_session(exchanges)


if __name__ == "__main__":
    main(DocumentedSessionsTest)

"""test_leonardo.py: the simulated Leonardo in a serial test bed: a 1200 baud touch trades its port
for its bootloader's, which the real avrdude programs, and the sketch's port comes back."""

import os
import random
import shutil
import subprocess
import tempfile
import unittest

from intel_hex import differences, flash_image, write_hex
from leonardo_process import (APPLICATION_SIZE, ENUMERATION_DELAY, FLASH_SIZE, LeonardoProcess,
                              touch)
from serial_bed import SerialBed


class LeonardoInBedTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="quillbrook-leonardo-")
        self.addCleanup(shutil.rmtree, self.directory, True)
        self.bed = SerialBed(self.directory)
        self.addCleanup(self.bed.close)
        self.random = random.Random(0x32)

    def start(self, **options):
        board = LeonardoProcess(self.directory, self.bed, **options)
        self.addCleanup(self.stop, board)
        return board

    def stop(self, board):
        self.assertEqual(board.stop(), 0, board.errors())
        self.assertEqual(self.bed.ports(), [], "the board's ports stay in the bed after it")

    def usb_identity(self, path):
        """(idVendor, idProduct, product) of the USB device behind a port of the bed, as udev has
        them."""
        device = os.path.realpath(os.path.join(self.bed.root, "sys/class/tty",
                                               os.path.basename(path)))
        while not os.path.exists(os.path.join(device, "idProduct")):
            self.assertNotEqual(device, self.bed.root, f"no USB device above {path}")
            device = os.path.dirname(device)
        values = []
        for attribute in ("idVendor", "idProduct", "product"):
            with open(os.path.join(device, attribute)) as file:
                values.append(file.read().strip())
        return tuple(values)

    def terminal_of(self, path):
        """The pseudo-terminal the bed's port leads to."""
        return os.readlink(os.path.join(self.bed.root, "dev", os.path.basename(path)))

    def firmware(self, size):
        return bytes(self.random.randrange(256) for _ in range(size))

    def avrdude(self, port, data, address=0, erase=True):
        """avrdude as a program in the bed runs it: through the bed's shim, with the bed's
        environment."""
        path = os.path.join(self.directory, "firmware.hex")
        write_hex(path, data, address)
        command = ["avrdude", "-c", "avr109", "-p", "m32u4", "-P", port,
                   *([] if erase else ["-D"]), "-U", f"flash:w:{path}:i"]
        return subprocess.run(command, env=dict(os.environ, **self.bed.env()), capture_output=True,
                              text=True, timeout=60)

    def test_each_touch_brings_a_bootloader_that_avrdude_programs_then_the_sketch_port_returns(self):
        board = self.start()
        sketch = board.sketch_port
        self.assertEqual(self.bed.ports(), [sketch])
        self.assertEqual(self.usb_identity(sketch), ("2341", "8036", "Arduino Leonardo"))
        # The second run starts inside a page and leaves the first run's bytes around it: the
        # flash lives on across the bootloader's runs.
        runs = [("erased first", 0x0000, self.firmware(3001), True),
                ("without erase, over the first", 0x0A31, self.firmware(1234), False)]
        expected = flash_image(FLASH_SIZE, [])
        for session, (what, address, data, erase) in enumerate(runs, start=1):
            with self.subTest(what):
                touch(sketch, self.bed.env())
                bootloader = board.wait("bootloader")
                self.assertNotEqual(bootloader, sketch)
                self.assertEqual(self.bed.ports(), [bootloader])
                self.assertEqual(self.usb_identity(bootloader),
                                 ("2341", "0036", "Arduino Leonardo bootloader"))
                self.assertGreaterEqual(board.time_of("bootloader", session),
                                        board.time_of("touched", session) + ENUMERATION_DELAY)

                result = self.avrdude(bootloader, data, address, erase)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(f"{len(data)} bytes of flash verified", result.stderr)
                self.assertEqual(board.wait("programmed"), session)
                expected = flash_image(FLASH_SIZE, [(address, data)],
                                       base=None if erase else expected)
                self.assertEqual(differences(board.flash(), expected), "")

                board.wait("left")
                self.assertEqual(board.wait("sketch"), sketch)
                self.assertEqual(self.bed.ports(), [sketch])
                self.assertEqual(self.usb_identity(sketch), ("2341", "8036", "Arduino Leonardo"))
        self.assertEqual(board.kinds(), ["sketch"] + ["touched", "bootloader", "programmed", "left",
                                                      "sketch"] * len(runs))

    def test_a_file_reaching_into_the_bootloader_fails_to_verify(self):
        board = self.start()
        touch(board.sketch_port, self.bed.env())
        data = self.firmware(APPLICATION_SIZE + 256)
        result = self.avrdude(board.wait("bootloader"), data)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("verification mismatch", result.stderr)
        board.wait("programmed")
        # Written up to the bootloader, which kept itself.
        expected = flash_image(FLASH_SIZE, [(0, data[:APPLICATION_SIZE])])
        self.assertEqual(differences(board.flash(), expected), "")
        board.wait("left")

    def test_the_bootloader_leaves_by_itself_when_no_programmer_comes(self):
        # Longer than the bootloader takes to show, as the real one's 8 s are.
        board = self.start(bootloader_timeout=ENUMERATION_DELAY + 0.5)
        sketch = board.sketch_port
        touch(sketch, self.bed.env())
        self.assertNotEqual(board.wait("bootloader"), sketch)
        board.wait("left")
        self.assertEqual(board.wait("sketch"), sketch)
        self.assertEqual(self.bed.ports(), [sketch])
        self.assertEqual(board.kinds(), ["sketch", "touched", "bootloader", "left", "sketch"])
        self.assertEqual(board.flash(), b"\xff" * FLASH_SIZE)

    def test_only_a_close_at_1200_baud_takes_the_port_away(self):
        board = self.start()
        sketch = board.sketch_port
        terminal = self.terminal_of(sketch)
        # Each close is reported in order, so the board has judged each one when its report comes.
        for baud in (9600, 115200, 2400):
            with self.subTest(baud=baud):
                touch(sketch, self.bed.env(), baud)
                self.assertEqual(board.wait("closed"), baud)
                self.assertEqual(self.bed.ports(), [sketch])
                self.assertEqual(self.terminal_of(sketch), terminal)
        touch(sketch, self.bed.env())
        board.wait("touched")
        self.assertNotIn(sketch, self.bed.ports())

    def test_a_board_that_ignores_the_touch_shows_no_new_port(self):
        board = self.start(ignore_touch=True)
        sketch = board.sketch_port
        terminal = self.terminal_of(sketch)
        for _ in range(2):
            touch(sketch, self.bed.env())
            board.wait("touch ignored")
            self.assertEqual(self.bed.ports(), [sketch])
            self.assertEqual(self.terminal_of(sketch), terminal)
        # Its port was set back after each: a host that opens it without setting a speed asks
        # for nothing.
        fd = os.open(terminal, os.O_RDWR | os.O_NOCTTY)
        os.close(fd)
        self.assertEqual(board.wait("closed"), 9600)
        self.assertEqual(board.kinds(), ["sketch", "touch ignored", "touch ignored", "closed"])


class LeonardoStartTest(unittest.TestCase):
    def test_refuses_to_start_when_it_cannot_save_or_is_told_nonsense(self):
        directory = tempfile.mkdtemp(prefix="quillbrook-leonardo-")
        self.addCleanup(shutil.rmtree, directory, True)
        flash = os.path.join(directory, "flash.bin")
        cases = [
            ("flash file in a missing directory", [os.path.join(directory, "missing", "f.bin")], 1,
             "cannot write"),
            ("no flash file", [], 2, "no flash file"),
            ("unknown option", [flash, "--fast"], 2, "unknown option: --fast"),
            ("timeout not a number", [flash, "--bootloader-timeout-ms", "8s"], 2,
             "not a timeout: 8s"),
            ("timeout missing", [flash, "--bootloader-timeout-ms"], 2, "unknown option"),
        ]
        for what, arguments, status, message in cases:
            with self.subTest(what):
                result = subprocess.run([os.environ["QUILLBROOK_LEONARDO_BOARD"], *arguments],
                                        capture_output=True, text=True, timeout=20)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    unittest.main()

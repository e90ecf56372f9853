"""Rolls Ardour's transport through its OSC surface and measures its CPU while it rolls.

    python3 roll.py PID SECONDS RUNS

Sends /transport_play, waits until the surface's position feedback shows the playhead moving (bounded), then
RUNS times reads the user and system time of the GUI thread (the main thread) and of the whole process from
/proc over SECONDS of the monotonic clock. Prints each run and then the medians, as percentages of a core.
"""

import os
import socket
import statistics
import struct
import sys
import time

ARDOUR = ("127.0.0.1", 3819)
REPLY_PORT = 8000  # where Ardour's OSC surface answers, whatever port a message came from
WAIT_SECONDS = 60


def osc(address, *ints):
    def padded(data):
        data += b"\0"
        return data + b"\0" * (-len(data) % 4)

    tags = padded(b"," + b"i" * len(ints))
    return padded(address.encode()) + tags + b"".join(struct.pack(">i", value) for value in ints)


def roll(sock):
    """Starts the transport and returns once Ardour's surface reports the playhead at two different times: the
    position feedback (bit 64) is on only for that, so it costs nothing while the CPU is measured."""
    sock.sendto(osc("/transport_play"), ARDOUR)
    sock.sendto(osc("/set_surface/feedback", 64), ARDOUR)
    deadline = time.monotonic() + WAIT_SECONDS
    seen = set()
    while len(seen) < 2:
        if time.monotonic() > deadline:
            sys.exit(f"Ardour's playhead did not move within {WAIT_SECONDS} s of /transport_play")
        try:
            data = sock.recv(1024)
        except socket.timeout:
            continue
        if data.startswith(b"/position/smpte\0"):
            seen.add(data)
    sock.sendto(osc("/set_surface/feedback", 0), ARDOUR)


def cpu_ticks(stat_path):
    with open(stat_path) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def measure(pid, seconds):
    gui, process = f"/proc/{pid}/task/{pid}/stat", f"/proc/{pid}/stat"
    tick = os.sysconf("SC_CLK_TCK")
    start, gui0, process0 = time.monotonic(), cpu_ticks(gui), cpu_ticks(process)
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    share = lambda ticks: 100.0 * ticks / tick / elapsed
    return share(cpu_ticks(gui) - gui0), share(cpu_ticks(process) - process0)


def main():
    pid, seconds, runs = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.settimeout(0.2)
    sock.bind(("127.0.0.1", REPLY_PORT))
    roll(sock)
    results = [measure(pid, seconds) for _ in range(runs)]
    for gui, process in results:
        print(f"run gui {gui:.2f} process {process:.2f}")
    print(f"median gui {statistics.median(r[0] for r in results):.2f}"
          f" process {statistics.median(r[1] for r in results):.2f}")


main()

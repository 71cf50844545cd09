"""Serves tests/export/read_sheet.py to the Windows build's export tests.

Under Wine a Windows program cannot start a Linux program, so the tests'
sheet reader (tests/export/SheetReader.h) hands its request to this service
through a folder instead: it writes NAME.req (the reader's arguments, quoted
as for a POSIX shell, with Windows paths), and this service runs the reader
with the paths made Linux paths, writes NAME.out with what the reader
printed, then NAME.done with its exit status. Run by scripts/test-windows.sh
for the length of the test run:

    sheet_reader_service.py QUEUE_FOLDER READER

It stops when QUEUE_FOLDER/stop appears or the folder goes away.
"""
import os
import re
import shlex
import subprocess
import sys
import time

WINDOWS_PATH = re.compile(r'^([A-Za-z]):[\\/](.*)$')


def linux_path(arg, drives):
    """A Windows path on one of Wine's drives as the Linux path it stands for."""
    match = WINDOWS_PATH.match(arg)
    if not match:
        return arg
    drive = match.group(1).lower()
    if drive not in drives:
        drives[drive] = os.path.realpath(
            os.path.join(os.environ['WINEPREFIX'], 'dosdevices', drive + ':'))
    return os.path.join(drives[drive], *re.split(r'[\\/]+', match.group(2)))


def serve(queue, reader):
    drives = {}
    while os.path.isdir(queue) and not os.path.exists(os.path.join(queue, 'stop')):
        requests = sorted(n for n in os.listdir(queue) if n.endswith('.req'))
        if not requests:
            time.sleep(0.02)
            continue
        for name in requests:
            base = os.path.join(queue, name[:-4])
            with open(base + '.req', encoding='utf-8') as f:
                args = [linux_path(a, drives) for a in shlex.split(f.read())]
            os.remove(base + '.req')
            done = subprocess.run([sys.executable, reader] + args, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, check=False)
            with open(base + '.out', 'wb') as f:
                f.write(done.stdout)
            with open(base + '.tmp', 'w', encoding='utf-8') as f:
                f.write(str(done.returncode))
            os.replace(base + '.tmp', base + '.done')


if __name__ == '__main__':
    serve(sys.argv[1], sys.argv[2])

"""Serves the tests' Python readers (tests/export/read_sheet.py,
tests/importer/read_csv.py) to the Windows build's tests.

Under Wine a Windows program cannot start a Linux program, so the tests'
reader call (tests/support/PythonReader.h) hands its request to this service
through a folder instead: it writes NAME.req (the reader's Linux path, then
its arguments with Windows paths, quoted as for a POSIX shell), and this
service runs that reader, one of those it was given, with the paths made
Linux paths, writes NAME.out with what the reader printed, then NAME.done
with its exit status. Run by scripts/test-windows.sh for the length of the
test run:

    reader_service.py QUEUE_FOLDER READER...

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


def serve(queue, readers):
    drives = {}
    readers = {os.path.realpath(r) for r in readers}
    while os.path.isdir(queue) and not os.path.exists(os.path.join(queue, 'stop')):
        requests = sorted(n for n in os.listdir(queue) if n.endswith('.req'))
        if not requests:
            time.sleep(0.02)
            continue
        for name in requests:
            base = os.path.join(queue, name[:-4])
            with open(base + '.req', encoding='utf-8') as f:
                words = shlex.split(f.read())
            os.remove(base + '.req')
            reader = os.path.realpath(words[0]) if words else ''
            if reader in readers:
                args = [linux_path(a, drives) for a in words[1:]]
                done = subprocess.run([sys.executable, reader] + args, stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT, check=False)
                printed, status = done.stdout, done.returncode
            else:
                printed, status = ('not a reader this service runs: %r\n' % reader).encode(), 2
            with open(base + '.out', 'wb') as f:
                f.write(printed)
            with open(base + '.tmp', 'w', encoding='utf-8') as f:
                f.write(str(status))
            os.replace(base + '.tmp', base + '.done')


if __name__ == '__main__':
    serve(sys.argv[1], sys.argv[2:])

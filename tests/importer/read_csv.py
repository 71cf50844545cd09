"""Reads a CSV file with Python's csv module (the file's byte-order mark
dropped, universal line ends left to the reader) for the import's round-trip
test, and prints each record on one line: its fields tab-separated, each as
the hex digits of its UTF-8 bytes ("-" for an empty field).

usage: read_csv.py FILE
"""
import csv
import sys

with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:
    for record in csv.reader(f):
        print('\t'.join(field.encode('utf-8').hex() or '-' for field in record))

"""Reads the first sheet of a spreadsheet file back with an independent
reader (xlrd for .xls, openpyxl for .xlsx) and prints it for the export
tests.

usage: read_sheet.py FILE [FIRST LAST]
       read_sheet.py FILE FILE...

For each file, a line: "sheet", the sheet's name, its row count, its
column count and the number of sheets, tab-separated. Then rows FIRST to
LAST (1-based; all rows when not given), one line each, cells tab-separated: "s:" and the text
(backslash, tab, line feed and carriage return as \\\\, \\t, \\n, \\r), "n:" and
the number as %.15g (%.17g when 15 digits do not read back as the same
double), or "e:" for an empty cell.

For .xlsx, every XML part of the package is first read by a strict XML 1.0
parser (expat): a part that is not well-formed fails the read. Texts are
decoded as a spreadsheet decodes them: "_xHHHH_" is the character HHHH
(openpyxl leaves these escapes as they are).
"""
import re
import sys

ESCAPE = re.compile(r'_x([0-9A-Fa-f]{4})_')


def text(value):
    value = value.replace('\\', '\\\\').replace('\t', '\\t')
    return 's:' + value.replace('\n', '\\n').replace('\r', '\\r')


def cell(value):
    if value is None or value == '':
        return 'e:'
    if isinstance(value, str):
        return text(value)
    shown = '%.15g' % value
    return 'n:' + (shown if float(shown) == value else '%.17g' % value)


def read_xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)

    def rows(first, last):
        for r in range(first - 1, min(last, sheet.nrows)):
            out = []
            for c in sheet.row(r):
                if c.ctype == xlrd.XL_CELL_TEXT:
                    out.append(text(c.value))
                elif c.ctype == xlrd.XL_CELL_NUMBER:
                    out.append(cell(c.value))
                elif c.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    out.append('e:')
                else:
                    out.append('?:%r' % (c.value,))
            yield out
    return sheet.name, sheet.nrows, sheet.ncols, book.nsheets, rows


def check_xml(path):
    import xml.parsers.expat
    import zipfile
    with zipfile.ZipFile(path) as package:
        for name in package.namelist():
            if name.endswith('.xml') or name.endswith('.rels'):
                with package.open(name) as part:
                    try:
                        xml.parsers.expat.ParserCreate().ParseFile(part)
                    except xml.parsers.expat.ExpatError as e:
                        raise SystemExit('%s: %s is not well-formed XML: %s' % (path, name, e))


def read_xlsx(path):
    import openpyxl
    check_xml(path)
    book = openpyxl.load_workbook(path, read_only=True)
    sheet = book.worksheets[0]
    nrows = sheet.max_row or 0
    ncols = sheet.max_column or 0

    def rows(first, last):
        for values in sheet.iter_rows(min_row=first, max_row=min(last, nrows), values_only=True):
            values = list(values) + [None] * (ncols - len(values))
            yield [cell(ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), v) if isinstance(v, str) else v)
                   for v in values]
    return sheet.title, nrows, ncols, len(book.worksheets), rows


def dump(path, first=1, last=None):
    reader = read_xls if path.lower().endswith('.xls') else read_xlsx
    name, nrows, ncols, nsheets, rows = reader(path)
    out = sys.stdout
    out.write('sheet\t%s\t%d\t%d\t%d\n' % (name, nrows, ncols, nsheets))
    for row in rows(first, nrows if last is None else last):
        out.write('\t'.join(row) + '\n')


def main():
    args = sys.argv[1:]
    if len(args) == 3 and args[1].isdigit() and args[2].isdigit():
        dump(args[0], int(args[1]), int(args[2]))
    else:
        for path in args:
            dump(path)


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""Checks the layout dialog's label stock against the sources its rows name.

    label_stock_check.py LabelStock.cpp TEMPLATE_FOLDER

A row noted "glabels PART" must hold that glabels template's geometry (its
first layout: top margin, left margin, row and column pitch, label height
and width, counts), rounded to hundredths of an inch; a "given" row must at
least be a sheet (pitches no smaller than the labels). Rows whose labels
run past a letter sheet are listed as flagged. Exit 1 on any mismatch.
"""
import glob
import re
import sys
import xml.etree.ElementTree as ET

ROW = re.compile(r'^\s*\{"((?:[^"\\]|\\.)*)", ([-0-9.]+), ([-0-9.]+), ([-0-9.]+), ([-0-9.]+), ([-0-9.]+), '
                 r'([-0-9.]+), (\d+), (\d+)\},\s*//\s*(.*)$')
PAGE_WIDTH, PAGE_HEIGHT = 8.5, 11.0


def inches(value):
    match = re.match(r'^([0-9.]+)(in|mm|pt)?$', value)
    number, unit = float(match.group(1)), match.group(2) or 'pt'
    return number if unit == 'in' else number / 25.4 if unit == 'mm' else number / 72


def templates(folder):
    found = {}
    for path in sorted(glob.glob(folder + '/*.xml')):
        for template in ET.parse(path).getroot().iter('Template'):
            if template.get('brand') == 'Avery':
                found[template.get('part')] = template
    return found


def geometry(found, part):
    template = found[part]
    while template.get('equiv'):
        template = found[template.get('equiv')]
    label = next(child for child in template if child.tag.startswith('Label-'))
    if label.tag == 'Label-rectangle':
        width, height = inches(label.get('width')), inches(label.get('height'))
    else:
        width = height = 2 * inches(label.get('radius'))
    layout = label.find('Layout')
    across, down = int(layout.get('nx')), int(layout.get('ny'))
    pitch_x = inches(layout.get('dx')) if across > 1 else width
    pitch_y = inches(layout.get('dy')) if down > 1 else height
    values = (inches(layout.get('y0')), inches(layout.get('x0')), pitch_y, pitch_x, height, width)
    return tuple(round(v + 1e-9, 2) for v in values) + (across, down)


def main():
    source, folder = sys.argv[1], sys.argv[2]
    found = templates(folder)
    rows, failures, flagged = 0, [], []
    for line in open(source, encoding='utf-8'):
        match = ROW.match(line)
        if not match:
            continue
        rows += 1
        name = match.group(1)
        values = tuple(float(v) for v in match.groups()[1:7]) + tuple(int(v) for v in match.groups()[7:9])
        note = match.group(10).strip()
        top, left, pitch_y, pitch_x, height, width, across, down = values
        if note.startswith('glabels '):
            part = note.split()[1]
            if part not in found:
                failures.append('%s: no glabels template %s' % (name, part))
            elif geometry(found, part) != values:
                failures.append('%s: %s, glabels %s has %s' % (name, values, part, geometry(found, part)))
        elif note != 'given':
            failures.append('%s: no source noted' % name)
        if pitch_x < width or pitch_y < height or across < 1 or down < 1:
            failures.append('%s: not a sheet of labels %s' % (name, values))
        if (left + (across - 1) * pitch_x + width > PAGE_WIDTH + 0.005 or
                top + (down - 1) * pitch_y + height > PAGE_HEIGHT + 0.005):
            flagged.append(name)
    print('%d rows checked' % rows)
    for name in flagged:
        print('flagged: the labels of %s run past a letter sheet' % name)
    for failure in failures:
        print('MISMATCH ' + failure)
    if rows == 0:
        print('no rows found')
        return 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())

"""The closing note of a test run on its peer comparisons: reads the
GoogleTest XML reports of a whole run of the test binary and lists every
test that compares the engine's output with a peer (the tests that record
a "peers" property), one line each with its peers, its result and what it
checks.

    python3 tools/peernote.py report.xml...

Exits 1 when a peer test did not pass (skipped for a missing peer
included) or when the report holds no peer test at all."""
import sys
import xml.etree.ElementTree as ET


def main():
    rows, bad = [], 0
    cases = [c for path in sys.argv[1:] for c in ET.parse(path).getroot().iter('testcase')]
    for case in cases:
        props = {p.get('name'): p.get('value') for p in case.iter('property')}
        if 'peers' not in props:
            continue
        if case.find('failure') is not None:
            result = 'FAILED'
        elif case.get('result') == 'skipped' or case.find('skipped') is not None:
            result = 'SKIPPED'
        else:
            result = 'passed'
        bad += result != 'passed'
        rows.append((case.get('classname') + '.' + case.get('name'), props['peers'], result, props.get('checks', '')))
    print(f'Peer tests: {len(rows)}, {len(rows) - bad} passed with their peers present')
    for name, peers, result, checks in rows:
        print(f'  {result:7} {name} [{peers}]: {checks}')
    if not rows:
        print('no peer test in the report')
    sys.exit(1 if bad or not rows else 0)


main()

#!/usr/bin/python3
"""Seeds for url_pattern_fuzzer from the URL Pattern test data.

    url_pattern_seeds.py <urlpatterntestdata.json> <output folder>

Writes one input per test case in the fuzzer's form (see url_pattern_fuzzer.cpp):
a mode byte, the pattern, a line feed and the case's first input, so that a run
starts from every pattern the conformance tests know, the long ones included.
"""

import hashlib
import json
import os
import sys

COMPONENTS = ("protocol", "username", "password", "hostname", "port", "pathname",
              "search", "hash", "baseURL")
STRING, WITH_BASE, COMPONENT_INIT = 0, 1, 2
IGNORE_CASE = 0x10


def components(init):
    """Components separated by 0x01, a left-out one as 0x02, the trailing ones dropped."""
    fields = [init.get(name, "\x02") for name in COMPONENTS]
    while fields and fields[-1] == "\x02":
        fields.pop()
    return "\x01".join(fields)


def seed(case):
    arguments = list(case["pattern"])
    options = arguments.pop() if arguments and isinstance(arguments[-1], dict) and \
        "ignoreCase" in arguments[-1] else {}
    if not arguments:
        return None
    pattern = arguments[0]
    if isinstance(pattern, dict):
        mode, text = COMPONENT_INIT, components(pattern)
    else:
        mode, text = (WITH_BASE if len(arguments) > 1 else STRING), pattern
    if options.get("ignoreCase"):
        mode |= IGNORE_CASE
    inputs = case.get("inputs") or [""]
    address = inputs[0] if isinstance(inputs[0], str) else components(inputs[0])
    return bytes([mode]) + f"{text}\n{address}".encode("utf-8", "surrogatepass")


def main(data_file, output):
    os.makedirs(output, exist_ok=True)
    with open(data_file, encoding="utf-8") as data:
        cases = json.load(data)
    written = 0
    for case in cases:
        content = seed(case)
        if content is None:
            continue
        name = hashlib.sha1(content).hexdigest()
        with open(os.path.join(output, name), "wb") as out:
            out.write(content)
        written += 1
    print(f"url_pattern_seeds: {written} seeds in {output}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])

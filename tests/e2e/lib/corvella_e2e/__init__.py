"""Helpers for Corvella's end-to-end tests, which run inside tests/e2e/harness/run-hermetic.

  waits        bounded polling (every wait in a test goes through it)
  environment  what the harness hands the test: artifacts folder, executables
  fixture      the fixture service host's control API: scenarios, requests, reports
  process      programs under test: started with a chosen environment, always stopped
  x11          windows on the virtual display: find, geometry, minimize, move, screenshots
  a11y         dialogs through AT-SPI: read title, texts and buttons, press a button
  network      the system's network state: report the network back (an "online" event)
  page_probe   a test's own script in every page of the program, the boot page included
  navigation_probe  a navigation started on the program's side when a page asks for it
  opener       the calls that the recording xdg-open saw
  file_manager a recording org.freedesktop.FileManager1 (reveal in folder), on demand
  records      the JSON-lines logs that the recorders write
"""

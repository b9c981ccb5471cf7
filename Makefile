# The commands of the README. Each installs missing Debian packages first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The sanitizer tree (make test-sanitized) and the fuzz tree (make fuzz).
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
FUZZERS ?=

.PHONY: all deps configure build run test test-sanitized package fuzz clean

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the program and what it is built from (the embedded boot page and its
# tools), not the test programs: `make test` builds those.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target corvella
	$(BUILD_DIR)/src/corvella

# A test that fails is run once more before the run counts as failed: the
# end-to-end tests drive real WebKit windows, whose web process has been seen
# to crash inside WebKit on a loaded machine (the window then reloads its page,
# which a test may see as a stall). A second failure still fails the run, and
# the run ends with the line "flaky: ..." naming every test that passed only
# on its second try, so that a flake is seen rather than hidden.
test: build
	cd $(BUILD_DIR) && { ctest --output-on-failure -j $(JOBS) --repeat until-pass:2 -LE '^package$$'; \
	  status=$$?; $(CURDIR)/scripts/flaky-tests Testing/Temporary/LastTest.log; exit $$status; }

# The same program logic built with AddressSanitizer and UndefinedBehavior-
# Sanitizer in a tree of its own, and its unit, component and wpt tests, so
# that a memory error or undefined behaviour fails the day it is written.
# Only those tests' programs are built. (Its end-to-end tests run as well,
# by name, once the whole tree is built: cmake --build $(SANITIZE_DIR), then
# ctest --test-dir $(SANITIZE_DIR) -R ...)
test-sanitized: deps
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCORVELLA_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS) --target unit_component_wpt
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS) -L '^(unit|component|wpt)$$'

# Every fuzzer of tests/fuzz, built with clang 16 (installed here, like the
# libFuzzer runtime) in a tree of its own, then run for FUZZ_SECONDS each
# from its seeds, FUZZ_JOBS at a time (FUZZERS="a_fuzzer b_fuzzer" picks
# some). A finding fails the target; tests/fuzz/README.md says where it is.
fuzz: deps
	scripts/install-deps fuzz
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCORVELLA_FUZZERS=ON \
	  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	tests/fuzz/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZERS)

# The installation packages, corvella-shell_<version>_amd64.deb and
# corvella-shell-<version>-<release>.x86_64.rpm, in $(BUILD_DIR)/packages,
# then their checks (CTest label "package": file lists, control data, the
# desktop entry, lintian). The packaging tools are installed here only, so
# `make test` does not need them; it leaves the package checks out.
package: configure
	scripts/install-deps packaging
	cmake --build $(BUILD_DIR) -j $(JOBS) --target corvella
	cd $(BUILD_DIR) && cpack
	cd $(BUILD_DIR) && ctest --output-on-failure -L '^package$$'

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)

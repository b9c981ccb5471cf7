# The two commands of the README. Both install missing Debian packages first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test package clean

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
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
	rm -rf $(BUILD_DIR)

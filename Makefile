# The two commands of the README. Both install missing Debian packages first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test clean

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
	cd $(BUILD_DIR) && { ctest --output-on-failure -j $(JOBS) --repeat until-pass:2; \
	  status=$$?; $(CURDIR)/scripts/flaky-tests Testing/Temporary/LastTest.log; exit $$status; }

clean:
	rm -rf $(BUILD_DIR)

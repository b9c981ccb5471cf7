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
# end-to-end tests drive real windows through the accessibility bus, and one
# launch in a few dozen on a loaded machine has been seen never to show its
# page (under investigation). A second failure still fails the run.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --repeat until-pass:2

clean:
	rm -rf $(BUILD_DIR)

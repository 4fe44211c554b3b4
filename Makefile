# The commands of the README: `make run`, `make test`, `make package`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build test run package fuzz clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Only what the first window needs: dosedesk (with what it loads at run time,
# all compiled in) and dosedesk-cli; make test builds the rest.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target dosedesk dosedesk-cli
	@$(BUILD)/app/dosedesk --demo

# Debian packages of every deliverable, into $(BUILD)/packages/.
package: build
	@cd $(BUILD) && cpack -G DEB

# Each fuzz target for FUZZ_SECONDS (default 300), from a corpus kept in
# $(BUILD)/fuzz-corpus/ between sessions; make test runs short fixed ones.
FUZZ_SECONDS ?= 300
fuzz: configure
	@cmake -S . -B $(BUILD) -DDOSEDESK_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	@cmake --build $(BUILD) --target fuzz

clean:
	rm -rf $(BUILD)

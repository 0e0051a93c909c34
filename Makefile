# make run: install what is missing, build, start kolmwin with the examples as working folder.
# make test: install what is missing, build, run every test.
# make fuzz: build the fuzz targets with clang and run each for FUZZ_SECONDS (default 60) seconds;
#            FUZZ_TARGETS limits the run to some of them.
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=

.PHONY: all deps configure build run test fuzz clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@./scripts/run-kolmwin.sh $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

fuzz: deps
	@JOBS=$(JOBS) ./scripts/run-fuzzers.sh $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD)

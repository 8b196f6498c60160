# Thin wrapper over CMake. `make test` is the whole test suite; `make run` builds,
# installs and opens the plug-in in a host. A bare `make` only builds: it installs no
# package and nothing outside the build folder.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# A plain `make` and `make run` only show warnings, so that a newer compiler's new warning
# does not stop someone building the plug-in. The checks (`make check`, `make test`, and
# so CI, and each long check alone) build with warnings as errors, all alike, so that
# they share the build folder's objects: going from one to another rebuilds nothing.
WERROR ?= OFF
CHECK_WERROR ?= ON
# The long checks of the plain suite, which `make check` leaves out: tests labelled slow
# take seconds each (see tests/CMakeLists.txt).
LONG_CHECKS ?= torture|valgrind|end-to-end|slow

.PHONY: all help deps configure build check format names shellcheck test fuzz sanitize torture bench run clean first-build-note

all: first-build-note
	@scripts/install-deps --check
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

help:
	@echo "make          build (into $(BUILD)); installs nothing"
	@echo "make run      install the Debian packages needed, build, install the plug-in for"
	@echo "              this user and open it in a host"
	@echo "make test     the whole test suite (formatting, shell scripts, plain suite, names,"
	@echo "              sanitizers, fuzzers; warnings are errors)"
	@echo "make check    the quick loop: build and run the plain suite without its long and"
	@echo "              slow checks (warnings are errors)"
	@echo "make format   check the formatting (scripts/check-format --fix formats)"
	@echo "make names    check the naming rule of .clang-tidy over src/"
	@echo "make shellcheck  check the shell scripts"
	@echo "make sanitize | fuzz | torture    one long check alone"
	@echo "make bench    the benchmarks"
	@echo "make clean    remove the build folder"

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR)

build: first-build-note configure
	cmake --build $(BUILD) -j $(JOBS)

# The quick loop while working: the plain suite less the torture test, memcheck, the
# end-to-end runs in a real host and the tests labelled slow (seconds each).
check:
	$(MAKE) build WERROR=$(CHECK_WERROR)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE '$(LONG_CHECKS)'

# The formatting and shell script checks, then the plain suite (with everything `make
# check` leaves out), the naming check over the build's compile database, then the
# sanitizer builds, then the fuzzers, every build with warnings as errors: about 20
# minutes on two cores from a fresh clone.
test: deps
	scripts/check-format
	scripts/check-shell
	$(MAKE) build WERROR=$(CHECK_WERROR)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	JOBS=$(JOBS) scripts/check-names $(BUILD)
	$(MAKE) sanitize WERROR=$(CHECK_WERROR)
	$(MAKE) fuzz WERROR=$(CHECK_WERROR)

# Every tracked C++ file against .clang-format; `scripts/check-format --fix` formats them.
format: deps
	scripts/check-format

# The naming rule (.clang-tidy) over every file of src/, on the build's compile database.
names: deps
	$(MAKE) configure WERROR=$(CHECK_WERROR)
	JOBS=$(JOBS) scripts/check-names $(BUILD)

# shellcheck over every shell script (settings in .shellcheckrc).
shellcheck: deps
	scripts/check-shell

# Every fuzz_* target for FUZZ_SECONDS (default 60) each, in its own clang build.
fuzz: deps
	WERROR=$(WERROR) scripts/run-fuzzers

# Every test but the end-to-end runs under AddressSanitizer and UBSan ($(BUILD)-asan), the
# tests labelled threaded under ThreadSanitizer ($(BUILD)-tsan); see scripts/run-sanitizers.
sanitize: deps
	WERROR=$(WERROR) SANITIZE_BUILD_PREFIX=$(BUILD) JOBS=$(JOBS) scripts/run-sanitizers

# The lilv host torture test alone, for TORTURE_SECONDS; TESSIVANE_TORTURE_SEED=<n>
# replays the run that printed that seed.
TORTURE_SECONDS ?= 30
torture:
	$(MAKE) configure WERROR=$(CHECK_WERROR)
	cmake --build $(BUILD) -j $(JOBS) --target lv2_torture_tests
	TESSIVANE_TORTURE_SECONDS=$(TORTURE_SECONDS) ctest --test-dir $(BUILD) --output-on-failure -L torture

# Every benchmark binary (bench_*) under $(BUILD)/bench, then the idle editor's CPU time
# in a real host (77: a tool it needs is missing, which it names).
bench:
	$(MAKE) build WERROR=$(CHECK_WERROR)
	scripts/install-deps --bench
	set -e; for b in $$(find $(BUILD)/bench -type f -name 'bench_*' -perm -u+x | sort); do echo "== $$b"; $$b; done
	echo "== bench/editor/idle-cpu.sh"; bench/editor/idle-cpu.sh $(BUILD) || test $$? -eq 77

# Installs both bundles (~/.lv2, or the first entry of LV2_PATH), makes sure a JACK
# server runs, and opens the effect with its editor in jalv.gtk3 when there is a display
# (console jalv otherwise; JALV=... picks another).
run: first-build-note configure
	cmake --build $(BUILD) -j $(JOBS) --target tessivane_lv2_bundles MIDI_Tessivane
	scripts/run-plugin $(BUILD)

first-build-note:
	@test -e $(BUILD)/build.ninja || echo "make: first build into $(BUILD): it takes several minutes (about ten on two cores); later builds take seconds."

clean:
	rm -rf $(BUILD)

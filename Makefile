# Thin wrapper over CMake. `make test` is the whole test suite; `make run` builds,
# installs and opens the plug-in in a host. A bare `make` only builds: it installs no
# package and nothing outside the build folder.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Warnings fail the build in `make test` (and so in CI); a plain build only shows them,
# so that a newer compiler's new warning does not stop someone building the plug-in.
WERROR ?= OFF
# The long checks of the plain suite, which `make check` leaves out.
LONG_CHECKS ?= torture|valgrind|end-to-end

.PHONY: all help deps configure build check format test fuzz sanitize torture bench run clean first-build-note

all: first-build-note
	@scripts/install-deps --check
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

help:
	@echo "make          build (into $(BUILD)); installs nothing"
	@echo "make run      install the Debian packages needed, build, install the plug-in for"
	@echo "              this user and open it in a host"
	@echo "make test     the whole test suite (formatting, plain suite, sanitizers, fuzzers;"
	@echo "              warnings are errors)"
	@echo "make check    the quick loop: build and run the plain suite without its long checks"
	@echo "make format   check the formatting (scripts/check-format --fix formats)"
	@echo "make sanitize | fuzz | torture    one long check alone"
	@echo "make bench    the benchmarks"
	@echo "make clean    remove the build folder"

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR)

build: first-build-note configure
	cmake --build $(BUILD) -j $(JOBS)

# The quick loop while working: the plain suite less the torture test, memcheck and the
# end-to-end run in a real host (under a minute once built).
check: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE '$(LONG_CHECKS)'

# The formatting check, then the plain suite (with the torture test and memcheck), then
# the sanitizer builds, then the fuzzers, every build with warnings as errors: about 20
# minutes on two cores from a fresh clone.
test: deps
	scripts/check-format
	$(MAKE) build WERROR=ON
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) sanitize WERROR=ON
	$(MAKE) fuzz WERROR=ON

# Every tracked C++ file against .clang-format; `scripts/check-format --fix` formats them.
format: deps
	scripts/check-format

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
torture: configure
	cmake --build $(BUILD) -j $(JOBS) --target lv2_torture_tests
	TESSIVANE_TORTURE_SECONDS=$(TORTURE_SECONDS) ctest --test-dir $(BUILD) --output-on-failure -L torture

# Every benchmark binary (bench_*) under $(BUILD)/bench.
bench: build
	scripts/install-deps --bench
	set -e; for b in $$(find $(BUILD)/bench -type f -name 'bench_*' -perm -u+x | sort); do echo "== $$b"; $$b; done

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

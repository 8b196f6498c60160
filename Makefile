# Thin wrapper over CMake. `make test` is the whole test suite; `make run` builds,
# installs and opens the plug-in in a host.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps configure build test fuzz bench run clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) fuzz

# Every fuzz_* target for FUZZ_SECONDS (default 30) each, in its own clang build.
fuzz: deps
	scripts/run-fuzzers

# Every benchmark binary (bench_*) under $(BUILD)/bench.
bench: build
	set -e; for b in $$(find $(BUILD)/bench -type f -name 'bench_*' -perm -u+x | sort); do echo "== $$b"; $$b; done

# Installs both bundles (~/.lv2, or the first entry of LV2_PATH), makes sure a JACK
# server runs, and opens the effect with its editor in jalv.gtk3 when there is a display
# (console jalv otherwise; JALV=... picks another).
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target tessivane_lv2_bundles
	scripts/run-plugin $(BUILD)

clean:
	rm -rf $(BUILD)

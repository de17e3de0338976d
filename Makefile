# Two entry points: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: bootstrap configure build run test bench asan tsan fuzz format clean

bootstrap:
	@./scripts/bootstrap.sh

# The configure output goes to a log; it is shown when configuring fails.
configure: bootstrap
	@mkdir -p $(BUILD)
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) \
		>$(BUILD)/configure.log 2>&1 || { cat $(BUILD)/configure.log; exit 1; }

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Builds only the game and the assets it loads.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target inkway
	./$(BUILD)/app/inkway $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	./scripts/run_benchmarks.sh $(BUILD)

asan:
	$(MAKE) test BUILD=build-asan BUILD_TYPE=Debug \
		CMAKE_FLAGS="-DINKWAY_SANITIZE=ON -DINKWAY_BENCH=OFF"

# libFuzzer targets under ASan/UBSan; FUZZ_SECONDS per target.
FUZZ_SECONDS ?= 60
fuzz:
	JOBS=$(JOBS) ./scripts/fuzz.sh $(FUZZ_SECONDS)

format:
	./scripts/check_format.sh

# The tests under ThreadSanitizer (the ad networks and the video player run threads).
tsan:
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp $(TSAN_OPTIONS)" \
		$(MAKE) test BUILD=build-tsan BUILD_TYPE=Debug CMAKE_FLAGS="-DINKWAY_TSAN=ON"

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz

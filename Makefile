# Plain entry points: each one installs what is missing first, so a fresh clone needs nothing else.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
# Clang: it builds the program in less than half the processor time of GCC, whose precompiled
# headers cost more to load than they save. Every build uses it, so that the tests test the
# program that runs.
C_COMPILER ?= clang
CXX_COMPILER ?= clang++
COMPILERS = -DCMAKE_C_COMPILER=$(C_COMPILER) -DCMAKE_CXX_COMPILER=$(CXX_COMPILER)
# `make test` builds into a folder of its own with the flags that build and test fastest (-O0 with
# line tables only; cmake/TallomirBuildSpeed.cmake), so that it never rebuilds the program that
# `make build` and `make run` make with full optimisation and debug information.
TEST_BUILD_DIR ?= build-test
TEST_BUILD_TYPE ?= Test
JOBS ?= $(shell nproc)
# The fuzzing build (clang, sanitizers, libFuzzer) and how long each target runs.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 180
FUZZ_TARGETS ?=
# The ThreadSanitizer build and the tests it runs: those that hand work between threads.
TSAN_BUILD_DIR ?= build-tsan
TSAN_FILTER ?= QVErrorWindowTest.*

.PHONY: all deps configure build configure-tests build-tests test print-test-build-dir run bench fuzz tsan clean format

all: build

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(COMPILERS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

configure-tests: deps
	cmake -S . -B $(TEST_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(TEST_BUILD_TYPE) $(COMPILERS)

build-tests: configure-tests
	cmake --build $(TEST_BUILD_DIR) -j $(JOBS)

test: build-tests
	ctest --test-dir $(TEST_BUILD_DIR) --output-on-failure -j $(JOBS)

print-test-build-dir:
	@echo $(TEST_BUILD_DIR)

run: build
	$(BUILD_DIR)/app/tallomir

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

fuzz:
	./scripts/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTALLOMIR_FUZZ=ON
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS)
	./fuzz/run.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

tsan: deps
	cmake -S . -B $(TSAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Test $(COMPILERS) \
		-DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread
	cmake --build $(TSAN_BUILD_DIR) -j $(JOBS) --target tests_widgets
	QT_QPA_PLATFORM=offscreen \
		TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/sanitizers/qt-libraries.supp" \
		$(TSAN_BUILD_DIR)/tests/widgets/tests_widgets --gtest_filter='$(TSAN_FILTER)'

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(TEST_BUILD_DIR) $(FUZZ_BUILD_DIR) $(TSAN_BUILD_DIR)

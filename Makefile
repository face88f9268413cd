# Two entry points: `make demo` builds the programs and starts TVSETUP in a scratch BBS home;
# `make test` builds the test build (AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# every test.
JOBS ?= $(shell nproc)
DEMO_DRIVE := $(CURDIR)/build/demo

.PHONY: all demo test test-gcc-release test-clang release bench clean

all: release

release:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build build/release -j $(JOBS)

demo: release
	mkdir -p $(DEMO_DRIVE)/BBS
	cd $(DEMO_DRIVE)/BBS && TORVA_DRIVE_C=$(DEMO_DRIVE) $(CURDIR)/build/release/src/setup/TVSETUP

test:
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DTORVA_SANITIZE=ON -DTORVA_WERROR=ON -DTORVA_FAULT_POINTS=ON
	cmake --build build/test -j $(JOBS)
	ctest --test-dir build/test --output-on-failure -j $(JOBS)

# The tests built as CI also builds them, so that another compiler's or optimiser's warnings
# are seen as errors before a user meets them: GCC with optimisation, and clang.
test-gcc-release:
	cmake -S . -B build/test-gcc-release -DCMAKE_BUILD_TYPE=Release -DTORVA_WERROR=ON
	cmake --build build/test-gcc-release -j $(JOBS)
	ctest --test-dir build/test-gcc-release --output-on-failure -j $(JOBS)

test-clang:
	CC=clang CXX=clang++ cmake -S . -B build/test-clang -DCMAKE_BUILD_TYPE=Debug -DTORVA_WERROR=ON
	cmake --build build/test-clang -j $(JOBS)
	ctest --test-dir build/test-clang --output-on-failure -j $(JOBS)

bench: release
	bench/conv12to13_vs_copy.sh build/release
	bench/bench.py build/release
	bench/tvdump_vs_od.sh build/release

clean:
	rm -rf build

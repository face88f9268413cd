# Two entry points: `make demo` builds the programs and starts TVSETUP in a scratch BBS home;
# `make test` builds the test build (AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# every test.
JOBS ?= $(shell nproc)
DEMO_DRIVE := $(CURDIR)/build/demo

.PHONY: all demo test test-gcc-release test-clang release bench package samples man-lint planted-faults clean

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
	cmake --build build/release -j $(JOBS) --target samples
	bench/two_runs.py build/release

# The Debian package, build/package/torva-tools_<version>_<arch>.deb: the programs, the manual
# pages, README, changelog and the sample installations.
package:
	cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build build/package -j $(JOBS)
	cd build/package && cpack -G DEB

# One small installation of each release the conversions read, in build/samples.
samples:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build build/release -j $(JOBS) --target samples
	rm -rf build/samples && cp -r build/release/samples build/samples
	@echo "Sample installations in build/samples; see build/samples/README."

# Each known fault planted in a copy of the tree, the whole suite run on it: every one must be seen.
planted-faults:
	tests/planted_faults.py --jobs $(JOBS)

# The manual pages, checked as the test build checks them (needs mandoc): side by side, their
# cross-references looked up among themselves, not along the machine's manual path (-M, an
# empty folder), where installed copies would be reported as missing from mandoc.db.
man-lint:
	rm -rf build/man-lint && mkdir -p build/man-lint/pages build/man-lint/empty
	cp man/man1/* man/man5/* build/man-lint/pages/
	cd build/man-lint/pages && mandoc -M $(CURDIR)/build/man-lint/empty -T lint -W style *.1 *.5

clean:
	rm -rf build

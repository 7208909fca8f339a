# K.R.T. build entry points. `make run` and `make test` do all the set-up on a fresh Debian.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=
MAKEFLAGS += --no-print-directory

# The configurations are the presets of CMakePresets.json: release (build/, the program), tests
# (build/ again, with the tests and benchmarks), asan, fuzz and deb. A build directory made by
# `make run` holds only the program; `make test` turns the tests on in the same directory, and
# later runs keep them.

.PHONY: all program everything run test asan fuzz bench install uninstall deb windows test-windows
.PHONY: format clean

all: program

program:
	@scripts/install-deps.sh run
	@cmake --preset release $(CMAKE_FLAGS) >/dev/null
	@cmake --build --preset release -j $(JOBS)

# The program starts in ~/KRT (or $KRT_DIR), made if missing: addresses never land in the clone.
run: program
	@scripts/start-krt.sh build/krt

# Everything: the program, the tests and the benchmarks.
everything:
	@scripts/install-deps.sh test
	@cmake --preset tests $(CMAKE_FLAGS) >/dev/null
	@cmake --build --preset tests -j $(JOBS)

test: everything
	@scripts/run-ctest.sh build tests -j $(JOBS)

# The same tests on a build with AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	@scripts/install-deps.sh test
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@scripts/run-ctest.sh build-asan asan -j $(JOBS)

# The fuzz targets, built with clang, each run as a test for FUZZ_SECONDS.
FUZZ_SECONDS ?= 20
fuzz:
	@scripts/install-deps.sh fuzz
	@cmake --preset fuzz -DKRT_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@scripts/run-ctest.sh build-fuzz fuzz -j $(JOBS)

bench: everything
	@scripts/run-bench.sh

# The program, krt-convert and their manual pages under $(DESTDIR)$(PREFIX).
install: program
	@DESTDIR=$(DESTDIR) cmake --install build --prefix $(PREFIX)

# Removes what `make install` put there, with the same PREFIX and DESTDIR.
uninstall: program
	@DESTDIR=$(DESTDIR) scripts/uninstall.sh build $(PREFIX)

# A Debian package krt_VERSION_ARCH.deb in build-deb/, checked with lintian.
deb:
	@scripts/install-deps.sh deb
	@cmake --preset deb >/dev/null
	@cmake --build --preset deb -j $(JOBS)
	@cd build-deb && cpack -G DEB >/dev/null
	@scripts/check-deb.sh build-deb/krt_*.deb

# Windows: krt.exe and krt-convert.exe cross-compiled with mingw-w64 and linked statically,
# packed as build-windows/krt-VERSION-win64.zip and .msi; test-windows runs the tests under
# wine. The C libraries of krt-convert.exe are built first from Debian's sources, once, into
# build-windows/windows-libs (cmake/KrtWindowsLibs.cmake finds them there).
WINDOWS_CONFIGURE = cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	-DCMAKE_BUILD_TYPE=Release -DKRT_BENCH=OFF
WINDOWS_FRESH_OPTIONS = $(if $(wildcard build-windows/CMakeCache.txt),,-DKRT_TESTS=OFF)
windows:
	@scripts/install-deps.sh windows
	@JOBS=$(JOBS) scripts/build-windows-libs.sh build-windows
	@$(WINDOWS_CONFIGURE) $(WINDOWS_FRESH_OPTIONS) >/dev/null
	@cmake --build build-windows -j $(JOBS) --target krt krt-convert
	@scripts/package-windows.sh build-windows

test-windows: windows
	@$(WINDOWS_CONFIGURE) -DKRT_TESTS=ON >/dev/null
	@cmake --build build-windows -j $(JOBS)
	@scripts/run-ctest.sh build-windows windows -j $(JOBS)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf build build-asan build-fuzz build-deb build-windows

# make run   - install what is missing, build, start the game
# make test  - install what is missing, build, run every test
# make fuzz  - run every fuzz target for FUZZ_SECONDS each (clang build with ASan and UBSan)
# make web   - the browser build in dist/web/ (make web-serve: on http://127.0.0.1:8080/)
# make windows       - dist/movrak-windows-x64.zip (cross-built; see README "Windows")
# make windows-deps  - only the Windows builds of the libraries (cached in ~/.cache/movrak-deps)
# make windows-test  - the zip under wine on its own Xvfb display
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test asan-test fuzz bench clean web web-serve web-test windows windows-deps windows-test

FUZZ_SECONDS ?= 180

all: build

deps:
	./scripts/install-deps.sh

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: build
	cd build/game && ./movrak

test: build
	ctest --preset release -j $(JOBS)

asan-test: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

fuzz: deps
	JOBS=$(JOBS) ./scripts/fuzz.sh $(FUZZ_SECONDS)

bench: build
	./build/bench/movrak-bench

web: build
	JOBS=$(JOBS) ./scripts/web-build.sh build

web-serve: web
	./scripts/web-serve.py --port 8080

web-test: web
	./scripts/web-test.sh

windows:
	./scripts/build-windows.sh -j $(JOBS)

windows-test: windows
	./scripts/windows-test.sh

windows-deps:
	./scripts/install-windows-deps.sh
	./scripts/build-windows-deps.sh -j $(JOBS)

clean:
	rm -rf build build-debug build-asan build-clang build-web build-windows dist

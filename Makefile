# make run   - install what is missing, build, start the game
# make test  - install what is missing, build, run every test
# make fuzz  - run every fuzz target for FUZZ_SECONDS each (clang build with ASan and UBSan)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test asan-test fuzz bench clean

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

clean:
	rm -rf build build-debug build-asan build-clang
